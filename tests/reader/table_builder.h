// Hand-made tables and memo files for the reader's tests: a header of
// any version byte with any descriptors, records as raw bytes, and the three
// memo layouts, so a test can make exactly the file, sound or damaged, that
// shows a fault.
#ifndef ORVANE_TESTS_READER_TABLE_BUILDER_H_
#define ORVANE_TESTS_READER_TABLE_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"

namespace orvane::testing {

struct FieldSpecRaw {
  std::string name;
  char type;
  uint8_t length;
  uint8_t decimals = 0;
  uint8_t flags = 0;  // Visual FoxPro field flags
};

struct TableSpec {
  uint8_t version = 0x30;
  std::vector<FieldSpecRaw> fields;
  std::vector<std::string> records;  // each the whole record, deletion flag first
  uint8_t language_driver = 0;
  uint8_t terminator = 0x0D;
  size_t back_link = 0;      // bytes after the terminator, inside the header (263 for VFP)
  uint8_t year = 126, month = 12, day = 12;
};

// The table's bytes: header length and record length worked out from the
// fields, the count from the records, an end byte 0x1A after them.
Bytes BuildTable(const TableSpec& shape);
// The record length BuildTable gives `shape`.
uint16_t RecordLength(const TableSpec& shape);

// Memo files holding `memos` in order, each from a fresh block; `blocks`
// receives each memo's first block number.
Bytes BuildFpt(const std::vector<std::string>& memos, uint16_t block_size,
               std::vector<uint32_t>& blocks);
Bytes BuildDbt3(const std::vector<std::string>& memos, std::vector<uint32_t>& blocks);
Bytes BuildDbt4(const std::vector<std::string>& memos, uint16_t block_size,
                std::vector<uint32_t>& blocks);

// Little-endian and ten-digit memo pointers, and the numbers of other types.
std::string Le32(uint32_t value);
std::string Le64(uint64_t value);
std::string Digits10(uint32_t block);

}  // namespace orvane::testing

#endif  // ORVANE_TESTS_READER_TABLE_BUILDER_H_
