// dbtour: the guided demonstration of the library's calls, in a terminal of
// at least 80 x 25. It builds ADDRDBF@.DMO and ADDRNDX@.DMO in the current
// directory and deletes them at its end. Ctrl-C quits at any prompt; the
// files are then closed and kept.
#include <cstdio>
#include <string>

#include "command_shell.h"
#include "terminal_screen.h"
#include "tour.h"

int main() {
  using orvane::demo::TourEnding;
  std::string error;
  auto screen = orvane::demo::TerminalScreen::Open(error);
  if (!screen) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  orvane::demo::CommandShell shell;
  const orvane::demo::TourResult result = orvane::demo::RunTour(*screen, shell);
  screen->Close();
  switch (result.ending) {
    case TourEnding::kFinished:
      return 0;
    case TourEnding::kEndedScreenKept:
      screen->Dump();
      [[fallthrough]];
    case TourEnding::kFailed:
      // The tour's own screen cleared or left behind the message; say it once
      // more where it stays.
      std::fprintf(stderr, "dbtour: the tour ended after a failure: %s\n", result.failure.c_str());
      return 1;
    case TourEnding::kInputEnded:
      std::fprintf(stderr, "dbtour: tour ended early; any files it had open were closed and kept.\n");
      return 130;
  }
  return 0;
}
