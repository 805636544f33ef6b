// The guided tour of the library's calls: from the title screen through the
// fourteen panels to the closing screen, on any Screen.
#ifndef ORVANE_DEMO_TOUR_H_
#define ORVANE_DEMO_TOUR_H_

#include <string>

#include "command_shell.h"
#include "screen.h"

namespace orvane::demo {

enum class TourEnding {
  kFinished,         // the tour ran to its end
  kFailed,           // a failure ended it, and the screen was cleared as at the end
  kEndedScreenKept,  // a failure ended it and left its screen, with the message, as it was
  kInputEnded,       // the user quit (or a test's keys ran out) before the end
};

struct TourResult {
  TourEnding ending = TourEnding::kFinished;
  // For kFailed and kEndedScreenKept: the message and status that the tour
  // printed before it ended ("Error in OpenDBF 5"), kept so that the program
  // can still report it once the screen is gone.
  std::string failure;
};

// Runs the tour in the current directory, where it creates and finally
// deletes ADDRDBF@.DMO and ADDRNDX@.DMO. Whatever way the tour ends, a file it
// still has open is closed before this returns, so nothing written is lost.
TourResult RunTour(Screen& screen, CommandShell& shell);

}  // namespace orvane::demo

#endif  // ORVANE_DEMO_TOUR_H_
