// Indexes, side by side with SQLite on the same keys: N = 200,000 keys of
// 20 bytes (LNAME + FNAME of the demonstration's address data) with their
// record numbers, in a buffered dBASE III index. Prints one line per phase:
//   phase N ns_per_key
// Ours: add in random order, add in sorted order (into a second index),
// FIND of every full key, FIND of a four-letter prefix, a NEXT walk over
// every key, DELETE of every key. SQLite (one transaction, a table with an
// index on the key): insert, exact lookup, prefix lookup
// (key >= 'ABCD' AND key < 'ABCE' ORDER BY key LIMIT 1), a scan in key
// order and a delete of every row by key and record number. The floor
// phases walk the nodes of the very index file the FINDs search, read into
// memory once, with a binary search per node as the engine does: what a
// FIND costs with no engine around it. Our phases run twice, each in a
// process of its own so that the engine's pool is made afresh: with the
// default pool (DBPOOL unset, 64 KB) and with the largest pool DBPOOL gives
// (DBPOOL=65535: as much as the host's heap allows, 512 KB); the second
// run's phases end in "-pool-max". Times are the process's CPU time, so
// other work on a shared machine does not count. The keys lie in one array
// in the order a phase visits them, so that the harness's own key access
// costs little and the same for both engines.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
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

// Keys side by side, kKeyLength bytes each, in the order the phases visit
// them, with their record numbers.
struct KeyList {
  std::vector<char> bytes;
  std::vector<uint32_t> records;
  const char* key(uint32_t i) const { return bytes.data() + static_cast<size_t>(i) * kKeyLength; }
};

struct Data {
  KeyList random;  // a shuffle; key k of the made list belongs to record k + 1
  KeyList sorted;  // key order
};

std::string Name(std::mt19937& random, size_t width) {
  std::string name;
  const size_t letters = 3 + random() % (width - 3);
  for (size_t k = 0; k < letters; ++k) name.push_back(static_cast<char>('A' + random() % 26));
  name.resize(width, ' ');
  return name;
}

KeyList Arrange(const std::vector<std::string>& keys, const std::vector<uint32_t>& order) {
  KeyList list;
  for (uint32_t k : order) {
    list.bytes.insert(list.bytes.end(), keys[k].begin(), keys[k].end());
    list.records.push_back(k + 1);
  }
  return list;
}

Data MakeData() {
  std::vector<std::string> keys;
  std::mt19937 random(1988);
  for (uint32_t k = 0; k < kKeys; ++k) keys.push_back(Name(random, 12) + Name(random, 8));
  std::vector<uint32_t> order(kKeys);
  for (uint32_t k = 0; k < kKeys; ++k) order[k] = k;
  std::shuffle(order.begin(), order.end(), random);
  Data d;
  d.random = Arrange(keys, order);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  d.sorted = Arrange(keys, order);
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

int16_t OpenIndex(const char* name, int16_t mode) {
  int16_t handle = 0, status = 0, format = orvane::kLayoutDbase3, unique = 0, length = kKeyLength,
          numeric = 0;
  std::string expression = "LNAME+FNAME";
  orvane::OpenNDX(handle, status, name, format, unique, expression, length, numeric, mode);
  if (status != orvane::kOk) Fail("OpenNDX", status);
  return handle;
}

int16_t CreateIndex(const char* name) {
  return OpenIndex(name, orvane::kModeCreateReplace + orvane::kModeBuffered);
}

uint64_t AddAll(int16_t handle, const KeyList& list) {
  int16_t status = 0;
  std::string key;
  for (uint32_t i = 0; i < kKeys; ++i) {
    key.assign(list.key(i), kKeyLength);
    orvane::AddKEY(handle, status, key, list.records[i]);
    if (status != orvane::kOk) Fail("AddKEY", status);
  }
  return kKeys;
}

// The floor: an index file's bytes in memory, searched as a FIND searches
// it (dBASE III layout: the root at byte 0 of the header, the entry size at
// byte 18; a node's count in its first bytes, then entries of child block,
// record number and key). Nothing in it is checked: it only ever reads the
// file the engine has just written.
class MemoryIndex {
 public:
  explicit MemoryIndex(const char* name)
      : bytes_(std::istreambuf_iterator<char>(std::ifstream(name, std::ios::binary).rdbuf()), {}) {}

  // FIND: the first key beginning with `key`'s `length` bytes, copied out
  // with its record number, as GetKEY gives them.
  bool Find(const char* key, size_t length, std::string& found, double& record) const {
    uint32_t block = U32(0);
    const uint32_t entry_size = U16(18);
    for (;;) {
      const size_t node = block * kBlock;
      const uint32_t count = U32(node);
      uint32_t lo = 0, hi = count;
      while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (std::memcmp(&bytes_[node + 4 + mid * entry_size + 8], key, length) < 0) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      const size_t entry = node + 4 + lo * entry_size;
      const uint32_t child = U32(entry);
      if (child != 0) {
        block = child;
        continue;
      }
      if (lo == count || std::memcmp(&bytes_[entry + 8], key, length) != 0) return false;
      found.assign(&bytes_[entry + 8], kKeyLength);
      record = U32(entry + 4);
      return true;
    }
  }

 private:
  static constexpr size_t kBlock = 512;
  uint32_t U32(size_t at) const {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes_[at + static_cast<size_t>(i)]);
    return v;
  }
  uint32_t U16(size_t at) const {
    return static_cast<uint8_t>(bytes_[at]) | static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at + 1])) << 8;
  }
  std::vector<char> bytes_;
};

