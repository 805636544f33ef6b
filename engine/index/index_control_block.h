// The open index's state: the IndexControlBlock view of its slot, the key
// work area shared by the index calls, and the path stack, the branch
// positions passed on the way down to the current block, kept in one-unit
// locked runs of the pool so that NEXT and PREVIOUS can climb back without
// searching again. Nodes themselves are index_node.h's.
#ifndef ORVANE_ENGINE_INDEX_INDEX_CONTROL_BLOCK_H_
#define ORVANE_ENGINE_INDEX_INDEX_CONTROL_BLOCK_H_

#include <cstdint>

#include "engine/core/control_block.h"
#include "engine/core/pool.h"
#include "engine/index/index_keys.h"
#include "engine/index/index_layout.h"
#include "orvane.h"

namespace orvane::index {

class IndexControlBlock : public core::ControlBlock {
 public:
  explicit IndexControlBlock(const core::ControlBlock& slot) : core::ControlBlock(slot) {}

  bool dbase3() const { return (flags() & kFlagDbase3) != 0; }
  bool unique() const { return (flags() & kFlagUnique) != 0; }
  bool header_changed() const { return (flags() & kFlagHeaderChanged) != 0; }
  void mark_header_changed() { set_flags(flags() | kFlagHeaderChanged); }
  bool changing() const { return (flags() & kFlagChanging) != 0; }
  void set_changing(bool on) {
    set_flags(static_cast<uint8_t>(on ? flags() | kFlagChanging : flags() & ~kFlagChanging));
  }
  bool damaged() const { return (flags() & kFlagDamaged) != 0; }
  void mark_damaged() { set_flags(flags() | kFlagDamaged); }

  uint16_t path_stack() const { return u16(kIcbPathStack); }
  void set_path_stack(uint16_t unit) { set_u16(kIcbPathStack, unit); }
  uint8_t keys_per_node() const { return u8(kIcbKeysPerNode); }
  void set_keys_per_node(uint8_t v) { set_u8(kIcbKeysPerNode, v); }
  uint8_t key_type() const { return u8(kIcbKeyType); }
  void set_key_type(uint8_t v) { set_u8(kIcbKeyType, v); }
  uint16_t root() const { return u16(kIcbRoot); }
  void set_root(uint16_t v) { set_u16(kIcbRoot, v); }
  uint16_t block_count() const { return u16(kIcbBlockCount); }
  void set_block_count(uint16_t v) { set_u16(kIcbBlockCount, v); }
  uint16_t current_block() const { return u16(kIcbCurrentBlock); }
  uint8_t current_entry() const { return u8(kIcbCurrentEntry); }
  void set_position(uint16_t block, uint8_t entry) {
    set_u16(kIcbCurrentBlock, block);
    set_u8(kIcbCurrentEntry, entry);
  }
  void set_current_entry(uint8_t entry) { set_u8(kIcbCurrentEntry, entry); }
  uint16_t entry_size() const { return u16(kIcbEntrySize); }
  void set_entry_size(uint16_t v) { set_u16(kIcbEntrySize, v); }
  uint8_t key_length() const { return u8(kIcbKeyLength); }
  void set_key_length(uint8_t v) { set_u8(kIcbKeyLength, v); }

  KeyShape key_shape() const {
    return KeyShape{dbase3(), key_type() != 0, key_length(), key_type()};
  }
};

// The key work area: the search key or the pending entry of one call.
class KeyWork {
 public:
  KeyWork() : bytes_(core::ThePool().work_area()) {}

  uint8_t compare_length() const { return bytes_[kWorkCompareLength]; }
  void set_compare_length(uint8_t v) { bytes_[kWorkCompareLength] = v; }
  uint8_t* key() const { return bytes_ + kWorkKey; }
  uint32_t record() const { return core::LoadU32(bytes_ + kWorkRecord); }
  void set_record(uint32_t v) { core::StoreU32(bytes_ + kWorkRecord, v); }
  uint16_t child() const { return core::LoadU16(bytes_ + kWorkChild); }
  void set_child(uint16_t v) { core::StoreU16(bytes_ + kWorkChild, v); }

  // Makes the key of `text` with its own compare length.
  void SetKey(const KeyShape& shape, const std::string& text) {
    set_compare_length(KeyFromText(shape, text, key()));
  }

 private:
  uint8_t* bytes_;
};

// Path stack. Push fails with the cache's status when no page can be
// locked; Pop gives false on an empty stack, leaving the position at the
// root before the first key; Clear unlocks every page and does the same.
[[nodiscard]] Status PushPath(IndexControlBlock& icb, uint16_t block, uint8_t entry);
bool PopPath(IndexControlBlock& icb);
void ClearPath(IndexControlBlock& icb);
// Number of pairs on the stack.
uint32_t PathDepth(const IndexControlBlock& icb);

}  // namespace orvane::index

#endif  // ORVANE_ENGINE_INDEX_INDEX_CONTROL_BLOCK_H_
