// The table's view of its control-block slot, and the walk over the field
// descriptors of its header copy. Everything that reads an open table's
// facts (the table calls, the expression compiler) goes through here; the
// header's byte layout itself is table_layout.h's.
//
// TableControlBlock (a 20-byte slot of kind table):
//   OFFSET SIZE MEANING
//   0      1    DOS handle of the table file
//   1      1    flags: bits 0-1 table kind (2 or 3); bit 2 buffered;
//                      bit 3 header deferred (create mode 3: the header is
//                      written at close only); bit 4 modified (header, date
//                      and end mark are rewritten at close); bit 5 defining;
//                      bits 6-7 zero (kind table)
//   2      2    block offset: buffered mode, the offset of the current
//               position in the current block; while defining, the header
//               offset just past the last defined descriptor (the end)
//   4      2    current buffer: the cache unit of the current block; while
//               defining, the definition area (the header copy's run)
//   6      2    header length; while defining, the first descriptor's offset
//   8      2    record length, deletion flag included
//   10     4    live record count (raised by appends)
//   14     2    the locked run (first unit) holding the header copy
//   16     4    unused, zero
#ifndef ORVANE_ENGINE_TABLE_TABLE_CONTROL_BLOCK_H_
#define ORVANE_ENGINE_TABLE_TABLE_CONTROL_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/block_cache.h"
#include "engine/core/bytes.h"
#include "engine/core/control_block.h"
#include "engine/table/table_layout.h"

namespace orvane::table {

constexpr uint16_t kTcbBlockOffset = 2;
constexpr uint16_t kTcbHeaderLength = 6;
constexpr uint16_t kTcbRecordLength = 8;
constexpr uint16_t kTcbRecordCount = 10;
constexpr uint16_t kTcbHeaderCopy = 14;
constexpr uint16_t kTcbUnused = 16;
static_assert(kTcbBlockOffset == core::kSlotKindWord);
static_assert(kTcbHeaderLength == core::kSlotKindFields);
static_assert(kTcbUnused + 4 == core::kSlotSize);

constexpr uint8_t kFlagKindBits = 0x03;
constexpr uint8_t kFlagHeaderDeferred = 0x08;
constexpr uint8_t kFlagModified = 0x10;
constexpr uint8_t kFlagDefining = 0x20;
static_assert(core::kFlagBuffered == 0x04);

class TableControlBlock : public core::ControlBlock {
 public:
  TableControlBlock() = default;
  explicit TableControlBlock(const core::ControlBlock& slot) : core::ControlBlock(slot) {}

  // 2 (dBASE II layout) or 3 (dBASE III layout).
  uint8_t kind() const { return flags() & kFlagKindBits; }
  const Layout& layout() const { return LayoutOf(kind()); }
  bool header_deferred() const { return (flags() & kFlagHeaderDeferred) != 0; }
  bool modified() const { return (flags() & kFlagModified) != 0; }
  bool defining() const { return (flags() & kFlagDefining) != 0; }
  void set_flag(uint8_t flag, bool on) {
    set_flags(static_cast<uint8_t>(on ? flags() | flag : flags() & ~flag));
  }

  uint16_t block_offset() const { return u16(kTcbBlockOffset); }
  void set_block_offset(uint16_t v) { set_u16(kTcbBlockOffset, v); }
  uint16_t header_length() const { return u16(kTcbHeaderLength); }
  void set_header_length(uint16_t v) { set_u16(kTcbHeaderLength, v); }
  uint16_t record_length() const { return u16(kTcbRecordLength); }
  void set_record_length(uint16_t v) { set_u16(kTcbRecordLength, v); }
  uint32_t record_count() const { return u32(kTcbRecordCount); }
  void set_record_count(uint32_t v) { set_u32(kTcbRecordCount, v); }
  uint16_t header_copy() const { return u16(kTcbHeaderCopy); }
  void set_header_copy(uint16_t unit) { set_u16(kTcbHeaderCopy, unit); }

