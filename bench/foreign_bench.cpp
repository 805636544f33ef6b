// Reading tables of every kind through the one read path. A 200,000-record
// Visual FoxPro table with a memo field (.FPT), listed as CSV by `orvane cat
// --format csv`, side by side with csvkit's in2csv on the same file in the
// same run; the reader alone, decoding every field of every record in this
// process; and a 200,000-record dBASE III table, every field of every record
// decoded through the reader and through the C++ layer's Table (the calls'
// own path, the fastest there was for the tables they write). Prints one line
// per phase, the peer's on a line of its own:
//   phase N ns_per_record
// The two programs run as child processes with their output thrown away;
// their figures are the children's CPU time (user + system), so that other
// work on a shared machine does not count.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "orvane_reader.h"

namespace {

namespace bench = orvane::bench;

constexpr uint32_t kRecords = 200000;
constexpr uint16_t kBlockSize = 64;
constexpr uint32_t kFirstMemoBlock = 512 / kBlockSize;

struct FieldDef {
  const char* name;
  char type;
  uint8_t length;
  uint8_t decimals;
};
constexpr FieldDef kFields[] = {{"NAME", 'C', 20, 0},  {"AMOUNT", 'N', 10, 2}, {"OK", 'L', 1, 0},
                                {"BORN", 'D', 8, 0},   {"STAMP", 'T', 8, 0},   {"PRICE", 'Y', 8, 4},
                                {"COUNT", 'I', 4, 0},  {"NOTES", 'M', 4, 0}};
constexpr size_t kBackLink = 263;

void PutLe(std::string& bytes, size_t at, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}
void PutBe(std::string& bytes, size_t at, uint32_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
}

// A header of `version` for `fields` and kRecords records, with `back_link`
// bytes after the terminator; `record_length` receives the record's length.
template <size_t N>
std::string Header(uint8_t version, const FieldDef (&fields)[N], size_t back_link,
                   uint8_t language_driver, size_t& record_length) {
  record_length = 1;
  for (const FieldDef& f : fields) record_length += f.length;
  const size_t header_length = 32 + 32 * N + 1 + back_link;
  std::string header(header_length, '\0');
  header[0] = static_cast<char>(version);
  header[1] = 26;
  header[2] = 12;
  header[3] = 12;
  PutLe(header, 4, kRecords, 4);
  PutLe(header, 8, header_length, 2);
  PutLe(header, 10, record_length, 2);
  header[29] = static_cast<char>(language_driver);
  size_t at = 32, offset = 1;
  for (const FieldDef& f : fields) {
    header.replace(at, std::string(f.name).size(), f.name);
    header[at + 11] = f.type;
    PutLe(header, at + 12, offset, 4);
    header[at + 16] = static_cast<char>(f.length);
    header[at + 17] = static_cast<char>(f.decimals);
    offset += f.length;
    at += 32;
  }
  header[at] = 0x0D;
  return header;
}

// Writes BENCH.DBF and BENCH.FPT: each record's memo a short sentence of its own.
void WriteTable() {
  size_t record_length = 0;
  std::string header = Header(0x30, kFields, kBackLink, 0x03, record_length);
  header[28] = 0x02;  // a memo file goes with the table
  std::string memo(512, '\0');
  PutBe(memo, 6, kBlockSize, 2);
  std::ofstream table("BENCH.DBF", std::ios::binary);
  table << header;
  std::string record;
  for (uint32_t n = 1; n <= kRecords; ++n) {
    const std::string text = "Memo of record " + std::to_string(n) + ", with a comma.";
    const uint32_t block = static_cast<uint32_t>(memo.size() / kBlockSize);
    std::string piece(8, '\0');
    PutBe(piece, 0, 1, 4);
    PutBe(piece, 4, static_cast<uint32_t>(text.size()), 4);
    memo += piece + text;
    memo.resize((memo.size() + kBlockSize - 1) / kBlockSize * kBlockSize, '\0');
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, " %-20s%10.2f%c%04u%02u%02u", ("NAME" + std::to_string(n % 9973)).c_str(),
                  (n % 100000) / 7.0, "TF?"[n % 3], 1900 + n % 120, 1 + n % 12, 1 + n % 28);
    record.assign(fixed);
    record.resize(record_length, '\0');
    size_t field_at = 1 + 20 + 10 + 1 + 8;
    PutLe(record, field_at, 2451545 + n % 9000, 4);
    PutLe(record, field_at + 4, (n * 1000u) % 86400000u, 4);
    PutLe(record, field_at + 8, static_cast<uint64_t>(n) * 12345u, 8);
    PutLe(record, field_at + 16, n, 4);
    PutLe(record, field_at + 20, block, 4);
    table << record;
  }
  table << '\x1A';
  PutBe(memo, 0, static_cast<uint32_t>(memo.size() / kBlockSize), 4);
  std::ofstream("BENCH.FPT", std::ios::binary) << memo;
}

