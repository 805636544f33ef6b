// `orvane index` and `orvane check` as a user runs them: the built program
// in a child process, its CPU time (user + system) per record, beside
// SQLite's CREATE INDEX and PRAGMA integrity_check on the same keys measured
// in the same run. The table: 500,000 records of 77 bytes (seven character
// fields) whose 12-character last names are the key. Lines, each peer's on
// a line of its own:
//   tool-index N ns_per_record          orvane index on LNAME
//   tool-index-sqlite N ns_per_record   SQLite CREATE INDEX on the same keys
//   tool-check N ns_per_record          orvane check of the table and index
//   tool-check-sqlite N ns_per_record   SQLite PRAGMA integrity_check
//   tool_index_bench [PHASE]
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr uint32_t kRecords = 500000;
constexpr int kNameLength = 12;

// The fields of the address table: name and length; the record adds a deletion flag.
struct FieldShape {
  const char* name;
  uint8_t length;
};
constexpr FieldShape kFields[] = {{"FNAME", 10}, {"LNAME", kNameLength}, {"ADDR", 20},
                                  {"CITY", 15},  {"STATE", 2},           {"ZIP", 9},
                                  {"PHONE", 8}};
constexpr int kRecordLength = 77;

void Put16(std::string& out, size_t at, uint32_t v) {
  out[at] = static_cast<char>(v & 0xFF), out[at + 1] = static_cast<char>(v >> 8);
}

// Last names of 4 to 12 letters, blank-padded; many repeat, as names do.
std::vector<std::string> LastNames() {
  std::mt19937 random(12);
  std::vector<std::string> names(kRecords);
  for (std::string& name : names) {
    const int length = 4 + static_cast<int>(random() % 9);
    for (int i = 0; i < length; ++i) name.push_back(static_cast<char>('A' + random() % 26));
    name.resize(kNameLength, ' ');
  }
  return names;
}

// The table, written as a dBASE III file.
void WriteTable(const std::vector<std::string>& names) {
  const size_t fields = std::size(kFields);
  std::string header(32 + 32 * fields + 1, '\0');
  header[0] = 3, header[1] = 126, header[2] = 12, header[3] = 12;
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>(kRecords >> (8 * i));
  Put16(header, 8, static_cast<uint32_t>(header.size()));
  Put16(header, 10, kRecordLength);
  for (size_t f = 0; f < fields; ++f) {
    std::memcpy(&header[32 + 32 * f], kFields[f].name, std::strlen(kFields[f].name));
    header[32 + 32 * f + 11] = 'C';
    header[32 + 32 * f + 16] = static_cast<char>(kFields[f].length);
  }
  header.back() = '\r';
  std::ofstream out("ADDR.DBF", std::ios::binary);
  out << header;
  for (uint32_t n = 0; n < kRecords; ++n) {
    std::string record = " ";
    for (const FieldShape& f : kFields) {
      record += std::strcmp(f.name, "LNAME") == 0 ? names[n] : std::string(f.length, 'x');
    }
    out << record;
  }
  out << '\x1a';
}

// Runs the tool with `args` in a child; gives its CPU time in nanoseconds.
double RunTool(const std::vector<std::string>& args) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    // The tool's report is not the benchmark's output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::_Exit(126);
    std::vector<char*> argv{const_cast<char*>(ORVANE_TOOL_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(ORVANE_TOOL_PATH, argv.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "orvane %s failed (%d)\n", args[0].c_str(), status);
    std::exit(1);
  }
  auto ns = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_usec) * 1e3;
  };
  return ns(usage.ru_utime) + ns(usage.ru_stime);
}

void Print(const std::string& name, double ns) {
  std::printf("%s %u %.1f\n", name.c_str(), kRecords, ns / kRecords);
  std::fflush(stdout);
}

void Check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

// SQLite: the same keys in a table, then the two phases.
void SqlitePhases(const std::vector<std::string>& names) {
  sqlite3* db = nullptr;
  Check(db, sqlite3_open("peer.db", &db), "open");
  Check(db, sqlite3_exec(db, "CREATE TABLE t(lname TEXT); BEGIN", nullptr, nullptr, nullptr),
        "create");
  sqlite3_stmt* insert = nullptr;
  Check(db, sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?)", -1, &insert, nullptr), "prepare");
  for (const std::string& name : names) {
    sqlite3_bind_text(insert, 1, name.data(), kNameLength, SQLITE_STATIC);
    Check(db, sqlite3_step(insert), "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
  if (orvane::bench::PhaseSelected("tool-index-sqlite")) {
    const double start = orvane::bench::CpuNanoseconds();
    Check(db, sqlite3_exec(db, "CREATE INDEX tl ON t(lname)", nullptr, nullptr, nullptr), "index");
    Print("tool-index-sqlite", orvane::bench::CpuNanoseconds() - start);
  }
  if (orvane::bench::PhaseSelected("tool-check-sqlite")) {
    const double start = orvane::bench::CpuNanoseconds();
    Check(db, sqlite3_exec(db, "PRAGMA integrity_check", nullptr, nullptr, nullptr), "check");
    Print("tool-check-sqlite", orvane::bench::CpuNanoseconds() - start);
  }
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  orvane::bench::ReadPhaseFilter(argc, argv);
  orvane::bench::WorkDirectory work("tool-index");
  const std::vector<std::string> names = LastNames();
  WriteTable(names);
  if (orvane::bench::PhaseSelected("tool-index")) {
    Print("tool-index", RunTool({"index", "ADDR.DBF", "LNAME.NDX", "--key", "LNAME"}));
  }
  orvane::bench::InChild([&] { SqlitePhases(names); });
  if (orvane::bench::PhaseSelected("tool-check")) {
    if (!orvane::bench::PhaseSelected("tool-index")) {
      (void)RunTool({"index", "ADDR.DBF", "LNAME.NDX", "--key", "LNAME"});
    }
    Print("tool-check", RunTool({"check", "ADDR.DBF", "LNAME.NDX"}));
  }
  return 0;
}
