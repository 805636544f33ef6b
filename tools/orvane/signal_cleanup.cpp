// The signal handler that removes named temporary files, and the hold of
// those signals. The handler only reads the slots and calls unlinkat,
// signal and raise, which are safe in a signal handler.
#include "signal_cleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

namespace orvane::tool {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// One named temporary file. `used` is set after the name is in place and
// cleared before it changes, so the handler never reads a half-written name.
struct Slot {
  volatile sig_atomic_t used = 0;
  int directory = -1;
  char name[64] = {};
};
Slot g_slots[16];
bool g_installed = false;

void OnSignal(int signal_number) {
  for (const Slot& slot : g_slots) {
    if (slot.used != 0) (void)::unlinkat(slot.directory, slot.name, 0);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// Installs the handler for each signal not ignored already (nohup's SIGHUP
// stays ignored).
void Install() {
  g_installed = true;
  for (int signal_number : kSignals) {
    struct sigaction before {};
    if (::sigaction(signal_number, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    (void)::sigaction(signal_number, &action, nullptr);
  }
}

sigset_t HeldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

int RemoveOnSignal(int directory, const std::string& name) {
  if (!g_installed) Install();
  if (name.size() >= sizeof(Slot::name)) return -1;
  for (int i = 0; i < static_cast<int>(std::size(g_slots)); ++i) {
    Slot& slot = g_slots[i];
    if (slot.used != 0) continue;
    slot.directory = directory;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.used = 1;
    return i;
  }
  return -1;
}

void Forget(int slot) {
  if (slot >= 0 && slot < static_cast<int>(std::size(g_slots))) g_slots[slot].used = 0;
}

SignalHold::SignalHold() {
  const sigset_t held = HeldSignals();
  ::sigprocmask(SIG_BLOCK, &held, &before_);
}

SignalHold::~SignalHold() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace orvane::tool
