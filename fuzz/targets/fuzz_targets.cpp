// The fuzz targets' bodies, shared by libFuzzer and the regression replay.
#include "fuzz/targets/fuzz_targets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/pool.h"
#include "orvane.h"
#include "orvane_inspect.h"

namespace orvane::fuzz {
namespace {

namespace fs = std::filesystem;

// Records and fields tried per table: enough to reach both block-buffer paths.
constexpr double kRecordsTried[] = {1, 2, 3, 7, 4294967295.0};

// trunc replaces whatever the previous input left in the file.
void WriteBytes(const char* name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void DriveTable(int16_t mode) {
  int16_t handle = 0, status = 0, type = 0;
  OpenDBF(handle, status, "F.DBF", type, mode);
  if (status != kOk) return;
  int16_t memo = 0, fields = 0, length = 0;
  double count = 0;
  std::string date;
  StatusDBF(handle, status, type, memo, count, fields, length, date);
  // Runs to fields + 1, so one field beyond the last is also asked for.
  for (int16_t n = 1; n <= fields + 1; ++n) {
    int16_t number = n, field_length = 0, decimals = 0;
    std::string name, field_type;
    ReturnSTR(handle, status, number, name, field_type, field_length, decimals);
  }
  std::string record;
  // The last entry lies beyond any record a table can count, so the out-of-range path is exercised
  // as well.
  for (double r : kRecordsTried) {
    GetREC(handle, status, r, record);
    if (status != kOk) continue;
    for (int16_t n = 1; n <= 3; ++n) {
      int16_t number = n;
      std::string name, data;
      GetFLD(handle, status, number, name, data, record);
    }
    // Copied because PutREC may write the record number back.
    double again = r;
    PutREC(handle, status, again, record);
  }
  double append = 0;
  // Appends a blank record of the table's length, at least one byte when the length is not
  // positive.
  PutREC(handle, status, append, std::string(static_cast<size_t>(length > 0 ? length : 1), ' '));
  // kCloseForce frees the handle even if the header rewrite fails, so no handle outlives the
  // input.
  CloseDBF(handle, status, kCloseForce);
}

void DriveIndex(int16_t mode) {
  int16_t handle = 0, status = 0, format = 0, unique = 0, key_length = 0, numeric = 0;
  std::string expression;
  OpenNDX(handle, status, "F.NDX", format, unique, expression, key_length, numeric, mode);
  if (status != kOk) return;
  std::string key;
  double record = 0;
  for (int16_t search : {kKeyFirst, kKeyNext, kKeyNext, kKeyLast, kKeyPrevious, kKeyPrevious}) {
    GetKEY(handle, status, key, record, search);
  }
  // Numeric indexes get a number text; the others get key_length letters. The first letter alone
  // is used as a prefix for kKeyFind, and the whole probe for kKeyGreater.
  const std::string probe = numeric != 0 ? "12.5" : std::string(static_cast<size_t>(key_length > 0 ? key_length : 1), 'M');
  std::string found = probe.substr(0, 1);
  GetKEY(handle, status, found, record, kKeyFind);
  found = probe;
  GetKEY(handle, status, found, record, kKeyGreater);
  // Added with record 99 and then deleted by the same key and record.
  AddKEY(handle, status, probe, 99.0);
  GetKEY(handle, status, key, record, kKeyFirst);
  DeleteKEY(handle, status, probe, 99.0);
  // Record number 0 deletes the first entry carrying the key found by the last kKeyFirst.
  DeleteKEY(handle, status, key, 0.0);
  CloseNDX(handle, status);
}

// The small table that expressions are compiled over, made once per run.
int16_t ExpressionTable() {
  int16_t handle = 0, status = 0, type = kLayoutDbase3;
  // Created afresh with kModeCreateReplace. Returns 0 on failure, so compiling then runs as if
  // with no table.
  OpenDBF(handle, status, "E.DBF", type, kModeCreateReplace);
  if (status != kOk) return 0;
  struct Field {
    const char* name;
    const char* type;
    int16_t length;
    int16_t decimals;
  } fields[] = {{"NAME", "C", 10, 0}, {"AGE", "N", 3, 0}, {"PAID", "L", 1, 0},
                {"BORN", "D", 8, 0},  {"BAL", "N", 8, 2}};
  for (const Field& f : fields) {
    int16_t number = 0;
    DefineSTR(handle, status, number, f.name, f.type, f.length, f.decimals);
  }
  CommitSTR(handle, status);
  return handle;
}

// A leading blank byte, then the five fields in definition order: NAME "SMITH     " (10), AGE "
// 42" (3), PAID "T" (1), BORN "19880305" (8), BAL "  123.45" (8). That makes 1 + 30 = 31 bytes.
const char kExpressionRecord[] = " SMITH      42T19880305  123.45";

}  // namespace

namespace {

// The process's private directory, removed when the process ends.
class FuzzDirectory {
 public:
  // The directory is named by process id, so parallel fuzz processes never share files.
  FuzzDirectory() : path_(fs::temp_directory_path() / ("orvane-fuzz-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~FuzzDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

void FreshEngine() {
  // A static is made on first use and removed by its destructor when the process ends.
  static const FuzzDirectory dir;
  // Relative names such as "F.DBF" then land in the private directory.
  fs::current_path(dir.path());
  core::DiscardPool();
}

void TableFile(const uint8_t* data, size_t size) {
  // Two passes, each with a fresh engine and a rewritten file, because the first pass's PutREC
  // calls change the file.
  for (int16_t mode : {kModeOpen, kModeBuffered}) {
    FreshEngine();
    WriteBytes("F.DBF", data, size);
    TableReport report;
    (void)CheckTable("F.DBF", report);
    DriveTable(mode);
  }
}

void IndexFile(const uint8_t* data, size_t size) {
  for (int16_t mode : {kModeOpen, kModeBuffered}) {
    FreshEngine();
    WriteBytes("F.NDX", data, size);
    IndexTree tree;
    (void)CheckIndexTree("F.NDX", tree);
    DriveIndex(mode);
  }
}

void Expression(const uint8_t* data, size_t size) {
  FreshEngine();
  const int16_t table = ExpressionTable();
  const std::string text(reinterpret_cast<const char*>(data), size);
  int16_t status = 0;
  std::string compiled, type, result;
  // Compiled once without a table and once over E.DBF. Evaluation runs only when compiling
  // succeeded, as record 7 against kExpressionRecord.
  for (int16_t handle : {int16_t{0}, table}) {
    CompEXP(handle, status, text, compiled, type);
    if (status == kOk) EvalEXP(status, compiled, 7.0, kExpressionRecord, result);
  }
}

void Eval(const uint8_t* data, size_t size) {
  // The first byte splits the input: that many bytes of record string (at
  // most what there is), the rest the compiled expression.
  if (size == 0) return;
  // For example, {3, 'a', 'b', 'c', 'X', 'Y'} gives record "abc" and compiled "XY". A first byte
  // of 200 with six bytes in all takes the five remaining bytes as the record and leaves the
  // compiled text empty.
  const size_t record_size = std::min<size_t>(data[0], size - 1);
  const std::string record(reinterpret_cast<const char*>(data + 1), record_size);
  const std::string compiled(reinterpret_cast<const char*>(data + 1 + record_size),
                             size - 1 - record_size);
  int16_t status = 0;
  std::string result;
  EvalEXP(status, compiled, 3.0, record, result);
}

}  // namespace orvane::fuzz