  // The header copy's bytes (header_copy_units() * 512 of them).
  uint8_t* header() const { return core::UnitBytes(header_copy()); }
  uint32_t header_capacity() const { return layout().header_copy_units * core::kUnitSize; }
};

// One field as the header copy describes it.
struct FieldInfo {
  uint16_t number = 0;                // 1-based, in definition order
  uint8_t* descriptor = nullptr;      // the descriptor in the header copy
  const uint8_t* name = nullptr;      // the 11-byte NUL-padded name area
  uint8_t name_length = 0;            // bytes before the first NUL, at most 10
  char type = 0;                      // type letter as stored
  uint8_t length = 0;                 // field length in bytes
  uint8_t decimals = 0;
  uint16_t position = 0;              // offset of the field in the record string
};

// Walks the header copy's descriptors in order:
//   for (FieldWalk walk(table); walk.Next(field);) { ... }
// The walk ends at the terminator, at the end of the definitions of a table
// being defined, or at the layout's field limit, whichever comes first; it
// never reads outside the header copy. Field positions are meaningful only
// once the table is open (after OpenDBF, or after CommitSTR).
class FieldWalk {
 public:
  explicit FieldWalk(const TableControlBlock& table)
      : layout_(&table.layout()),
        header_(table.header()),
        end_(table.defining() ? table.block_offset() : table.header_capacity()),
        offset_(layout_->first_field) {}

  // Fills `field` with the next field and gives true, or gives false at the end.
  bool Next(FieldInfo& field) {
    if (!Skip()) return false;
    Describe(field);
    return true;
  }

  // Steps past the next field without describing it; false at the end.
  bool Skip() {
    if (number_ >= layout_->max_fields || offset_ + layout_->field_size > end_) return false;
    if (header_[offset_] == kFieldTerminator) return false;
    ++number_;
    offset_ = static_cast<uint16_t>(offset_ + layout_->field_size);
    return true;
  }

  // Describes the field the last Next or Skip stepped past.
  void Describe(FieldInfo& field) const {
    uint8_t* d = header_ + offset_ - layout_->field_size;
    field.number = number_;
    field.descriptor = d;
    field.name = d;
    field.name_length = 0;
    while (field.name_length < kMaxFieldNameLength && d[field.name_length] != 0) ++field.name_length;
    field.type = static_cast<char>(d[kFieldTypeOffset]);
    field.length = d[layout_->field_length];
    field.decimals = d[layout_->field_decimals];
    field.position = core::LoadU16(d + layout_->field_position);
  }

  // The header offset where the next descriptor (or the terminator) stands.
  uint16_t offset() const { return offset_; }

 private:
  const Layout* layout_;
  uint8_t* header_;
  uint32_t end_;
  uint16_t offset_;
  uint16_t number_ = 0;
};

// Field `number` (from 1); false when the table has fewer fields.
inline bool FindFieldNumbered(const TableControlBlock& table, uint16_t number, FieldInfo& found) {
  FieldWalk walk(table);
  for (uint16_t n = 0; n < number; ++n) {
    if (!walk.Skip()) return false;
  }
  if (number == 0) return false;
  walk.Describe(found);
  return true;
}

// The first field whose stored name equals `name` (`length` bytes, already
// normalised by the caller) followed by its NUL; false when none does.
inline bool FindFieldNamed(const TableControlBlock& table, const char* name, size_t length,
                           FieldInfo& found) {
  if (length > kMaxFieldNameLength) return false;
  FieldInfo field;
  for (FieldWalk walk(table); walk.Next(field);) {
    if (field.name_length == length && std::memcmp(field.name, name, length) == 0 &&
        field.name[length] == 0) {
      found = field;
      return true;
    }
  }
  return false;
}

}  // namespace orvane::table

#endif  // ORVANE_ENGINE_TABLE_TABLE_CONTROL_BLOCK_H_
