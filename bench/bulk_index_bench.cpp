// BuildIndexFile beside SQLite's CREATE INDEX on the same keys, in CPU time
// per key, each in a child process of its own: 500,000 12-character last
// names (many repeat, as names do) and 1,000,000 8-character ones, the size
// that needs full nodes to fit the layout's 65,535 blocks. Our figure is the
// whole build from keys in memory: sorting, writing the file and making it
// durable; SQLite's is the statement alone, its table already filled.
//   index-bulk-500k N ns_per_key          BuildIndexFile, 500,000 keys
//   index-bulk-500k-sqlite N ns_per_key   CREATE INDEX on the same keys
//   index-bulk-1m N ns_per_key            the same with 1,000,000 keys
//   index-bulk-1m-sqlite N ns_per_key
//   bulk_index_bench [PHASE]
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "orvane_build.h"

namespace {

// Names of 4 to `length` letters, blank-padded to `length`.
std::vector<std::string> Names(uint32_t count, int length) {
  std::mt19937 random(12);
  std::vector<std::string> names(count);
  for (std::string& name : names) {
    const int letters = 4 + static_cast<int>(random() % static_cast<uint32_t>(length - 3));
    for (int i = 0; i < letters; ++i) name.push_back(static_cast<char>('A' + random() % 26));
    name.resize(static_cast<size_t>(length), ' ');
  }
  return names;
}

void Print(const std::string& phase, uint32_t count, double ns) {
  std::printf("%s %u %.1f\n", phase.c_str(), count, ns / count);
  std::fflush(stdout);
}

void Build(const std::string& phase, const std::vector<std::string>& names, int length) {
  std::vector<orvane::IndexKey> keys(names.size());
  for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = {names[i], i + 1};
  const orvane::IndexDefinition definition{orvane::kLayoutDbase3, "NAME",
                                           static_cast<int16_t>(length), false, false};
  std::remove("BULK.NDX");
  orvane::IndexBuilt built;
  const double start = orvane::bench::CpuNanoseconds();
  const orvane::Status s = orvane::BuildIndexFile("BULK.NDX", definition, keys, built);
  const double ns = orvane::bench::CpuNanoseconds() - start;
  if (s != orvane::kOk || built.keys != keys.size()) {
    std::fprintf(stderr, "%s: BuildIndexFile gave %d\n", phase.c_str(), s);
    std::exit(1);
  }
  Print(phase, static_cast<uint32_t>(keys.size()), ns);
}

void Check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

void Sqlite(const std::string& phase, const std::vector<std::string>& names) {
  std::remove("peer.db");
  sqlite3* db = nullptr;
  Check(db, sqlite3_open("peer.db", &db), "open");
  Check(db, sqlite3_exec(db, "CREATE TABLE t(name TEXT); BEGIN", nullptr, nullptr, nullptr),
        "create");
  sqlite3_stmt* insert = nullptr;
  Check(db, sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?)", -1, &insert, nullptr), "prepare");
  for (const std::string& name : names) {
    sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    Check(db, sqlite3_step(insert), "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
  const double start = orvane::bench::CpuNanoseconds();
  Check(db, sqlite3_exec(db, "CREATE INDEX tn ON t(name)", nullptr, nullptr, nullptr), "index");
  Print(phase, static_cast<uint32_t>(names.size()), orvane::bench::CpuNanoseconds() - start);
  sqlite3_close(db);
}

// Both builders on `count` names of `length` characters.
void Compare(const std::string& phase, uint32_t count, int length) {
  const std::vector<std::string> names = Names(count, length);
  if (orvane::bench::PhaseSelected(phase)) {
    orvane::bench::InChild([&] { Build(phase, names, length); });
  }
  if (orvane::bench::PhaseSelected(phase + "-sqlite")) {
    orvane::bench::InChild([&] { Sqlite(phase + "-sqlite", names); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  orvane::bench::ReadPhaseFilter(argc, argv);
  orvane::bench::WorkDirectory work("bulk-index");
  Compare("index-bulk-500k", 500000, 12);
  Compare("index-bulk-1m", 1000000, 8);
  return 0;
}
