// Control blocks: the 20-byte slots of open files in the pool, and the slot
// table operations every call's frame uses (look up a handle, claim a slot,
// release it). The kinds' own fields are reached through the views that the
// table and index code derive from ControlBlock.
#ifndef ORVANE_ENGINE_CORE_CONTROL_BLOCK_H_
#define ORVANE_ENGINE_CORE_CONTROL_BLOCK_H_

#include <cstdint>

#include "engine/core/bytes.h"
#include "engine/core/pool_layout.h"
#include "orvane.h"

namespace orvane::core {

class ControlBlock {
 public:
  ControlBlock() = default;
  ControlBlock(uint8_t* pool_base, uint16_t offset) : base_(pool_base), offset_(offset) {}

  // The slot's pool offset: what the cache records as a buffer's owner.
  uint16_t owner() const { return offset_; }
  bool valid() const { return base_ != nullptr; }

  uint8_t file_handle() const { return at(kSlotFileHandle)[0]; }
  void set_file_handle(uint8_t v) { at(kSlotFileHandle)[0] = v; }
  uint8_t flags() const { return at(kSlotFlags)[0]; }
  void set_flags(uint8_t v) { at(kSlotFlags)[0] = v; }
  uint16_t current_buffer() const { return u16(kSlotCurrentBuffer); }
  void set_current_buffer(uint16_t unit) { set_u16(kSlotCurrentBuffer, unit); }

  bool in_use() const { return file_handle() != kSlotFree; }
  bool is_index() const { return (flags() & kFlagKindMask) == kFlagKindIndex; }
  bool is_table() const { return (flags() & kFlagKindMask) == kFlagKindTable; }
  bool buffered() const { return (flags() & kFlagBuffered) != 0; }

 protected:
  uint8_t* at(uint16_t field) const { return base_ + offset_ + field; }
  uint8_t u8(uint16_t field) const { return at(field)[0]; }
  void set_u8(uint16_t field, uint8_t v) { at(field)[0] = v; }
  uint16_t u16(uint16_t field) const { return LoadU16(at(field)); }
  void set_u16(uint16_t field, uint16_t v) { StoreU16(at(field), v); }
  uint32_t u32(uint16_t field) const { return LoadU32(at(field)); }
  void set_u32(uint16_t field, uint32_t v) { StoreU32(at(field), v); }

 private:
  uint8_t* base_ = nullptr;
  uint16_t offset_ = 0;
};

enum class SlotKind { kTable, kIndex };

// The slot named by `handle` (1..H), whatever its state; kBadHandle when
// handle - 1 is not below H.
[[nodiscard]] Status LookupSlot(int16_t handle, ControlBlock& slot);
// The slot named by `handle`, which must be in use and of `kind`; else kBadHandle.
[[nodiscard]] Status LookupOpen(int16_t handle, SlotKind kind, ControlBlock& slot);
// Takes the first free slot (file handle 0xFF = taken) and gives its handle;
// kTooManyOpenFiles when none is free.
[[nodiscard]] Status ClaimSlot(int16_t& handle, ControlBlock& slot);
// Frees a slot (20 zero bytes); kBadHandle when `slot` is not exactly a slot.
[[nodiscard]] Status ReleaseSlot(const ControlBlock& slot);
// The slot whose pool offset is `owner` (for the cache's write-backs).
ControlBlock SlotAt(uint16_t owner);

}  // namespace orvane::core

#endif  // ORVANE_ENGINE_CORE_CONTROL_BLOCK_H_
