// Indexes, side by side with SQLite on the same keys: N = 200,000 keys of
// 20 bytes (LNAME + FNAME of the demonstration's address data) with their
// record numbers, in a buffered dBASE III index. Prints one line per phase:
//   phase N ns_per_key
// Ours: add in random order, add in sorted order (into a second index),
// FIND of every full key, FIND of a four-letter prefix, a NEXT walk over
// every key, DELETE of every key. SQLite (one transaction, a table with an
// index on the key): insert, exact lookup, prefix lookup
// (key >= 'ABCD' AND key < 'ABCE' ORDER BY key LIMIT 1) and a scan in key
// order. Our phases run twice, each in a process of its own so that the
// engine's pool is made afresh: with the default pool (DBPOOL unset, 64 KB)
// and with the largest pool DBPOOL gives (DBPOOL=65535: as much as the
// host's heap allows, 512 KB); the second run's phases end in "-pool-max".
// Times are the process's CPU time, so other work on a shared machine does
// not count.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "orvane.h"

namespace {

namespace bench = orvane::bench;

constexpr uint32_t kKeys = 200000;
constexpr int16_t kKeyLength = 20;  // LNAME (12) + FNAME (8)
constexpr size_t kPrefixLength = 4;

struct Data {
  std::vector<std::string> keys;      // key k belongs to record k + 1
  std::vector<uint32_t> random_order; // a shuffle of 0..kKeys-1
  std::vector<uint32_t> sorted_order; // key order
};

std::string Name(std::mt19937& random, size_t width) {
  std::string name;
  const size_t letters = 3 + random() % (width - 3);
  for (size_t k = 0; k < letters; ++k) name.push_back(static_cast<char>('A' + random() % 26));
  name.resize(width, ' ');
  return name;
}

Data MakeData() {
  Data d;
  std::mt19937 random(1988);
  for (uint32_t k = 0; k < kKeys; ++k) d.keys.push_back(Name(random, 12) + Name(random, 8));
  d.random_order.resize(kKeys);
  for (uint32_t k = 0; k < kKeys; ++k) d.random_order[k] = k;
  std::shuffle(d.random_order.begin(), d.random_order.end(), random);
  d.sorted_order = d.random_order;
  std::stable_sort(d.sorted_order.begin(), d.sorted_order.end(),
                   [&](uint32_t a, uint32_t b) { return d.keys[a] < d.keys[b]; });
  return d;
}

template <typename Work>
void Phase(const std::string& name, Work&& work) {
  if (!bench::PhaseSelected(name)) return;
  const uint64_t check = bench::TimePhase(name, kKeys, work);
  if (check != kKeys) std::fprintf(stderr, "%s: %llu of %u keys\n", name.c_str(),
                                   static_cast<unsigned long long>(check), kKeys);
}

void Fail(const char* call, int status) {
  std::fprintf(stderr, "%s failed with status %d\n", call, status);
  std::exit(1);
}

int16_t CreateIndex(const char* name) {
  int16_t handle = 0, status = 0, format = orvane::kLayoutDbase3, unique = 0, length = kKeyLength,
          numeric = 0;
  std::string expression = "LNAME+FNAME";
  orvane::OpenNDX(handle, status, name, format, unique, expression, length, numeric,
                  orvane::kModeCreateReplace + orvane::kModeBuffered);
  if (status != orvane::kOk) Fail("OpenNDX", status);
  return handle;
}

uint64_t AddAll(int16_t handle, const Data& d, const std::vector<uint32_t>& order) {
  int16_t status = 0;
  for (uint32_t k : order) {
    orvane::AddKEY(handle, status, d.keys[k], k + 1.0);
    if (status != orvane::kOk) Fail("AddKEY", status);
  }
  return order.size();
}

void OrvanePhases(const Data& d, const std::string& suffix) {
  int16_t status = 0;
  int16_t sorted = CreateIndex("SORTED.NDX");
  Phase("ndx-add-sorted" + suffix, [&] { return AddAll(sorted, d, d.sorted_order); });
  orvane::CloseNDX(sorted, status);
  int16_t handle = CreateIndex("RANDOM.NDX");
  Phase("ndx-add-random" + suffix, [&] { return AddAll(handle, d, d.random_order); });
  std::string key;
  double record = 0;
  Phase("ndx-find" + suffix, [&] {
    uint64_t found = 0;
    for (uint32_t k : d.random_order) {
      key = d.keys[k];
      orvane::GetKEY(handle, status, key, record, orvane::kKeyFind);
      found += status == orvane::kOk;
    }
    return found;
  });
  Phase("ndx-find-prefix" + suffix, [&] {
    uint64_t found = 0;
    for (uint32_t k : d.random_order) {
      key.assign(d.keys[k], 0, kPrefixLength);
      orvane::GetKEY(handle, status, key, record, orvane::kKeyFind);
      found += status == orvane::kOk;
    }
    return found;
  });
  Phase("ndx-next-walk" + suffix, [&] {
    uint64_t seen = 0;
    for (orvane::GetKEY(handle, status, key, record, orvane::kKeyFirst); status == orvane::kOk;
         orvane::GetKEY(handle, status, key, record, orvane::kKeyNext)) {
      ++seen;
    }
    return seen;
  });
  Phase("ndx-delete" + suffix, [&] {
    for (uint32_t k : d.random_order) {
      orvane::DeleteKEY(handle, status, d.keys[k], k + 1.0);
      if (status != orvane::kOk) Fail("DeleteKEY", status);
    }
    return uint64_t{kKeys};
  });
  orvane::CloseNDX(handle, status);
}

void Check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  Check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), sql);
  return statement;
}

