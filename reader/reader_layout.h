// On-disk layouts of the tables the reader reads and their memo files, as named
// offsets, and the byte loads the reader decodes them with. Table numbers are
// little-endian; .FPT memo numbers are big-endian. Nothing is ever cast to a
// packed struct.
//
// Table header (every kind but dBASE II):
//   OFFSET SIZE MEANING
//   0      1    version byte (TableKind)
//   1      3    last update: year - 1900, month, day
//   4      4    record count
//   8      2    header length: where the first record starts
//   10     2    record length, deletion flag included
//   28     1    table flags (Visual FoxPro: 0x02 memo, 0x04 database container)
//   29     1    language driver (code page)
//   32     32*k field descriptors, ended by 0x0D (0x0A after a line-end
//               conversion); Visual FoxPro keeps a 263-byte back-link area
//               after the terminator, inside the header length
//
// dBASE II header (records start at byte 521):
//   0      1    version byte 0x02
//   1      2    record count
//   3      3    last update: month, day, year - 1900
//   6      2    record length, deletion flag included
//   8      16*k field descriptors, ended by 0x0D: name (11, NUL-padded), type
//               letter (1), length (1), position in the record (2), decimals (1)
//
// Field descriptor (every kind but dBASE II):
//   0      11   name, NUL-padded
//   11     1    type letter
//   12     4    Visual FoxPro: offset of the field in the record (not trusted)
//   16     1    length
//   17     1    decimal places
//   18     1    Visual FoxPro flags: 0x01 system, 0x02 nullable, 0x04 binary
//
// .DBT memo header (dBASE III and IV):
//   0      4    next free block
//   20     2    dBASE IV: block size (0 = 512)
// dBASE III blocks are 512 bytes; the text runs to a 0x1A byte. A dBASE IV
// block starts with FF FF 08 00 and a 4-byte length counting those 8 bytes.
//
// .FPT memo header (FoxPro): 0 next free block (4, big-endian), 6 block size
// (2, big-endian). Each memo starts a block with its type (4: 0 picture,
// 1 text, 2 object) and its length (4), both big-endian.
#ifndef ORVANE_READER_LAYOUT_H_
#define ORVANE_READER_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvane::reader {

// Table header.
constexpr size_t kVersionOffset = 0;
constexpr size_t kYearOffset = 1;
constexpr size_t kMonthOffset = 2;
constexpr size_t kDayOffset = 3;
constexpr size_t kRecordCountOffset = 4;
constexpr size_t kHeaderLengthOffset = 8;
constexpr size_t kRecordLengthOffset = 10;
constexpr size_t kLanguageDriverOffset = 29;
constexpr size_t kFixedHeaderSize = 32;

// dBASE II header and descriptor.
constexpr size_t kDb2RecordCountOffset = 1;
constexpr size_t kDb2MonthOffset = 3;
constexpr size_t kDb2DayOffset = 4;
constexpr size_t kDb2YearOffset = 5;
constexpr size_t kDb2RecordLengthOffset = 6;
constexpr size_t kDb2FixedHeaderSize = 8;
constexpr size_t kDb2HeaderLength = 521;
constexpr size_t kDb2DescriptorSize = 16;
constexpr size_t kDb2LengthOffset = 12;
constexpr size_t kDb2DecimalsOffset = 15;
static_assert(kDb2DecimalsOffset + 1 == kDb2DescriptorSize);

// Field descriptor.
constexpr size_t kDescriptorSize = 32;
constexpr size_t kNameSize = 11;
constexpr size_t kTypeOffset = 11;
constexpr size_t kLengthOffset = 16;
constexpr size_t kDecimalsOffset = 17;
constexpr size_t kFlagsOffset = 18;
constexpr uint8_t kFlagSystem = 0x01;
constexpr uint8_t kFlagNullable = 0x02;
constexpr uint8_t kTerminator = 0x0D;
constexpr uint8_t kTerminatorConverted = 0x0A;
constexpr size_t kBacklinkSize = 263;  // Visual FoxPro, after the terminator
static_assert(kFlagsOffset < kDescriptorSize);

// Memo files.
constexpr size_t kMemoHeaderSize = 512;
constexpr size_t kDbt3BlockSize = 512;
constexpr size_t kDbt4BlockSizeOffset = 20;
constexpr size_t kDbt4BlockHeaderSize = 8;
constexpr uint8_t kDbt4Signature[] = {0xFF, 0xFF, 0x08, 0x00};
constexpr size_t kDbt4LengthOffset = 4;
constexpr uint8_t kDbt3End = 0x1A;
constexpr size_t kFptBlockSizeOffset = 6;
constexpr size_t kFptBlockHeaderSize = 8;
constexpr size_t kFptLengthOffset = 4;
static_assert(kDbt4BlockSizeOffset + 2 <= kMemoHeaderSize);
static_assert(sizeof kDbt4Signature == kDbt4LengthOffset);

// The byte loads. `p` points at bytes the caller has checked are there.
inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadLe64(const uint8_t* p) {
  return static_cast<uint64_t>(LoadLe32(p)) | (static_cast<uint64_t>(LoadLe32(p + 4)) << 32);
}
inline uint16_t LoadBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t LoadBe32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline double LoadLeDouble(const uint8_t* p) {
  const uint64_t bits = LoadLe64(p);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace orvane::reader

#endif  // ORVANE_READER_LAYOUT_H_
