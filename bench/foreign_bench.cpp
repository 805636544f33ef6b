// Reading a foreign table: a 200,000-record Visual FoxPro table with a memo
// field (.FPT), listed as CSV by `orvane cat --format csv`, side by side with
// csvkit's in2csv on the same file in the same run; and the reader alone,
// decoding every field of every record in this process. Prints one line per
// phase, the peer's on a line of its own:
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

using bench::FieldDef;
using bench::PutLe;
constexpr FieldDef kFields[] = {{"NAME", 'C', 20, 0},  {"AMOUNT", 'N', 10, 2}, {"OK", 'L', 1, 0},
                                {"BORN", 'D', 8, 0},   {"STAMP", 'T', 8, 0},   {"PRICE", 'Y', 8, 4},
                                {"COUNT", 'I', 4, 0},  {"NOTES", 'M', 4, 0}};
constexpr size_t kBackLink = 263;

void PutBe(std::string& bytes, size_t at, uint32_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
}

// Writes BENCH.DBF and BENCH.FPT: each record's memo a short sentence of its own.
void WriteTable() {
  size_t record_length = 0;
  const std::string header =
      bench::TableHeader(0x30, kRecords, kFields, 0x02, 0x03, kBackLink, record_length);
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

void PrintChild(const std::string& name, const std::vector<std::string>& argv) {
  const double ns = bench::ChildCpuNanoseconds(argv, true);
  if (ns < 0) {
    std::printf("%s failed\n", name.c_str());
    return;
  }
  std::printf("%s %u %.1f\n", name.c_str(), kRecords, ns / kRecords);
}

uint64_t ReadEveryField() {
  orvane::TableReader table;
  if (table.Open("BENCH.DBF") != orvane::kOk) return 0;
  uint64_t bytes = 0;
  orvane::FieldValue value;
  for (const orvane::Record& record : table.Records()) {
    for (const orvane::Field& field : table.fields()) {
      if (record.Value(field.number, value) == orvane::kOk) bytes += value.text.size();
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadPhaseFilter(argc, argv);
  bench::WorkDirectory dir("foreign-bench");
  WriteTable();
  if (bench::PhaseSelected("foreign-read")) {
    bench::TimePhase("foreign-read", kRecords, ReadEveryField);
  }
  if (bench::PhaseSelected("cat-csv")) {
    PrintChild("orvane-cat-csv", {ORVANE_TOOL_PATH, "cat", "--format", "csv", "BENCH.DBF"});
    PrintChild("in2csv", {"in2csv", "BENCH.DBF"});
  }
  return 0;
}
