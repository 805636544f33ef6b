// The guided tour of the library's calls: from the title screen through the
// fourteen panels to the closing screen, on any Screen.
#ifndef ORVANE_DEMO_TOUR_H_
#define ORVANE_DEMO_TOUR_H_

#include "demo/command_shell.h"
#include "demo/screen.h"

namespace orvane::demo {

enum class TourEnding {
  kFinished,         // the tour ran to its end, or a failure ended it with a cleared screen
  kEndedScreenKept,  // a failure ended it and left its screen, with the message, as it was
  kInputEnded,       // the user quit (or a test's keys ran out) before the end
};

// Runs the tour in the current directory, where it creates and finally
// deletes ADDRDBF@.DMO and ADDRNDX@.DMO. Whatever way the tour ends, a file it
// still has open is closed before this returns, so nothing written is lost.
TourEnding RunTour(Screen& screen, CommandShell& shell);

}  // namespace orvane::demo

#endif  // ORVANE_DEMO_TOUR_H_