// Writes BENCH3.DBF, a dBASE III table the calls open too: text with a
// letter of CP1252 above 0x7F, numbers, logicals and dates.
void WriteDbase3Table() {
  constexpr FieldDef kFields3[] = {{"NAME", 'C', 20, 0}, {"AMOUNT", 'N', 10, 2},
                                   {"OK", 'L', 1, 0}, {"BORN", 'D', 8, 0}, {"TOWN", 'C', 24, 0}};
  size_t record_length = 0;
  const std::string header = Header(0x03, kFields3, 0, 0x57, record_length);
  std::ofstream table("BENCH3.DBF", std::ios::binary);
  table << header;
  char record[128];
  for (uint32_t n = 1; n <= kRecords; ++n) {
    std::snprintf(record, sizeof record, " %-20s%10.2f%c%04u%02u%02u%-24s",
                  ("NAME" + std::to_string(n % 9973)).c_str(), (n % 100000) / 7.0, "TF?"[n % 3],
                  1900 + n % 120, 1 + n % 12, 1 + n % 28, n % 5 == 0 ? "Qu\xE9" "bec" : "Montreal");
    table.write(record, static_cast<std::streamsize>(record_length));
  }
  table << '\x1A';
}

void PrintChild(const std::string& name, const std::vector<std::string>& argv) {
  const double ns = bench::ChildCpuNanoseconds(argv, true);
  if (ns < 0) {
    std::printf("%s failed\n", name.c_str());
    return;
  }
  std::printf("%s %u %.1f\n", name.c_str(), kRecords, ns / kRecords);
}

// Every field of every record of `table` (a TableReader or a Table) decoded.
template <typename Source>
uint64_t DecodeEveryField(Source& table) {
  uint64_t bytes = 0;
  orvane::FieldValue value;
  for (const orvane::Record& record : table.Records()) {
    for (const orvane::Field& field : table.fields()) {
      if (record.Value(field.number, value) == orvane::kOk) bytes += value.text.size();
    }
  }
  return bytes;
}

uint64_t ReaderReads(const char* path) {
  orvane::TableReader table;
  if (table.Open(path) != orvane::kOk) return 0;
  return DecodeEveryField(table);
}

uint64_t TableReads(const char* path) {
  orvane::Result<orvane::Table> table = orvane::Table::Open(path);
  if (!table.ok()) return 0;
  return DecodeEveryField(table.value());
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadPhaseFilter(argc, argv);
  bench::WorkDirectory dir("foreign-bench");
  WriteTable();
  WriteDbase3Table();
  if (bench::PhaseSelected("foreign-read")) {
    bench::TimePhase("foreign-read", kRecords, [] { return ReaderReads("BENCH.DBF"); });
  }
  if (bench::PhaseSelected("dbase3-read")) {
    bench::InChild([] { bench::TimePhase("reader-dbase3-read", kRecords,
                                         [] { return ReaderReads("BENCH3.DBF"); }); });
    bench::InChild([] { bench::TimePhase("table-dbase3-read", kRecords,
                                         [] { return TableReads("BENCH3.DBF"); }); });
  }
  if (bench::PhaseSelected("cat-csv")) {
    PrintChild("orvane-cat-csv", {ORVANE_TOOL_PATH, "cat", "--format", "csv", "BENCH.DBF"});
    PrintChild("in2csv", {"in2csv", "BENCH.DBF"});
  }
  return 0;
}
