// Fault injection for the DOS stand-in: tests make the Nth call of one
// service fail with a chosen code, put a byte budget on writes (a full disk),
// and count calls. Memory limits are in dos_memory.h.
#ifndef ORVANE_ENGINE_PLATFORM_DOS_FAULTS_H_
#define ORVANE_ENGINE_PLATFORM_DOS_FAULTS_H_

#include <cstdint>

namespace orvane::dos {

enum class Service : uint8_t {
  kCreate, kOpen, kClose, kRead, kWrite, kSeek, kDelete, kFindFirst, kAllocate,
};
constexpr int kServiceCount = 9;

// The `nth` call of `service` from now on (1 = the next one) fails with `code`.
void FailNthCall(Service service, uint32_t nth, uint16_t code);
// Files may grow by at most `bytes` more bytes in all, as on a disk with that
// much space left: bytes written over a file's existing length cost nothing,
// and the write that would grow a file past the budget writes what fits and
// fails with kDiskFull. Negative: no budget.
void SetDiskBudget(int64_t bytes);
// The disk is full from the `nth` write from now on (1 = the next one): that
// write and every later one can grow no file.
void SetDiskFullFromWrite(uint32_t nth);
// Calls of `service` since the last ClearFaults.
uint32_t CallCount(Service service);
// Removes every planned fault and the budget, and zeroes the counts.
void ClearFaults();

// Used by the services: counts the call and gives the planned failure, or 0.
uint16_t CheckFault(Service service);
// Used by Write: how many of `count` bytes written at `position` of a file of
// `size` bytes the budget allows (and spends what grows the file).
uint32_t TakeDiskBudget(uint64_t position, uint64_t size, uint32_t count);

}  // namespace orvane::dos

#endif  // ORVANE_ENGINE_PLATFORM_DOS_FAULTS_H_
