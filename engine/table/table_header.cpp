// Accepting, reading facts from and writing back a table header.
#include "engine/table/table_header.h"

#include "engine/core/bytes.h"

namespace orvane::table {
namespace {

using core::LoadU16;
using core::LoadU32;

// Whether `letter`, with bit 5 cleared, is one of the layout's type letters.
bool KnownType(uint8_t letter, const Layout& layout) {
  // Clearing bit 5 accepts a stored lower-case letter, e.g. "c" as "C".
  const auto upper = static_cast<char>(letter & ~0x20);
  for (const char* t = layout.type_letters; *t != '\0'; ++t) {
    if (*t == upper) return true;
  }
  return false;
}

// The most descriptors a header copy holds (the larger layout's limit).
constexpr uint16_t kMaxFields = kDb3MaxFields;

}  // namespace

Status KindOfVersion(uint8_t version, uint8_t& kind) {
  // Masking drops the other version bits, such as the memo mark, before the kind is checked.
  const uint8_t k = version & kVersionKindMask;
  if (k != kKindDbase2 && k != kKindDbase3) return kNotATable;
  kind = k;
  return kOk;
}

Status AcceptHeader(const uint8_t* header, uint32_t length, const Layout& layout) {
  if (length < layout.first_field) return kNotATable;
  const uint16_t record_length = HeaderRecordLength(header, layout);
  if (record_length > layout.max_record_length) return kNotATable;
  uint32_t offset = layout.first_field;
  uint32_t sum = 0;
  for (uint16_t fields = 0;; ++fields) {
    // A header whose descriptors run to its length without a terminator is refused.
    if (offset >= length) return kNotATable;  // no terminator inside the header
    if (header[offset] == kFieldTerminator) break;
    // More descriptors than the layout allows, or one that runs past the header's length, is
    // refused.
    if (fields == layout.max_fields || offset + layout.field_size > length) return kNotATable;
    if (!KnownType(header[offset + kFieldTypeOffset], layout)) return kNotATable;
    sum += header[offset + layout.field_length];
    offset += layout.field_size;
  }
  // The lengths plus the deletion flag must equal the stated record length: fields of 10 and 5
  // need 16.
  return sum + 1 == record_length ? kOk : kNotATable;
}

// The word is read at the dBASE III offset, with no check of the layout.
uint16_t StatedHeaderLength(const uint8_t* header) { return LoadU16(header + kDb3HeaderLength); }

uint32_t HeaderRecordCount(const uint8_t* header, const Layout& layout) {
  return layout.kind == kKindDbase2 ? LoadU16(header + kDb2RecordCount)
                                    : LoadU32(header + kDb3RecordCount);
}

void SetHeaderRecordCount(uint8_t* header, const Layout& layout, uint32_t count) {
  if (layout.kind == kKindDbase2) {
    // The dBASE II count is 16 bits, so only the low 16 bits are kept: 70000 is stored as 4464.
    core::StoreU16(header + kDb2RecordCount, static_cast<uint16_t>(count));
  } else {
    core::StoreU32(header + kDb3RecordCount, count);
  }
}

uint16_t HeaderRecordLength(const uint8_t* header, const Layout& layout) {
  return LoadU16(header + layout.record_length);
}

void StampDate(uint8_t* header, const Layout& layout, const dos::Date& date) {
  header[layout.year] = static_cast<uint8_t>(date.year - kYearBase);
  header[layout.month] = date.month;
  header[layout.day] = date.day;
}

void ComputeFieldPositions(TableControlBlock& table) {
  const Layout& layout = table.layout();
  // Each field's position is the sum of the lengths before it, starting at kFirstFieldPosition.
  uint16_t position = kFirstFieldPosition;
  FieldInfo field;
  for (FieldWalk walk(table); walk.Next(field);) {
    core::StoreU16(field.descriptor + layout.field_position, position);
    position = static_cast<uint16_t>(position + field.length);
  }
}

Status WriteHeader(TableControlBlock& table, uint16_t count) {
  const Layout& layout = table.layout();
  uint8_t* header = table.header();
  uint16_t saved[kMaxFields];
  uint16_t fields = 0;
  FieldInfo field;
  // The position words are zeroed in the copy so that the file's header gets zeros there; the
  // values are saved for restoring.
  for (FieldWalk walk(table); walk.Next(field); ++fields) {
    uint8_t* word = field.descriptor + layout.field_position;
    saved[fields] = LoadU16(word);
    core::StoreU16(word, 0);
  }
  // count bytes of the header copy are written at the start of the file.
  const Status s = core::WriteAt(table.file_handle(), 0, header, count);
  fields = 0;
  // The positions are restored whether or not the write succeeded, so the open table's field
  // access keeps working.
  for (FieldWalk walk(table); walk.Next(field); ++fields) {
    core::StoreU16(field.descriptor + layout.field_position, saved[fields]);
  }
  return s;
}

}  // namespace orvane::table
