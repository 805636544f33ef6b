// The table file's two layouts, byte by byte: the header, the field
// descriptors, the records and the end-of-file byte of the dBASE II layout
// (table type 2) and the dBASE III layout (table type 3), and the in-memory
// use of each descriptor's field-position word. Byte order: little-endian
// (engine/core/bytes.h). This file owns offsets and limits only; reading and
// checking a header is table_header.h's business.
//
// dBASE II layout header (always 521 bytes; records start at 521):
//   OFFSET     SIZE    MEANING
//   0          1       version byte 0x02
//   1          2       record count (16 bits)
//   3          1       month of the last update (1-12)
//   4          1       day of the last update (1-31)
//   5          1       year of the last update - 1900
//   6          2       record length, deletion flag included
//   8          16*k    k field descriptors, k = 1..32
//   8+16*k     1       terminator 0x0D
//   ..520      -       zero bytes (written as zero, not checked when read)
//
// dBASE II field descriptor (16 bytes):
//   OFFSET SIZE MEANING
//   0      11   field name, upper-case ASCII, NUL-padded
//   11     1    type letter C, N or L
//   12     1    field length
//   13     2    field-position word: 0 in the file, the field's offset in
//               the record string in the header copy
//   15     1    decimal places (N fields; 0 otherwise)
//
// dBASE III layout header (records start at the header length):
//   OFFSET     SIZE    MEANING
//   0          1       version byte 0x03; 0x83 when a field is of type M
//   1          1       year of the last update - 1900
//   2          1       month of the last update
//   3          1       day of the last update
//   4          4       record count (32 bits)
//   8          2       header length
//   10         2       record length, deletion flag included
//   12         20      zero bytes
//   32         32*k    k field descriptors, k = 1..128
//   32+32*k    1       terminator 0x0D; the header this engine writes ends
//                      here (length 32+32*k+1); one read may be longer, up
//                      to 4130 bytes, with the terminator inside it
//
// dBASE III field descriptor (32 bytes):
//   OFFSET SIZE MEANING
//   0      11   field name, upper-case ASCII, NUL-padded
//   11     1    type letter C, N, L, D or M
//   12     4    field position: 0 in the file; its first word is the
//               field-position word of the header copy
//   16     1    field length
//   17     1    decimal places (N fields; 0 otherwise)
//   18     14   zero bytes
//
// Records: record n (from 1) starts at header length + (n - 1) * record
// length: the deletion flag (" " active, "*" deleted), then the fields in
// descriptor order without gaps. One byte 0x1A follows the last record and
// the file ends there.
//
// Header copy: while a table is open its whole header lives in a locked run
// of the pool (2 units for the dBASE II layout, 9 for the dBASE III layout),
// with each field-position word holding the field's offset in the record
// string (1 for the first field). Those words are written to the file as 0.
#ifndef ORVANE_ENGINE_TABLE_TABLE_LAYOUT_H_
#define ORVANE_ENGINE_TABLE_TABLE_LAYOUT_H_

#include <cstdint>

#include "engine/core/pool_layout.h"
#include "orvane.h"

