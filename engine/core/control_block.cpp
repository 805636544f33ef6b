// The control-block table: handle lookup, slot claim and release.
#include "engine/core/control_block.h"

#include <cstring>

#include "engine/core/pool.h"

namespace orvane::core {

Status LookupSlot(int16_t handle, ControlBlock& slot) {
  Pool pool = ThePool();
  // Handles below 1 are refused before the subtraction, so the unsigned cast never turns a
  // negative handle into a huge index; handle 3 names the slot at control_table + 2 * kSlotSize.
  if (handle < 1 || static_cast<uint16_t>(handle - 1) >= pool.slot_count()) return kBadHandle;
  slot = ControlBlock(pool.base(),
                      static_cast<uint16_t>(pool.control_table() + kSlotSize * (handle - 1)));
  return kOk;
}

Status LookupOpen(int16_t handle, SlotKind kind, ControlBlock& slot) {
  ControlBlock found;
  if (Status s = LookupSlot(handle, found); s != kOk) return s;
  // Any kind other than kTable is checked as an index.
  const bool right_kind = kind == SlotKind::kTable ? found.is_table() : found.is_index();
  if (!found.in_use() || !right_kind) return kBadHandle;
  slot = found;
  return kOk;
}

Status ClaimSlot(int16_t& handle, ControlBlock& slot) {
  Pool pool = ThePool();
  for (uint16_t i = 0; i < pool.slot_count(); ++i) {
    ControlBlock candidate(pool.base(), static_cast<uint16_t>(pool.control_table() + kSlotSize * i));
    if (!candidate.in_use()) {
      // The slot is marked through its file handle before any file is open, so later scans in this
      // loop's test see it as in use.
      candidate.set_file_handle(kSlotTaken);
      handle = static_cast<int16_t>(i + 1);
      slot = candidate;
      return kOk;
    }
  }
  return kTooManyOpenFiles;
}

Status ReleaseSlot(const ControlBlock& slot) {
  Pool pool = ThePool();
  const uint32_t offset = slot.owner();
  const uint32_t first = pool.control_table();
  // The offset must fall exactly on a slot inside the table: first + 2 * kSlotSize + 4 fails the
  // remainder test.
  if (!slot.valid() || offset < first || (offset - first) % kSlotSize != 0 ||
      (offset - first) / kSlotSize >= pool.slot_count()) {
    return kBadHandle;
  }
  std::memset(pool.base() + offset, 0, kSlotSize);
  return kOk;
}

// The offset is not checked here; the cache passes the owner field of a buffer's state word.
ControlBlock SlotAt(uint16_t owner) { return ControlBlock(ThePool().base(), owner); }

}  // namespace orvane::core
