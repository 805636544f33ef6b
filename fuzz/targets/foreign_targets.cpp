// The foreign reader's fuzz targets: arbitrary bytes as a foreign table (with
// sound memo files beside it), and as a memo file read through tables of each
// memo-bearing kind whose pointers name many of its blocks.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/targets/fuzz_targets.h"
#include "orvane_reader.h"

namespace orvane::fuzz {
namespace {

// Records read per table: enough to reach past the first read run.
constexpr uint32_t kRecordsRead = 400;
// Memo blocks the memo target's tables point at.
constexpr uint32_t kBlocks[] = {1, 2, 3, 4, 7, 8, 9, 10, 12, 16, 17, 24, 33, 64, 1000, 0xFFFFFFFF};

void WriteFileBytes(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Opens `name` and decodes every field of the first records and the last one.
void DriveForeign(const char* name) {
  TableReader table;
  if (table.Open(name) != kOk) return;
  Record record;
  FieldValue value;
  const uint32_t count = table.record_count();
  for (uint32_t n = 1; n <= count && n <= kRecordsRead; ++n) {
    if (!table.ReadInto(n, record).ok()) return;
    for (const Field& field : table.fields()) (void)record.Value(field.number, value);
  }
  if (count > 0 && table.ReadInto(count, record).ok()) {
    for (const Field& field : table.fields()) (void)record.Value(field.number, value);
  }
}

void PutLe(std::string& bytes, size_t at, uint32_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A table of `version` with one memo field whose pointers are kBlocks.
std::string MemoTable(uint8_t version, uint8_t pointer_length) {
  constexpr size_t kHeader = 32 + 32 + 1;
  std::string bytes(kHeader, '\0');
  bytes[0] = static_cast<char>(version);
  PutLe(bytes, 4, std::size(kBlocks), 4);
  PutLe(bytes, 8, kHeader, 2);
  PutLe(bytes, 10, 1u + pointer_length, 2);
  bytes.replace(32, 5, "NOTES");
  bytes[32 + 11] = 'M';
  bytes[32 + 16] = static_cast<char>(pointer_length);
  bytes[64] = 0x0D;
  for (uint32_t block : kBlocks) {
    std::string pointer(pointer_length, ' ');
    if (pointer_length == 4) {
      PutLe(pointer, 0, block, 4);
    } else {
      const std::string digits = std::to_string(block);
      pointer.replace(pointer.size() - digits.size(), digits.size(), digits);
    }
    bytes += " " + pointer;
  }
  return bytes;
}

// A sound FoxPro memo file and dBASE III memo file, one memo each at block 8 / 1.
std::string SoundFpt() {
  std::string bytes(512, '\0');
  bytes[7] = 64;
  bytes += std::string("\0\0\0\1\0\0\0\5hello", 13);
  return bytes;
}
std::string SoundDbt() { return std::string(512, '\0') + "hello\x1A\x1A"; }

}  // namespace

void TableReaderFile(const uint8_t* data, size_t size) {
  FreshEngine();
  WriteFileBytes("F.DBF", std::string(reinterpret_cast<const char*>(data), size));
  WriteFileBytes("F.FPT", SoundFpt());
  WriteFileBytes("F.DBT", SoundDbt());
  DriveForeign("F.DBF");
}

void MemoStateFile(const uint8_t* data, size_t size) {
  FreshEngine();
  const std::string memo(reinterpret_cast<const char*>(data), size);
  struct Kind {
    const char* table;
    const char* memo;
    uint8_t version;
    uint8_t pointer_length;
  };
  static constexpr Kind kKinds[] = {{"V.DBF", "V.FPT", 0x30, 4},
                                    {"P.DBF", "P.FPT", 0xF5, 10},
                                    {"T.DBF", "T.DBT", 0x83, 10},
                                    {"F.DBF", "F.DBT", 0x8B, 10}};
  for (const Kind& kind : kKinds) {
    WriteFileBytes(kind.table, MemoTable(kind.version, kind.pointer_length));
    WriteFileBytes(kind.memo, memo);
    DriveForeign(kind.table);
  }
}

}  // namespace orvane::fuzz
