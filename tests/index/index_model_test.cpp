// Randomised sequences of thousands of adds and deletes against a
// std::multimap model: after every change FIND, NEXT, PREVIOUS, FIRST, LAST
// and GREATER must agree with the model, and at checkpoints the closed
// file's tree must pass the checker and hold exactly the model's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

constexpr int kKeyLength = 40;  // ten or eleven keys per node: deep trees soon

struct Config {
  int16_t format;
  bool buffered;
  const char* pool_kb;  // DBPOOL, or nullptr for the default pool
  uint32_t seed;
};

class IndexModelTest : public IndexTest, public ::testing::WithParamInterface<Config> {
 protected:
  using Model = std::multimap<std::string, uint32_t>;

  std::string RandomKey() {
    std::string key(kKeyLength, ' ');
    for (int k = 0; k < 3; ++k) key[k] = static_cast<char>('A' + random_() % 6);
    return key;
  }
  static std::string Trim(const std::string& key) { return key.substr(0, key.find(' ')); }

  void ExpectEntry(const Found& f, Model::const_iterator it, const char* what) {
    if (it == model_.end()) {
      EXPECT_EQ(f.status, kEndOfIndex) << what;
      return;
    }
    ASSERT_EQ(f.status, kOk) << what;
    EXPECT_EQ(f.key, it->first) << what;
    EXPECT_EQ(f.record, it->second) << what;
  }

  // One FIND of a prefix of one to three letters, then two NEXTs and a
  // PREVIOUS, or after a failed FIND the PREVIOUS that gives the greatest
  // key below it; one GREATER; FIRST and LAST.
  void Probe() {
    std::string prefix = Trim(RandomKey()).substr(0, 1 + random_() % 3);
    auto it = model_.lower_bound(prefix);
    const bool present = it != model_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
    Found f = Get(kKeyFind, prefix);
    if (present) {
      ExpectEntry(f, it, "FIND");
      auto next = std::next(it);
      ExpectEntry(Get(kKeyNext), next, "NEXT");
      if (next != model_.end()) ExpectEntry(Get(kKeyNext), std::next(next), "NEXT NEXT");
      if (next != model_.end()) ExpectEntry(Get(kKeyPrevious), next, "PREVIOUS");
    } else {
      EXPECT_EQ(f.status, kKeyNotFound) << prefix;
      ExpectEntry(Get(kKeyPrevious), it == model_.begin() ? model_.end() : std::prev(it),
                  "PREVIOUS after a failed FIND");
    }
    // GREATER pads a short text with 0 bytes to the key length.
    const std::string text = Trim(RandomKey()).substr(0, 1 + random_() % 3);
    std::string padded = text;
    padded.resize(kKeyLength, '\0');
    ExpectEntry(Get(kKeyGreater, text), model_.upper_bound(padded), "GREATER");
    ExpectEntry(Get(kKeyFirst), model_.begin(), "FIRST");
    ExpectEntry(Get(kKeyLast), model_.empty() ? model_.end() : std::prev(model_.end()), "LAST");
  }

  void AddOne() {
    const std::string key = RandomKey();
    ASSERT_EQ(Add(key, ++records_), kOk);
    model_.emplace(key, records_);  // after any equal keys, like the index
  }

  void DeleteOne() {
    if (model_.empty() || random_() % 10 == 0) {
      // A key and record that are not there.
      const std::string key = RandomKey();
      auto [first, last] = model_.equal_range(key);
      const int16_t want = first == last || last != model_.end() ? kKeyNotFound : kEndOfIndex;
      EXPECT_EQ(Delete(key, records_ + 1), want);
      return;
    }
    auto it = std::next(model_.begin(), static_cast<long>(random_() % model_.size()));
    if (random_() % 4 == 0) {
      it = model_.lower_bound(it->first);  // record 0: the first with that key
      ASSERT_EQ(Delete(it->first, 0), kOk);
    } else {
      ASSERT_EQ(Delete(it->first, it->second), kOk);
    }
    model_.erase(it);
  }

  void Checkpoint(const std::string& name) {
    ASSERT_EQ(Close(), kOk);
    const TreeReport tree = CheckTree(name);
    ASSERT_EQ(tree.error, "");
    max_depth_ = std::max(max_depth_, tree.depth);
    ASSERT_EQ(tree.entries, std::vector<Entry>(model_.begin(), model_.end()));
    ASSERT_EQ(Open(name, GetParam().buffered ? kModeBuffered : kModeOpen), kOk);
  }

  std::mt19937 random_;
  Model model_;
  uint32_t records_ = 0;
  int max_depth_ = 0;
};

TEST_P(IndexModelTest, RandomAddsAndDeletesAgreeWithTheModel) {
  const Config c = GetParam();
  if (c.pool_kb != nullptr) ::setenv("DBPOOL", c.pool_kb, 1);
  random_.seed(c.seed);
  const std::string name = "M.NDX";
  ASSERT_EQ(Create(name, c.format, kKeyLength, false, false,
                   kModeCreateReplace + (c.buffered ? kModeBuffered : 0)),
            kOk);
  // Grow, then shrink to nothing, then grow again.
  const int phases[][2] = {{3000, 75}, {3000, 20}, {1500, 70}};
  for (const auto& [ops, add_percent] : phases) {
    for (int op = 0; op < ops; ++op) {
      if (static_cast<int>(random_() % 100) < add_percent) {
        AddOne();
      } else {
        DeleteOne();
      }
      if (op % 7 == 0) Probe();
      if (HasFatalFailure()) return;
    }
    Checkpoint(name);
  }
  while (!model_.empty()) {
    ASSERT_EQ(Delete(model_.begin()->first, model_.begin()->second), kOk);
    model_.erase(model_.begin());
  }
  Probe();
  Checkpoint(name);
  ASSERT_EQ(Close(), kOk);
  EXPECT_GE(max_depth_, 4);  // the sequences did reach deep trees
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, IndexModelTest,
    ::testing::Values(Config{3, false, nullptr, 1}, Config{3, true, nullptr, 2},
                      Config{2, true, nullptr, 3}, Config{2, false, "8", 4},
                      Config{3, true, "8", 5}),
    [](const ::testing::TestParamInfo<Config>& config) {
      return std::string(config.param.format == 3 ? "Dbase3" : "Dbase2") +
             (config.param.buffered ? "Buffered" : "Immediate") +
             (config.param.pool_kb != nullptr ? "TinyPool" : "");
    });

}  // namespace
}  // namespace orvane::testing
