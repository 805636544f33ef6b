// The memory pool: the one block of 512-byte units that holds all engine
// state. This file owns creating it (sized from DBPOOL and DBHEAP, with the
// process's file handles set up from DBFILES), finding it again after the host
// resets its data, and the accessors for the pool header and the two unit
// tables. What the units are used for is the block cache's business
// (block_cache.h); the slots are control_block.h's.
#ifndef ORVANE_ENGINE_CORE_POOL_H_
#define ORVANE_ENGINE_CORE_POOL_H_

#include <cstdint>

#include "engine/core/bytes.h"
#include "engine/core/pool_layout.h"
#include "orvane.h"

namespace orvane::core {

// A view of the pool's bytes.
class Pool {
 public:
  explicit Pool(uint8_t* base) : base_(base) {}

  uint8_t* base() const { return base_; }
  uint16_t units() const { return LoadU16(base_ + kPoolUnitCount); }
  uint16_t slot_count() const { return LoadU16(base_ + kPoolSlotCount); }
  uint16_t control_table() const { return LoadU16(base_ + kPoolControlTable); }
  uint16_t own_segment() const { return LoadU16(base_ + kPoolOwnSegment); }

  uint16_t state(uint32_t unit) const { return LoadU16(base_ + state_table() + 2 * unit); }
  void set_state(uint32_t unit, uint16_t v) { StoreU16(base_ + state_table() + 2 * unit, v); }
  uint16_t block(uint32_t unit) const { return LoadU16(base_ + block_table() + 2 * unit); }
  void set_block(uint32_t unit, uint16_t v) { StoreU16(base_ + block_table() + 2 * unit, v); }

  // The clock hand as a unit number.
  uint16_t hand() const {
    return static_cast<uint16_t>((LoadU16(base_ + kPoolClockHand) - state_table()) / 2);
  }
  void set_hand(uint32_t unit) {
    StoreU16(base_ + kPoolClockHand, static_cast<uint16_t>(state_table() + 2 * unit));
  }

  // Marks `length` units from `first` as one locked run holding no block: the
  // first unit's state is kStateLocked + length, the others' kStateLocked.
  void MarkLockedRun(uint32_t first, uint32_t length) {
    for (uint32_t u = first; u < first + length; ++u) {
      set_state(u, kStateLocked);
      set_block(u, kNoBlock);
    }
    set_state(first, static_cast<uint16_t>(kStateLocked + length));
  }

  uint8_t* unit_bytes(uint32_t unit) const { return base_ + kUnitSize * unit; }
  uint8_t* work_area() const { return base_ + kPoolWorkArea; }
  uint8_t* find_buffer() const { return base_ + kPoolFindBuffer; }

  uint16_t state_table() const { return LoadU16(base_ + kPoolStateTable); }
  uint16_t block_table() const { return LoadU16(base_ + kPoolBlockTable); }

 private:
  uint8_t* base_;
};

// Makes sure the pool exists (creating or finding it) and that its signature
// is intact; kPoolDamaged otherwise.
[[nodiscard]] Status EnsurePool();
// The pool; only after EnsurePool succeeded.
Pool ThePool();

// --- For tests -----------------------------------------------------------
// Forgets the engine's reference, as a reset of the host's data does; the
// next call finds the same pool again.
void ForgetPoolReference();
// Drops the pool and every open file: the next call starts a new process's
// engine (a new pool, sized from the environment again).
void DiscardPool();

}  // namespace orvane::core

#endif  // ORVANE_ENGINE_CORE_POOL_H_
