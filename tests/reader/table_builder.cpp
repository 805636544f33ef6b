// The builders of hand-made tables and memo files.
#include "tests/reader/table_builder.h"

#include <cstdio>
#include <cstring>

namespace orvane::testing {
namespace {

// Each memo file built here starts with this many zero bytes of header, and block numbers count
// from the start of the file. With a block size of 64 the first memo therefore lands in block 8
// (512 / 64), and with 512 in block 1.
constexpr size_t kMemoHeader = 512;

// Writes the most significant byte first, e.g. 0x00000040 as 00 00 00 40, as the FPT header and
// block headers take it. It writes in place, so `bytes` must already hold at + 4 bytes.
void PutBe32(Bytes& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void Append(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

// Appends zeros until the size is a whole number of blocks; a size already on a block boundary
// gains nothing.
void PadTo(Bytes& bytes, size_t block_size) {
  while (bytes.size() % block_size != 0) bytes.push_back(0);
}

}  // namespace

// One byte for the deletion flag plus each descriptor's one-byte length. A field wider than 255 is
// counted by its low byte alone, and a sum past 65535 is cut by the cast.
uint16_t RecordLength(const TableSpec& shape) {
  size_t length = 1;
  for (const FieldSpecRaw& f : shape.fields) length += f.length;
  return static_cast<uint16_t>(length);
}

// The header is 32 fixed bytes, 32 per descriptor, one terminator byte and `back_link` bytes; four
// fields with back_link 263 give 32 + 128 + 1 + 263 = 424. Records are appended as given and are
// not checked against RecordLength, so a test can make them disagree.
Bytes BuildTable(const TableSpec& shape) {
  const size_t header_length = 32 + 32 * shape.fields.size() + 1 + shape.back_link;
  Bytes bytes(header_length, 0);
  bytes[0] = shape.version;
  bytes[1] = shape.year;
  bytes[2] = shape.month;
  bytes[3] = shape.day;
  PutU32(bytes, 4, static_cast<uint32_t>(shape.records.size()));
  PutU16(bytes, 8, static_cast<uint16_t>(header_length));
  PutU16(bytes, 10, RecordLength(shape));
  bytes[29] = shape.language_driver;
  size_t at = 32;
  // Byte 0 of a record is the deletion flag, so the first field starts at 1. NAME (6) then puts
  // AMOUNT at 7, which is what the reader test expects.
  uint32_t offset = 1;
  for (const FieldSpecRaw& f : shape.fields) {
    // Names longer than 11 bytes are cut; shorter ones keep the zeros the header was made with.
    std::memcpy(&bytes[at], f.name.data(), std::min<size_t>(f.name.size(), 11));
    bytes[at + 11] = static_cast<uint8_t>(f.type);
    PutU32(bytes, at + 12, offset);
    bytes[at + 16] = f.length;
    bytes[at + 17] = f.decimals;
    bytes[at + 18] = f.flags;
    offset += f.length;
    at += 32;
  }
  // Written even when it is 0, so a test that wants no terminator erases this byte and lowers the
  // header length itself.
  bytes[at] = shape.terminator;
  for (const std::string& record : shape.records) Append(bytes, record);
  bytes.push_back(0x1A);
  return bytes;
}

// The block size goes big-endian into bytes 6–7. Each memo gets an 8-byte block header: type 1,
// then its length, both big-endian. With block size 64, "hello" sits at block 8 and takes 13 bytes
// padded to 64, so the next free block written at offset 0 is 9.
Bytes BuildFpt(const std::vector<std::string>& memos, uint16_t block_size,
               std::vector<uint32_t>& blocks) {
  Bytes bytes(kMemoHeader, 0);
  bytes[6] = static_cast<uint8_t>(block_size >> 8);
  bytes[7] = static_cast<uint8_t>(block_size);
  blocks.clear();
  for (const std::string& memo : memos) {
    PadTo(bytes, block_size);
    blocks.push_back(static_cast<uint32_t>(bytes.size() / block_size));
    const size_t at = bytes.size();
    bytes.resize(at + 8, 0);
    PutBe32(bytes, at, 1);
    PutBe32(bytes, at + 4, static_cast<uint32_t>(memo.size()));
    Append(bytes, memo);
  }
  PadTo(bytes, block_size);
  PutBe32(bytes, 0, static_cast<uint32_t>(bytes.size() / block_size));
  return bytes;
}

// Blocks are always 512 bytes and a memo carries no length: two 0x1A bytes end it. "short" lands
// at block 1 and pushes the next memo to block 2.
Bytes BuildDbt3(const std::vector<std::string>& memos, std::vector<uint32_t>& blocks) {
  Bytes bytes(kMemoHeader, 0);
  blocks.clear();
  for (const std::string& memo : memos) {
    blocks.push_back(static_cast<uint32_t>(bytes.size() / 512));
    Append(bytes, memo + "\x1A\x1A");
    PadTo(bytes, 512);
  }
  PutU32(bytes, 0, static_cast<uint32_t>(bytes.size() / 512));
  return bytes;
}

// The block size goes into bytes 20–21. Each block opens with FF FF 08 00 and a little-endian
// length that counts its own 8-byte header, so "text" is stored with length 12.
Bytes BuildDbt4(const std::vector<std::string>& memos, uint16_t block_size,
                std::vector<uint32_t>& blocks) {
  Bytes bytes(kMemoHeader, 0);
  PutU16(bytes, 20, block_size);
  blocks.clear();
  for (const std::string& memo : memos) {
    PadTo(bytes, block_size);
    blocks.push_back(static_cast<uint32_t>(bytes.size() / block_size));
    Append(bytes, std::string("\xFF\xFF\x08\x00", 4) + Le32(static_cast<uint32_t>(memo.size() + 8)));
    Append(bytes, memo);
  }
  PadTo(bytes, block_size);
  PutU32(bytes, 0, static_cast<uint32_t>(bytes.size() / block_size));
  return bytes;
}

// Lowest byte first, e.g. 1 becomes 01 00 00 00.
std::string Le32(uint32_t value) {
  std::string out(4, '\0');
  for (size_t i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (8 * i));
  return out;
}

std::string Le64(uint64_t value) {
  std::string out(8, '\0');
  for (size_t i = 0; i < 8; ++i) out[i] = static_cast<char>(value >> (8 * i));
  return out;
}

// Right-aligned in ten characters with leading spaces, e.g. 17 becomes eight spaces then "17".
// Every uint32_t fits, since its largest value has ten digits.
std::string Digits10(uint32_t block) {
  char text[16];
  std::snprintf(text, sizeof text, "%10u", block);
  return text;
}

}  // namespace orvane::testing
