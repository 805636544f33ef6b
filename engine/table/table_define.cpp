// DefineSTR, CommitSTR and ReturnSTR: building a structure in the
// definition area and committing it as the table's header.
#include "engine/table/table_define.h"

#include <cstring>

#include "engine/core/file_layer.h"
#include "engine/table/table_fields.h"
#include "engine/table/table_header.h"

namespace orvane::table {
namespace {

// The longest character field, and also the numeric limit for a layout other than dBASE III.
constexpr uint16_t kMaxCharacterLength = 254;
constexpr uint16_t kMaxDb3NumericLength = 19;
constexpr uint16_t kLogicalLength = 1;
constexpr uint16_t kDateLength = 8;
// A memo descriptor always stores this length, whatever nonzero length the caller gives.
constexpr uint16_t kMemoLength = 10;

}  // namespace

// "At or above A" takes a letter, or "_" in the dBASE III layout.
Status BuildName(const std::string& name, const Layout& layout, uint8_t (&out)[kFieldNameSize]) {
  // The 10-character limit counts blanks before they are dropped, so an 11-character name with one
  // blank is refused.
  if (name.empty() || name.size() > kMaxFieldNameLength) return kBadFieldName;
  // NUL padding lets DefineField's duplicate check compare all 11 bytes of each stored name.
  std::memset(out, 0, sizeof out);
  size_t length = 0;
  for (char c : name) {
    if (c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == layout.extra_name_char;
    if (!allowed) return kBadFieldName;
    out[length++] = static_cast<uint8_t>(c);
  }
  // A name of blanks only leaves out[0] as NUL and is refused; a leading digit is refused too,
  // e.g. "9AB" starts with 0x39, below "A".
  return out[0] >= 'A' ? kOk : kBadFieldName;
}

Status BuildShape(const std::string& type, int16_t length, int16_t decimals, const Layout& layout,
                  FieldShape& shape) {
  if (type.size() != 1) return kBadType;
  // Clearing bit 5 upper-cases a letter; a blank becomes NUL, which is refused separately because
  // strchr would find the terminator of type_letters.
  const auto letter = static_cast<char>(type[0] & ~0x20);
  if (letter == '\0' || std::strchr(layout.type_letters, letter) == nullptr) return kBadType;
  // A negative length becomes a large unsigned value, so it fails every maximum; a memo only needs
  // it to be nonzero.
  const auto wanted = static_cast<uint16_t>(length);
  if (wanted == 0) return kBadFieldLength;
  uint16_t stored = wanted;
  switch (letter) {
    case 'L': if (wanted != kLogicalLength) return kBadFieldLength; break;
    case 'D': if (wanted != kDateLength) return kBadFieldLength; break;
    case 'M': stored = kMemoLength; break;
    case 'N':
      if (wanted > (layout.kind == kKindDbase3 ? kMaxDb3NumericLength : kMaxCharacterLength)) {
        return kBadFieldLength;
      }
      break;
    default: if (wanted > kMaxCharacterLength) return kBadFieldLength; break;
  }
  shape = {letter, static_cast<uint8_t>(stored), 0};
  if (letter == 'N') {
    // Decimals are taken unsigned and must leave at least one digit: length 5 allows 0 to 4, and a
    // negative value always fails.
    if (static_cast<uint16_t>(decimals) > stored - 1) return kBadDecimals;
    shape.decimals = static_cast<uint8_t>(decimals);
  }
  return kOk;
}

Status DefineField(TableControlBlock& table, int16_t& number, const std::string& name,
                   const std::string& type, int16_t length, int16_t decimals) {
  const Layout& layout = table.layout();
  const uint16_t first = layout.first_field;
  // While defining, the block-offset word is the end of the defined descriptors.
  const uint16_t end = table.block_offset();
  const auto wanted = static_cast<uint16_t>(number);
  if (wanted > layout.max_fields) return kBadFieldNumber;
  uint32_t position = end;
  if (wanted == 0) {
    // Number 0 appends, refused once the count of defined descriptors reaches the layout's limit.
    if ((end - first) / layout.field_size >= layout.max_fields) return kBadFieldNumber;
  } else {
    position = first + static_cast<uint32_t>(wanted - 1) * layout.field_size;
    // position == end means the number right after the last field, which appends; e.g. with 3
    // fields, 4 appends and 5 is refused.
    if (position > end) return kBadFieldNumber;
  }
  uint8_t built[kFieldNameSize];
  if (Status s = BuildName(name, layout, built); s != kOk) return s;
  uint8_t* header = table.header();
  // Every defined descriptor is compared, the one being replaced included, so redefining a field
  // under its own name gives kDuplicateFieldName.
  for (uint32_t at = first; at < end; at += layout.field_size) {
    if (std::memcmp(header + at, built, kFieldNameSize) == 0) return kDuplicateFieldName;
  }
  // Type, length and decimals are checked before anything is written, so
  // that a refused definition never leaves a half-made descriptor behind.
  FieldShape shape;
  if (Status s = BuildShape(type, length, decimals, layout, shape); s != kOk) return s;
  uint8_t* descriptor = header + position;
  // Zeroing first clears whatever a replaced descriptor held beyond the bytes set below.
  std::memset(descriptor, 0, layout.field_size);
  std::memcpy(descriptor, built, kFieldNameSize);
  descriptor[kFieldTypeOffset] = static_cast<uint8_t>(shape.type);
  descriptor[layout.field_length] = shape.length;
  descriptor[layout.field_decimals] = shape.decimals;
  if (position == end) table.set_block_offset(static_cast<uint16_t>(end + layout.field_size));
  // The number comes from the position: if first is 32 and the descriptors 32 bytes long, position
  // 96 gives 3.
  number = static_cast<int16_t>((position - first) / layout.field_size + 1);
  return kOk;
}

Status CommitStructure(TableControlBlock& table) {
  const Layout& layout = table.layout();
  uint8_t* header = table.header();
  const uint16_t end = table.block_offset();
  uint32_t sum = 0;
  bool memo = false;
  FieldInfo field;
  // While defining, the walk stops at the block-offset end, so no terminator is needed yet.
  for (FieldWalk walk(table); walk.Next(field);) {
    sum += field.length;
    memo = memo || field.type == 'M';
  }
  // The version byte is set before the checks, so a refused commit still leaves it changed in the
  // header copy.
  header[kVersionOffset] = static_cast<uint8_t>(layout.kind | (memo ? kVersionMemoBit : 0));
  if (sum == 0) return kNoFields;
  // The extra byte is the deletion flag: fields of 10 and 8 make a record of 19.
  if (sum + 1 > layout.max_record_length) return kRecordTooLong;
  const auto record_length = static_cast<uint16_t>(sum + 1);
  core::StoreU16(header + layout.record_length, record_length);
  header[end] = kFieldTerminator;
  uint16_t header_length = kDb2HeaderLength;
  if (layout.kind == kKindDbase2) {
    // The dBASE II layout has a fixed header length, and the bytes between the terminator and its
    // end are zeroed.
    std::memset(header + end + 1, 0, kDb2HeaderLength - end - 1);
  } else {
    header_length = static_cast<uint16_t>(end + 1);
    core::StoreU16(header + kDb3HeaderLength, header_length);
  }
  // The end mark stands right after the header, and count below includes it in the write.
  header[header_length] = kEndOfFile;
  if (!table.header_deferred()) {
    const auto count = static_cast<uint16_t>(header_length + 1);
    if (Status s = WriteHeader(table, count); s != kOk) return s;
  }
  // The slot words switch from definition meanings to open-table ones only after a successful
  // write, so a failed write leaves the table in definition.
  table.set_header_length(header_length);
  table.set_record_length(record_length);
  table.set_flag(kFlagDefining, false);
  table.set_flag(kFlagModified, true);
  table.set_block_offset(0);
  table.set_current_buffer(0);
  // This must follow clearing the defining flag: while defining, the walk would end at block
  // offset 0 and find no field.
  ComputeFieldPositions(table);
  return kOk;
}

Status ReturnField(TableControlBlock& table, int16_t& number, std::string& name, std::string& type,
                   int16_t& length, int16_t& decimals) {
  // The terminator goes at the end without moving the block offset, so a later DefineField that
  // appends writes over it.
  if (table.defining()) table.header()[table.block_offset()] = kFieldTerminator;
  FieldInfo field;
  if (Status s = SelectField(table, number, name, field); s != kOk) return s;
  // The number is written back also when the field was chosen by name.
  number = static_cast<int16_t>(field.number);
  SetCallerString(name, field.name, field.name_length);
  SetCallerString(type, &field.type, 1);
  length = field.length;
  decimals = field.decimals;
  return kOk;
}

}  // namespace orvane::table
