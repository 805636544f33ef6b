// The block cache: clock replacement over the pool's units, and locked runs.
#include "engine/core/block_cache.h"

#include <cstring>

#include "engine/core/file_layer.h"
#include "engine/core/pool.h"

namespace orvane::core {
namespace {

constexpr uint16_t kBufferFlags = kStateReferenced | kStateDirty;

uint32_t BlockOffset(uint16_t block) { return kUnitSize * block; }

bool IsBufferOf(uint16_t state, uint16_t owner) {
  return (state & kStateLocked) == 0 && state != 0 && (state & kStateOwnerMask) == owner;
}

// Dirty buffers written back in one write at most: 64 units, 32 KB.
constexpr uint32_t kWriteCluster = 64;

// Writes one dirty unit back to its owner's file, together with the dirty
// buffers of the same owner that follow it in the pool holding the blocks
// that follow its block (sequential appends leave them so): one write for
// the cluster instead of one per block. Dirty bits are cleared only when the
// write succeeded.
Status WriteBack(Pool& pool, uint32_t unit) {
  const uint16_t state = pool.state(unit);
  const uint16_t owner_bits = state & kStateOwnerMask;
  const uint32_t block = pool.block(unit);
  uint32_t count = 1;
  while (count < kWriteCluster && unit + count < pool.units() &&
         pool.block(unit + count) == block + count &&
         (pool.state(unit + count) & (kStateLocked | kStateDirty | kStateOwnerMask)) ==
             (kStateDirty | owner_bits)) {
    ++count;
  }
  const ControlBlock owner = SlotAt(owner_bits);
  const Status s = WriteAt(owner.file_handle(), BlockOffset(pool.block(unit)),
                           pool.unit_bytes(unit), static_cast<uint16_t>(kUnitSize * count));
  if (s != kOk) return s;
  for (uint32_t u = unit; u < unit + count; ++u) {
    pool.set_state(u, static_cast<uint16_t>(pool.state(u) & ~kStateDirty));
  }
  return kOk;
}

// The first unit from `from` on whose block-number entry is `block`, or the
// unit count. The entries are compared a group at a time without an early
// exit, which compilers turn into a few vector compares per group; only a
// group with a hit is looked at entry by entry.
uint32_t NextHolding(const Pool& pool, uint32_t from, uint16_t block) {
  const uint8_t* entries = pool.base() + pool.block_table();
  const uint32_t units = pool.units();
  uint8_t wanted_bytes[2];
  StoreU16(wanted_bytes, block);
  uint16_t wanted;  // the entry's bytes as this machine reads them
  std::memcpy(&wanted, wanted_bytes, sizeof wanted);
  constexpr uint32_t kGroup = 32;
  uint32_t u = from;
  for (; u + kGroup <= units; u += kGroup) {
    uint16_t group[kGroup];
    std::memcpy(group, entries + 2 * u, sizeof group);
    uint16_t hit = 0;
    for (uint16_t entry : group) hit |= static_cast<uint16_t>(entry == wanted ? 0xFFFF : 0);
    if (hit != 0) break;
  }
  for (; u < units; ++u) {
    uint16_t entry;
    std::memcpy(&entry, entries + 2 * u, sizeof entry);
    if (entry == wanted) return u;
  }
  return units;
}

void FreeUnit(Pool& pool, uint32_t unit) {
  pool.set_state(unit, 0);
  pool.set_block(unit, kNoBlock);
}

// One pass of the clock from `hand`; gives the first unit of a run of
// `count` claimable units, or -1. Every locked or referenced unit it passes
// loses its referenced bit.
int32_t ClockPass(Pool& pool, uint32_t hand, uint32_t count) {
  const uint32_t units = pool.units();
  uint32_t unit = hand;
  uint32_t run_start = hand;
  bool wrapped = false;
  for (;;) {
    if (unit == units) {
      if (wrapped) return -1;
      wrapped = true;
      unit = 0;
      run_start = 0;
    }
    if (wrapped && unit == hand) return -1;
    const uint16_t state = pool.state(unit);
    if ((state & (kStateLocked | kStateReferenced)) != 0) {
      pool.set_state(unit, static_cast<uint16_t>(state & ~kStateReferenced));
      run_start = unit + 1;
    } else if (unit + 1 - run_start == count) {
      return static_cast<int32_t>(run_start);
    }
    ++unit;
  }
}

}  // namespace

uint8_t* UnitBytes(uint16_t unit) { return ThePool().unit_bytes(unit); }

uint8_t* CurrentBytes(const ControlBlock& owner) { return UnitBytes(owner.current_buffer()); }

Status Claim(ControlBlock& owner, uint16_t block, uint16_t count) {
  Pool pool = ThePool();
  if (count == 0 || count > pool.units()) return kPoolRequestTooLarge;
  if (block == kNoBlock || static_cast<uint32_t>(block) + count > kNoBlock) return kInternalBuffer;
  const uint32_t hand = pool.hand();
  int32_t first = ClockPass(pool, hand, count);
  if (first < 0) first = ClockPass(pool, hand, count);
  if (first < 0) return kPoolFull;
  const uint32_t after = static_cast<uint32_t>(first) + count;
  pool.set_hand(after >= pool.units() || (static_cast<uint32_t>(first) < hand && after == hand) ? 0 : after);
  // Dirty content goes back to its own file before the unit is reused; a
  // failure leaves that buffer as it was and refuses the claim.
  for (uint32_t u = static_cast<uint32_t>(first); u < after; ++u) {
    if ((pool.state(u) & kStateDirty) != 0) {
      if (Status s = WriteBack(pool, u); s != kOk) return s;
    }
  }
  for (uint32_t u = static_cast<uint32_t>(first); u < after; ++u) {
    pool.set_state(u, static_cast<uint16_t>(owner.owner() | kStateReferenced));
    pool.set_block(u, static_cast<uint16_t>(block + (u - static_cast<uint32_t>(first))));
  }
  owner.set_current_buffer(static_cast<uint16_t>(first));
  return kOk;
}

Status Fetch(ControlBlock& owner, uint16_t block) {
  Pool pool = ThePool();
  // The block the owner already holds costs no directory scan.
  const uint16_t current = owner.current_buffer();
  if (current != 0 && current < pool.units() && pool.block(current) == block &&
      IsBufferOf(pool.state(current), owner.owner())) {
    pool.set_state(current, static_cast<uint16_t>(pool.state(current) | kStateReferenced));
    return kOk;
  }
  for (uint32_t u = NextHolding(pool, 0, block); u < pool.units();
       u = NextHolding(pool, u + 1, block)) {
    if (IsBufferOf(pool.state(u), owner.owner())) {
      pool.set_state(u, static_cast<uint16_t>(pool.state(u) | kStateReferenced));
      owner.set_current_buffer(static_cast<uint16_t>(u));
      return kOk;
    }
  }
  if (Status s = Claim(owner, block); s != kOk) return s;
  uint8_t* bytes = CurrentBytes(owner);
  uint16_t done = 0;
  const Status s =
      ReadAt(owner.file_handle(), BlockOffset(block), bytes, kUnitSize, done);
  if (s != kOk) {
    (void)Release(owner);
    return s;
  }
  // Past the end of the file a block reads as zeros, never as what the
  // buffer held before.
  std::memset(bytes + done, 0, kUnitSize - done);
  return kOk;
}

Status Store(ControlBlock& owner, uint16_t block) {
  Pool pool = ThePool();
  const uint16_t current = owner.current_buffer();
  for (uint32_t u = NextHolding(pool, 0, block); u < pool.units();
       u = NextHolding(pool, u + 1, block)) {
    if (!IsBufferOf(pool.state(u), owner.owner())) continue;
    if (u != current) {
      FreeUnit(pool, u);
    } else if (owner.buffered()) {
      pool.set_state(u, static_cast<uint16_t>(pool.state(u) | kStateDirty));
    }
  }
  if (owner.buffered()) return kOk;
  const Status s = WriteAt(owner.file_handle(), BlockOffset(block),
                           UnitBytes(current), kUnitSize);
  // A block that could not be written stays dirty in the cache rather than
  // pass for the file's content.
  if (s != kOk && current < pool.units() && IsBufferOf(pool.state(current), owner.owner())) {
    pool.set_state(current, static_cast<uint16_t>(pool.state(current) | kStateDirty));
  }
  return s;
}

Status Release(ControlBlock& owner, uint16_t count) {
  Pool pool = ThePool();
  const uint32_t first = owner.current_buffer();
  if (first == 0 || first + count > pool.units()) return kInternalBuffer;
  for (uint32_t u = first; u < first + count; ++u) FreeUnit(pool, u);
  owner.set_current_buffer(0);
  return kOk;
}

Status FlushOwner(ControlBlock& owner) {
  Pool pool = ThePool();
  Status first_failure = kOk;
  for (uint32_t u = 0; u < pool.units(); ++u) {
    const uint16_t state = pool.state(u);
    if ((state & ~kBufferFlags) != owner.owner()) continue;
    if ((state & kStateDirty) != 0) {
      if (Status s = WriteBack(pool, u); s != kOk && first_failure == kOk) first_failure = s;
    }
    FreeUnit(pool, u);
  }
  owner.set_current_buffer(0);
  return first_failure;
}

Status LockRun(uint16_t length, uint16_t& unit) {
  Pool pool = ThePool();
  if (length > kMaxRunLength || length == 0) return kPoolRequestTooLarge;
  const int32_t units = pool.units();
  if (units - length <= 0) return kPoolFull;
  for (int32_t start = units - length; start >= 0; start -= length) {
    const auto first = static_cast<uint32_t>(start);
    bool free_of_locks = true;
    for (uint32_t u = first; u < first + length && free_of_locks; ++u) {
      free_of_locks = (pool.state(u) & kStateLocked) == 0;
    }
    if (!free_of_locks) continue;
    // Write back every dirty buffer first, so that a failure leaves the
    // units as they were (those already written are clean buffers still).
    for (uint32_t u = first; u < first + length; ++u) {
      if ((pool.state(u) & kStateDirty) != 0) {
        if (Status s = WriteBack(pool, u); s != kOk) return s;
      }
    }
    pool.MarkLockedRun(first, length);
    unit = static_cast<uint16_t>(start);
    return kOk;
  }
  return kPoolFull;
}

Status UnlockRun(uint16_t unit) {
  Pool pool = ThePool();
  if (unit >= pool.units()) return kPoolFull;
  const uint16_t length = pool.state(unit) & kStateRunLengthMask;
  if (length == 0 || static_cast<uint32_t>(unit) + length > pool.units()) return kPoolFull;
  if (pool.state(unit) != kStateLocked + length) return kPoolFull;
  for (uint32_t u = unit; u < static_cast<uint32_t>(unit) + length; ++u) {
    if ((u != unit && pool.state(u) != kStateLocked) || pool.block(u) != kNoBlock) return kPoolFull;
  }
  for (uint32_t u = unit; u < static_cast<uint32_t>(unit) + length; ++u) pool.set_state(u, 0);
  return kOk;
}

}  // namespace orvane::core
