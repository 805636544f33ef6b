// DeleteKEY: by key and record number, 122 and 123, separator repair,
// removal of emptied nodes, root collapse, and reopening after each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

class IndexDeleteTest : public IndexTest {
 protected:
  // One more ascending one-byte key than a node holds ('0'.., records 1..):
  // blocks 1 and 2 under root 3, whose one entry copies block 1's last key.
  // dBASE III: 43 keys, 22 on the left; dBASE II: 102 keys, 51 on the left.
  void MakeTwoLeaves(int16_t format) {
    total_ = format == 3 ? 43 : 102;
    left_ = format == 3 ? 22 : 51;
    ASSERT_EQ(Create("T.NDX", format, 1), kOk);
    for (int k = 0; k < total_; ++k) ASSERT_EQ(Add(Key(k), k + 1), kOk);
  }
  int total_ = 0, left_ = 0;
  static std::string Key(int k) { return std::string(1, static_cast<char>('0' + k)); }
  // Closes, checks the file's tree and reopens.
  TreeReport Reopen(const std::string& name = "T.NDX") {
    EXPECT_EQ(Close(), kOk);
    TreeReport tree = CheckTree(name);
    EXPECT_EQ(tree.error, "");
    EXPECT_EQ(Open(name), kOk);
    return tree;
  }
};

TEST_F(IndexDeleteTest, RecordNumberChoosesAmongEqualKeys) {
  struct Case {
    double record;
    bool greater_follows;
    int16_t status;
    std::vector<Entry> left;
  } cases[] = {
      {9, true, kOk, {{"K", 5}, {"Z", 1}}},
      {0, true, kOk, {{"K", 9}, {"Z", 1}}},
      {5, false, kOk, {{"K", 9}}},
      {7, true, kKeyNotFound, {{"K", 5}, {"K", 9}, {"Z", 1}}},
      {7, false, kEndOfIndex, {{"K", 5}, {"K", 9}}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Create("R.NDX", 3, 1), kOk);
    ASSERT_EQ(Add("K", 5), kOk);
    ASSERT_EQ(Add("K", 9), kOk);
    if (c.greater_follows) {
      ASSERT_EQ(Add("Z", 1), kOk);
    }
    EXPECT_EQ(Delete("K", c.record), c.status) << c.record;
    EXPECT_EQ(Delete("J", 0), kKeyNotFound);
    EXPECT_EQ(Delete("KK", 0), kBadKeyLength);
    Reopen("R.NDX");
    EXPECT_EQ(Walk(), c.left) << c.record;
    ASSERT_EQ(Close(), kOk);
  }
}

TEST_F(IndexDeleteTest, SixteenBitRecordNumbersOfTheDbase2Layout) {
  ASSERT_EQ(Create("S.NDX", 2, 1), kOk);
  ASSERT_EQ(Add("K", 65537), kOk);  // stored as 1
  ASSERT_EQ(Add("K", 2), kOk);
  EXPECT_EQ(Delete("K", 3), kEndOfIndex);
  EXPECT_EQ(Delete("K", 131074), kOk);  // its low 16 bits name record 2
  EXPECT_EQ(Delete("K", 1), kOk);
  EXPECT_EQ(Get(kKeyFirst).status, kEndOfIndex);
}

TEST_F(IndexDeleteTest, DeletingTheOnlyKeyLeavesAnEmptyIndex) {
  ASSERT_EQ(Create("O.NDX", 2, 4), kOk);
  ASSERT_EQ(Add("ONLY", 1), kOk);
  ASSERT_EQ(Delete("ONLY", 1), kOk);
  EXPECT_EQ(Get(kKeyFirst).status, kEndOfIndex);
  const TreeReport tree = Reopen("O.NDX");
  EXPECT_TRUE(tree.entries.empty());
  EXPECT_EQ(Get(kKeyFirst).status, kEndOfIndex);
}

