// Shared by the index tests: a fixture with short forms of the five index
// calls, and CheckTree, which reads a closed index file's bytes through the
// library's own tree check (orvane_inspect.h) and keeps what the tests look at:
//  1. the header is one of the two layouts and names root and block count;
//  2. every node is reached exactly once, below the block count, with a
//     count within keys per node, and no node but the root is empty;
//  3. keys are in non-decreasing order along the leaves;
//  4. a branch entry's key equals the last leaf entry of its child's
//     subtree, and so every key of that subtree is not above it;
//  5. every key of a trailing subtree is not below the node's last key.
#ifndef ORVANE_TESTS_INDEX_INDEX_TEST_SUPPORT_H_
#define ORVANE_TESTS_INDEX_INDEX_TEST_SUPPORT_H_

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "orvane.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {

// The two index layouts, dBASE III first, for tests that run in both.
constexpr int16_t kBothFormats[] = {kLayoutDbase3, kLayoutDbase2};

struct Found {
  int16_t status = -1;
  std::string key;
  double record = -1;
};

using Entry = std::pair<std::string, uint32_t>;

class IndexTest : public EngineTest {
 protected:
  int16_t Create(const std::string& name, int16_t format, int16_t key_length, bool unique = false,
                 bool numeric = false, int16_t mode = kModeCreateReplace,
                 std::string expression = "KEY") {
    int16_t status = -1, fmt = format, uniq = unique ? -1 : 0, length = key_length,
            num = numeric ? 1 : 0;
    OpenNDX(handle_, status, name, fmt, uniq, expression, length, num, mode);
    return status;
  }
  // Opens; the facts it returns land in the members below.
  int16_t Open(const std::string& name, int16_t mode = kModeOpen, int16_t unique = 0) {
    int16_t status = -1;
    format_ = 0, unique_ = unique, key_length_ = 0, numeric_ = 0;
    expression_ = "left over";
    OpenNDX(handle_, status, name, format_, unique_, expression_, key_length_, numeric_, mode);
    return status;
  }
  int16_t Close() {
    int16_t status = -1;
    CloseNDX(handle_, status);
    return status;
  }
  int16_t Add(const std::string& key, double record) {
    int16_t status = -1;
    AddKEY(handle_, status, key, record);
    return status;
  }
  int16_t Delete(const std::string& key, double record) {
    int16_t status = -1;
    DeleteKEY(handle_, status, key, record);
    return status;
  }
  Found Get(int16_t mode, std::string key = "") {
    Found found;
    found.key = std::move(key);
    GetKEY(handle_, found.status, found.key, found.record, mode);
    return found;
  }
  // Adds the 4-character keys "0000", "0001", ... with record numbers from
  // 1, `count` of them; the first status that is not kOk ends it.
  int16_t AddNumbered(int count) {
    for (int k = 0; k < count; ++k) {
      char key[5];
      std::snprintf(key, sizeof key, "%04d", k % 10000);
      if (const int16_t s = Add(key, k + 1); s != kOk) return s;
    }
    return kOk;
  }
  // Every key in order by NEXT from FIRST.
  std::vector<Entry> Walk() {
    std::vector<Entry> entries;
    for (Found f = Get(kKeyFirst); f.status == kOk; f = Get(kKeyNext)) {
      entries.emplace_back(f.key, static_cast<uint32_t>(f.record));
    }
    return entries;
  }

  int16_t handle_ = 0;
  int16_t format_ = 0, unique_ = 0, key_length_ = 0, numeric_ = 0;
  std::string expression_;
};

// What the checker found in a file.
struct TreeReport {
  std::string error;              // empty when every invariant holds
  std::vector<Entry> entries;     // leaf entries in order (character keys)
  uint16_t root = 0;
  uint16_t block_count = 0;
  int depth = 0;                  // levels on the deepest path
  // Branch entries of branch nodes other than the root whose record number
  // is not 0 (what some readers list a second time).
  std::vector<Entry> inner_copies;
};

TreeReport CheckTree(const std::filesystem::path& path);

}  // namespace orvane::testing

#endif  // ORVANE_TESTS_INDEX_INDEX_TEST_SUPPORT_H_