void FloorPhases(const Data& d, const char* file) {
  const MemoryIndex index(file);
  std::string key;
  double record = 0;
  for (const size_t length : {size_t{kKeyLength}, kPrefixLength}) {
    Phase(length == kPrefixLength ? "ndx-floor-find-prefix" : "ndx-floor-find", [&] {
      uint64_t found = 0;
      for (uint32_t i = 0; i < kKeys; ++i) found += index.Find(d.random.key(i), length, key, record);
      return found;
    });
  }
}

void OrvanePhases(const Data& d, const std::string& suffix) {
  int16_t status = 0;
  int16_t sorted = CreateIndex("SORTED.NDX");
  Phase("ndx-add-sorted" + suffix, [&] { return AddAll(sorted, d.sorted); });
  orvane::CloseNDX(sorted, status);
  int16_t handle = CreateIndex("RANDOM.NDX");
  Phase("ndx-add-random" + suffix, [&] { return AddAll(handle, d.random); });
  // Closed and opened again, so that the file the floor reads is complete.
  orvane::CloseNDX(handle, status);
  if (status != orvane::kOk) Fail("CloseNDX", status);
  handle = OpenIndex("RANDOM.NDX", orvane::kModeOpen + orvane::kModeBuffered);
  std::string key;
  double record = 0;
  for (const size_t length : {size_t{kKeyLength}, kPrefixLength}) {
    Phase((length == kPrefixLength ? "ndx-find-prefix" : "ndx-find") + suffix, [&] {
      uint64_t found = 0;
      for (uint32_t i = 0; i < kKeys; ++i) {
        key.assign(d.random.key(i), length);
        orvane::GetKEY(handle, status, key, record, orvane::kKeyFind);
        found += status == orvane::kOk;
      }
      return found;
    });
  }
  if (suffix.empty()) FloorPhases(d, "RANDOM.NDX");
  Phase("ndx-next-walk" + suffix, [&] {
    uint64_t seen = 0;
    for (orvane::GetKEY(handle, status, key, record, orvane::kKeyFirst); status == orvane::kOk;
         orvane::GetKEY(handle, status, key, record, orvane::kKeyNext)) {
      ++seen;
    }
    return seen;
  });
  Phase("ndx-delete" + suffix, [&] {
    for (uint32_t i = 0; i < kKeys; ++i) {
      key.assign(d.random.key(i), kKeyLength);
      orvane::DeleteKEY(handle, status, key, d.random.records[i]);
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
  const KeyList& keys = d.random;
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO t VALUES(?, ?)");
  Phase("sqlite-insert", [&] {
    for (uint32_t i = 0; i < kKeys; ++i) {
      sqlite3_bind_text(insert, 1, keys.key(i), kKeyLength, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 2, keys.records[i]);
      Check(db, sqlite3_step(insert), "insert");
      sqlite3_reset(insert);
    }
    return uint64_t{kKeys};
  });
  sqlite3_stmt* find = Prepare(db, "SELECT rec FROM t WHERE key = ?");
  Phase("sqlite-find", [&] {
    uint64_t found = 0;
    for (uint32_t i = 0; i < kKeys; ++i) {
      sqlite3_bind_text(find, 1, keys.key(i), kKeyLength, SQLITE_STATIC);
      found += sqlite3_step(find) == SQLITE_ROW;
      sqlite3_reset(find);
    }
    return found;
  });
  sqlite3_stmt* prefix =
      Prepare(db, "SELECT key, rec FROM t WHERE key >= ? AND key < ? ORDER BY key LIMIT 1");
  Phase("sqlite-find-prefix", [&] {
    uint64_t found = 0;
    char high[kPrefixLength];
    for (uint32_t i = 0; i < kKeys; ++i) {
      std::memcpy(high, keys.key(i), kPrefixLength);
      ++high[kPrefixLength - 1];
      sqlite3_bind_text(prefix, 1, keys.key(i), kPrefixLength, SQLITE_STATIC);
      sqlite3_bind_text(prefix, 2, high, kPrefixLength, SQLITE_STATIC);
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
  sqlite3_stmt* remove = Prepare(db, "DELETE FROM t WHERE key = ? AND rec = ?");
  Phase("sqlite-delete", [&] {
    uint64_t deleted = 0;
    for (uint32_t i = 0; i < kKeys; ++i) {
      sqlite3_bind_text(remove, 1, keys.key(i), kKeyLength, SQLITE_STATIC);
      sqlite3_bind_int64(remove, 2, keys.records[i]);
      Check(db, sqlite3_step(remove), "delete");
      deleted += static_cast<uint64_t>(sqlite3_changes(db));
      sqlite3_reset(remove);
    }
    return deleted;
  });
  for (sqlite3_stmt* s : {insert, find, prefix, scan, remove}) sqlite3_finalize(s);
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