namespace orvane::table {

// Table kinds, as the version byte (bits 4 and 7 cleared) and the control
// block's flags give them.
constexpr uint8_t kKindDbase2 = 2;
constexpr uint8_t kKindDbase3 = 3;
// OpenDBF and StatusDBF give a table's type as its kind.
static_assert(kKindDbase2 == kLayoutDbase2 && kKindDbase3 == kLayoutDbase3);

// Bytes shared by both layouts.
constexpr uint16_t kVersionOffset = 0;
constexpr uint8_t kVersionKindMask = static_cast<uint8_t>(~0x90);  // bits 4 and 7 cleared
constexpr uint8_t kVersionMemoBit = 0x80;
constexpr uint8_t kFieldTerminator = 0x0D;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr uint8_t kRecordActive = ' ';
constexpr uint8_t kRecordDeleted = '*';
constexpr uint16_t kFieldNameSize = 11;    // name area, NUL-padded
constexpr uint16_t kMaxFieldNameLength = 10;
constexpr uint16_t kFieldTypeOffset = 11;  // same place in both descriptors
constexpr uint16_t kFirstFieldPosition = 1;  // after the deletion flag
constexpr uint16_t kYearBase = 1900;

// dBASE II layout.
constexpr uint16_t kDb2RecordCount = 1;     // 16 bits
constexpr uint16_t kDb2Month = 3;
constexpr uint16_t kDb2Day = 4;
constexpr uint16_t kDb2Year = 5;
constexpr uint16_t kDb2RecordLength = 6;    // 16 bits
constexpr uint16_t kDb2FirstField = 8;
constexpr uint16_t kDb2FieldSize = 16;
constexpr uint16_t kDb2MaxFields = 32;
constexpr uint16_t kDb2HeaderLength = 521;
constexpr uint16_t kDb2MaxRecordLength = 1024;
constexpr uint16_t kDb2MaxRecordCount = 0xFFFF;
constexpr uint16_t kDb2FieldLength = 12;
constexpr uint16_t kDb2FieldPosition = 13;  // 16 bits
constexpr uint16_t kDb2FieldDecimals = 15;
constexpr uint16_t kDb2HeaderCopyUnits = 2;
static_assert(kDb2FieldDecimals + 1 == kDb2FieldSize);
static_assert(kDb2FirstField + kDb2FieldSize * kDb2MaxFields + 1 <= kDb2HeaderLength);
static_assert(kDb2HeaderLength + 1 <= kDb2HeaderCopyUnits * core::kUnitSize);

// dBASE III layout.
constexpr uint16_t kDb3Year = 1;
constexpr uint16_t kDb3Month = 2;
constexpr uint16_t kDb3Day = 3;
constexpr uint16_t kDb3RecordCount = 4;     // 32 bits
constexpr uint16_t kDb3HeaderLength = 8;    // 16 bits
constexpr uint16_t kDb3RecordLength = 10;   // 16 bits
constexpr uint16_t kDb3Reserved = 12;
constexpr uint16_t kDb3ReservedSize = 20;
constexpr uint16_t kDb3FirstField = kDb3Reserved + kDb3ReservedSize;
constexpr uint16_t kDb3FieldSize = 32;
constexpr uint16_t kDb3MaxFields = 128;
constexpr uint16_t kDb3MaxHeaderLength = 4130;
constexpr uint16_t kDb3MaxRecordLength = 4096;
constexpr uint16_t kDb3FieldPosition = 12;  // 32 bits in the file; the first word in memory
constexpr uint16_t kDb3FieldPositionSize = 4;
constexpr uint16_t kDb3FieldLength = 16;
constexpr uint16_t kDb3FieldDecimals = 17;
constexpr uint16_t kDb3FieldReserved = 18;
constexpr uint16_t kDb3FieldReservedSize = 14;
constexpr uint16_t kDb3HeaderCopyUnits = 9;
static_assert(kDb3FirstField == 32);
static_assert(kDb3FieldPosition + kDb3FieldPositionSize == kDb3FieldLength);
static_assert(kDb3FieldReserved + kDb3FieldReservedSize == kDb3FieldSize);
static_assert(kDb3FirstField + kDb3FieldSize * kDb3MaxFields + 2 == kDb3MaxHeaderLength);
// The copy holds the longest header read plus the end-of-file byte that a
// commit writes after the terminator.
static_assert(kDb3MaxHeaderLength + 1 <= kDb3HeaderCopyUnits * core::kUnitSize);

// A layout's facts in one place, so that code shared by both kinds reads
// them instead of branching on the kind.
struct Layout {
  uint8_t kind;
  uint16_t first_field;         // header offset of the first descriptor
  uint16_t field_size;          // descriptor size
  uint16_t max_fields;
  uint16_t max_record_length;   // deletion flag included
  uint16_t max_header_length;   // longest header accepted when reading
  uint16_t field_length;        // descriptor offsets
  uint16_t field_decimals;
  uint16_t field_position;
  uint16_t header_copy_units;   // locked run of the header copy
  uint16_t year;                // header offsets of the last-update date
  uint16_t month;
  uint16_t day;
  uint16_t record_length;       // header offset of the record length
  char extra_name_char;         // allowed in names besides A-Z and 0-9
  const char* type_letters;     // allowed field types
};

constexpr Layout kDbase2 = {
    .kind = kKindDbase2, .first_field = kDb2FirstField, .field_size = kDb2FieldSize,
    .max_fields = kDb2MaxFields, .max_record_length = kDb2MaxRecordLength,
    .max_header_length = kDb2HeaderLength, .field_length = kDb2FieldLength,
    .field_decimals = kDb2FieldDecimals, .field_position = kDb2FieldPosition,
    .header_copy_units = kDb2HeaderCopyUnits, .year = kDb2Year, .month = kDb2Month,
    .day = kDb2Day, .record_length = kDb2RecordLength, .extra_name_char = ':',
    .type_letters = "CNL"};
constexpr Layout kDbase3 = {
    .kind = kKindDbase3, .first_field = kDb3FirstField, .field_size = kDb3FieldSize,
    .max_fields = kDb3MaxFields, .max_record_length = kDb3MaxRecordLength,
    .max_header_length = kDb3MaxHeaderLength, .field_length = kDb3FieldLength,
    .field_decimals = kDb3FieldDecimals, .field_position = kDb3FieldPosition,
    .header_copy_units = kDb3HeaderCopyUnits, .year = kDb3Year, .month = kDb3Month,
    .day = kDb3Day, .record_length = kDb3RecordLength, .extra_name_char = '_',
    .type_letters = "CNLDM"};

// The layout of a table kind (2 or 3; anything else is taken as 3, which
// only an internal fault could ask for).
constexpr const Layout& LayoutOf(uint8_t kind) { return kind == kKindDbase2 ? kDbase2 : kDbase3; }

}  // namespace orvane::table

#endif  // ORVANE_ENGINE_TABLE_TABLE_LAYOUT_H_