TEST_F(IndexDeleteTest, HighestKeyOfALeafRefreshesItsSeparator) {
  for (int16_t format : kBothFormats) {
    MakeTwoLeaves(format);
    const int last = left_ - 1;  // block 1's last key
    ASSERT_EQ(Delete(Key(last), last + 1), kOk);
    EXPECT_EQ(Get(kKeyFind, Key(last)).status, kKeyNotFound);
    const TreeReport tree = Reopen();  // the checker compares the separator
    EXPECT_EQ(tree.entries.size(), total_ - 1u);
    EXPECT_EQ(Get(kKeyFind, Key(last)).status, kKeyNotFound);
    EXPECT_EQ(Get(kKeyFind, Key(last - 1)).record, last);
    EXPECT_EQ(Get(kKeyNext).record, last + 2);
    ASSERT_EQ(Close(), kOk);
  }
}

TEST_F(IndexDeleteTest, EmptiedLeavesLeaveTheTreeAndTheRootCollapses) {
  struct Case {
    const char* what;
    bool left;  // the left leaf is emptied, else the trailing one
    uint16_t new_root;
  } cases[] = {
      {"left leaf emptied", true, 2},
      {"trailing leaf emptied", false, 1},
  };
  for (int16_t format : kBothFormats) {
    for (const Case& c : cases) {
      MakeTwoLeaves(format);
      const int first = c.left ? 0 : left_, last = c.left ? left_ - 1 : total_ - 1;
      // Deleting in descending order also refreshes the separator each time.
      for (int k = last; k >= first; --k) ASSERT_EQ(Delete(Key(k), 0), kOk) << c.what << k;
      const TreeReport tree = Reopen();
      EXPECT_EQ(tree.root, c.new_root) << c.what;
      EXPECT_EQ(tree.block_count, 4) << c.what;  // blocks are never given back
      EXPECT_EQ(tree.entries.size(), static_cast<size_t>(total_ - (last - first + 1))) << c.what;
      EXPECT_EQ(Walk(), tree.entries) << c.what;
      ASSERT_EQ(Close(), kOk);
    }
  }
}

TEST_F(IndexDeleteTest, DeepTreeDeletedDownToOneKeyThenEmpty) {
  ASSERT_EQ(Create("D.NDX", 3, 2, false, false, kModeCreateReplace + kModeBuffered), kOk);
  std::vector<std::string> keys;
  for (int k = 0; k < 2000; ++k) {
    keys.push_back({static_cast<char>('A' + k / 50), static_cast<char>('A' + k % 50)});
    ASSERT_EQ(Add(keys.back(), k + 1), kOk);
  }
  uint16_t blocks = Reopen("D.NDX").block_count;
  // Every third key, then all but the last: nodes shrink, none merge.
  for (size_t k = 0; k < keys.size(); k += 3) ASSERT_EQ(Delete(keys[k], static_cast<double>(k + 1)), kOk);
  TreeReport tree = Reopen("D.NDX");
  EXPECT_EQ(tree.block_count, blocks);
  for (size_t k = 0; k + 1 < keys.size(); ++k) {
    if (k % 3 != 0) {
      ASSERT_EQ(Delete(keys[k], 0), kOk) << k;
    }
  }
  tree = Reopen("D.NDX");
  EXPECT_EQ(tree.entries, (std::vector<Entry>{{keys.back(), 2000}}));
  ASSERT_EQ(Delete(keys.back(), 2000), kOk);
  tree = Reopen("D.NDX");
  EXPECT_TRUE(tree.entries.empty());
  EXPECT_EQ(tree.block_count, blocks);
  EXPECT_EQ(Get(kKeyLast).status, kEndOfIndex);
  ASSERT_EQ(Add("ZZ", 1), kOk);
  EXPECT_EQ(Get(kKeyFirst).key, "ZZ");
}

}  // namespace
}  // namespace orvane::testing