void SqlitePhases(const Data& d) {
  sqlite3* db = nullptr;
  Check(db, sqlite3_open("peer.db", &db), "open");
  Check(db, sqlite3_exec(db, "CREATE TABLE t(key TEXT, rec INTEGER); CREATE INDEX tk ON t(key);"
                             "BEGIN", nullptr, nullptr, nullptr), "create");
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO t VALUES(?, ?)");
  Phase("sqlite-insert", [&] {
    for (uint32_t k : d.random_order) {
      sqlite3_bind_text(insert, 1, d.keys[k].data(), kKeyLength, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 2, k + 1);
      Check(db, sqlite3_step(insert), "insert");
      sqlite3_reset(insert);
    }
    return uint64_t{kKeys};
  });
  sqlite3_stmt* find = Prepare(db, "SELECT rec FROM t WHERE key = ?");
  Phase("sqlite-find", [&] {
    uint64_t found = 0;
    for (uint32_t k : d.random_order) {
      sqlite3_bind_text(find, 1, d.keys[k].data(), kKeyLength, SQLITE_STATIC);
      found += sqlite3_step(find) == SQLITE_ROW;
      sqlite3_reset(find);
    }
    return found;
  });
  sqlite3_stmt* prefix =
      Prepare(db, "SELECT key, rec FROM t WHERE key >= ? AND key < ? ORDER BY key LIMIT 1");
  Phase("sqlite-find-prefix", [&] {
    uint64_t found = 0;
    std::string low, high;
    for (uint32_t k : d.random_order) {
      low.assign(d.keys[k], 0, kPrefixLength);
      high = low;
      ++high.back();
      sqlite3_bind_text(prefix, 1, low.data(), kPrefixLength, SQLITE_STATIC);
      sqlite3_bind_text(prefix, 2, high.data(), kPrefixLength, SQLITE_STATIC);
      found += sqlite3_step(prefix) == SQLITE_ROW;
      sqlite3_reset(prefix);
    }
    return found;
  });
  sqlite3_stmt* scan = Prepare(db, "SELECT key, rec FROM t ORDER BY key");
  Phase("sqlite-scan", [&] {
    uint64_t seen = 0;
    while (sqlite3_step(scan) == SQLITE_ROW) seen += sqlite3_column_bytes(scan, 0) > 0;
    return seen;
  });
  for (sqlite3_stmt* s : {insert, find, prefix, scan}) sqlite3_finalize(s);
  Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadPhaseFilter(argc, argv);
  std::printf("# ndx phases: default pool (DBPOOL unset); \"-pool-max\": DBPOOL=65535\n");
  const bench::WorkDirectory work("index-bench");
  const Data data = MakeData();
  bench::InChild([&] {
    ::unsetenv("DBPOOL");
    OrvanePhases(data, "");
  });
  bench::InChild([&] {
    ::setenv("DBPOOL", "65535", 1);
    OrvanePhases(data, "-pool-max");
  });
  SqlitePhases(data);
  return 0;
}
