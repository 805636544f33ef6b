// What SIGINT, SIGTERM, SIGHUP and SIGQUIT leave behind: the temporary
// files that have a name in a directory are removed before the signal ends
// the program, and a command holds those signals off while it puts files
// in place, so that a stop comes before or after that, never in the middle.
// (Unnamed temporary files need nothing: they vanish with the process, even
// one killed by SIGKILL.)
#ifndef ORVANE_TOOLS_ORVANE_SIGNAL_CLEANUP_H_
#define ORVANE_TOOLS_ORVANE_SIGNAL_CLEANUP_H_

#include <signal.h>

#include <string>

namespace orvane::tool {

// Notes that the file `name` in the directory open as `directory` is to be
// removed if one of the signals comes; installs the handler the first time.
// Gives a slot for Forget, or -1 when every slot is taken (the file then
// goes unremoved). `name` is copied.
int RemoveOnSignal(int directory, const std::string& name);
// The file of `slot` is no longer to be removed (it was renamed or removed).
void Forget(int slot);

// Holds the signals off for its lifetime; those that came meanwhile act when
// it ends.
class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t before_;
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_SIGNAL_CLEANUP_H_
