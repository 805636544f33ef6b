// Planned failures of the DOS stand-in's services, for tests.
#include "engine/platform/dos_faults.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace orvane::dos {
namespace {

// Counts each service's calls and decides from those counts when a service fails. A planned fault
// fires once, at an absolute call count fixed when it is planned. The disk budget limits only how
// far writes grow files. The full-from-write threshold is compared with the write count, so it
// counts the current write only once CheckFault has run for it.
struct PlannedFault {
  Service service;
  uint32_t at_call;  // the call count at which it fires
  uint16_t code;
};

std::array<uint32_t, kServiceCount> g_calls{};
std::vector<PlannedFault> g_planned;
int64_t g_disk_budget = -1;
uint32_t g_full_from_write = 0;  // write call count from which the disk is full; 0 = never

}  // namespace

void FailNthCall(Service service, uint32_t nth, uint16_t code) {
  // The count is made absolute now: after 3 calls, nth 2 fires on call 5; nth 0 names a call
  // already made and never fires.
  g_planned.push_back({service, g_calls[static_cast<size_t>(service)] + nth, code});
}

void SetDiskBudget(int64_t bytes) { g_disk_budget = bytes; }

void SetDiskFullFromWrite(uint32_t nth) {
  g_full_from_write = g_calls[static_cast<size_t>(Service::kWrite)] + nth;
}

uint32_t CallCount(Service service) { return g_calls[static_cast<size_t>(service)]; }

void ClearFaults() {
  g_calls.fill(0);
  g_planned.clear();
  g_disk_budget = -1;
  g_full_from_write = 0;
}

uint16_t CheckFault(Service service) {
  const uint32_t call = ++g_calls[static_cast<size_t>(service)];
  for (std::size_t i = 0; i < g_planned.size(); ++i) {
    if (g_planned[i].service == service && g_planned[i].at_call == call) {
      const uint16_t code = g_planned[i].code;
      g_planned.erase(g_planned.begin() + static_cast<std::ptrdiff_t>(i));
      return code;
    }
  }
  return 0;
}

uint32_t TakeDiskBudget(uint64_t position, uint64_t size, uint32_t count) {
  // The threshold stays passed, since counts only grow until ClearFaults, so every later write
  // finds the budget at 0.
  if (g_full_from_write != 0 && g_calls[static_cast<size_t>(Service::kWrite)] >= g_full_from_write) {
    g_disk_budget = 0;
  }
  if (g_disk_budget < 0) return count;
  const uint64_t end = position + count;
  // Only bytes past both the old end and the write's start count. Size 100, position 90, count 20
  // grows by 10; with budget 4, 14 bytes are allowed.
  const uint64_t growth = end > size ? end - std::max(position, size) : 0;
  const uint64_t allowed_growth = std::min<uint64_t>(growth, static_cast<uint64_t>(g_disk_budget));
  g_disk_budget -= static_cast<int64_t>(allowed_growth);
  return static_cast<uint32_t>(count - (growth - allowed_growth));
}

}  // namespace orvane::dos
