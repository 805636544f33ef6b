// The frame of every call: make sure the engine is initialised, do the
// call's work, and store the status into the caller's variable as the very
// last step, on every path. Nothing thrown inside ever reaches the caller.
//
// Usage, in an entry point:
//   RunCall(status, [&] { ...; return kOk; });                 // needs the pool
//   RunCall(status, PoolUse::kNotNeeded, [&] { ...; });           // EvalEXP
//   RunWithSlot(handle, SlotKind::kTable, status, [&](ControlBlock& slot) { ... });
#ifndef ORVANE_ENGINE_CORE_FRAME_H_
#define ORVANE_ENGINE_CORE_FRAME_H_

#include <cstdint>
#include <new>

#include "engine/core/control_block.h"
#include "engine/core/pool.h"
#include "orvane.h"

namespace orvane::core {

enum class PoolUse { kNeeded, kNotNeeded };

template <typename Work>
void RunCall(int16_t& status, PoolUse use, Work&& work) {
  Status result = kOk;
  try {
    if (use == PoolUse::kNeeded) result = EnsurePool();
    if (result == kOk) result = work();
  } catch (const std::bad_alloc&) {
    result = kNoRoom;  // the host could not supply string space
  } catch (...) {
    result = kInternalBuffer;
  }
  status = result;
}

template <typename Work>
void RunCall(int16_t& status, Work&& work) {
  RunCall(status, PoolUse::kNeeded, std::forward<Work>(work));
}

// The frame of a call that takes the handle of an open table or index.
template <typename Work>
void RunWithSlot(int16_t handle, SlotKind kind, int16_t& status, Work&& work) {
  RunCall(status, [&]() -> Status {
    ControlBlock slot;
    if (Status s = LookupOpen(handle, kind, slot); s != kOk) return s;
    return work(slot);
  });
}

}  // namespace orvane::core

#endif  // ORVANE_ENGINE_CORE_FRAME_H_
