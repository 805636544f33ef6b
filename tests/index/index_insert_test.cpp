// AddKEY: the insertion place, the split sizes up to a new root, unique
// indexes, the argument checks, the 16-bit block limit, and splits that meet
// a pool with a single buffer or a write that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/block_cache.h"
#include "engine/core/pool.h"
#include "engine/platform/dos.h"
#include "engine/platform/dos_faults.h"
#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

class IndexInsertTest : public IndexTest {
 protected:
  // Node facts of a closed dBASE III file: count and the record of entry i.
  static int Count(const Bytes& file, int block) { return file[512 * block]; }
  static uint32_t Record3(const Bytes& file, int block, int i, int entry_size) {
    const size_t at = 512 * block + 4 + entry_size * i + 4;
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24;
  }
  static std::string Key(char c) { return std::string(1, c); }
};

TEST_F(IndexInsertTest, FirstKeyGoesToTheRootLeaf) {
  ASSERT_EQ(Create("F.NDX", 3, 1), kOk);
  ASSERT_EQ(Add("Q", 7), kOk);
  ASSERT_EQ(Close(), kOk);
  const Bytes file = ReadFile("F.NDX");
  EXPECT_EQ(Count(file, 1), 1);
  EXPECT_EQ(Record3(file, 1, 0, 12), 7u);
  EXPECT_EQ(file[512 + 4 + 8], 'Q');
}

TEST_F(IndexInsertTest, FortyThirdAscendingKeySplitsTheRootUnderANewRoot) {
  ASSERT_EQ(Create("S.NDX", 3, 1), kOk);
  for (int k = 0; k < 43; ++k) ASSERT_EQ(Add(Key(static_cast<char>('0' + k)), k + 1), kOk);
  ASSERT_EQ(Close(), kOk);
  const Bytes file = ReadFile("S.NDX");
  const TreeReport tree = CheckTree("S.NDX");
  ASSERT_EQ(tree.error, "");
  EXPECT_EQ(tree.root, 3);
  EXPECT_EQ(tree.block_count, 4);
  EXPECT_EQ(Count(file, 1), 22);
  EXPECT_EQ(Count(file, 2), 21);
  EXPECT_EQ(Count(file, 3), 1);
  EXPECT_EQ(file[3 * 512 + 4 + 8], '0' + 21);  // a copy of block 1's last key
  EXPECT_EQ(Record3(file, 3, 0, 12), 22u);
  EXPECT_EQ(tree.entries.size(), 43u);
}

TEST_F(IndexInsertTest, SplitSizesFollowTheInsertionPosition) {
  // 42 keys at even byte values fill the root; the 43rd lands at `position`.
  for (int position = 0; position <= 42; ++position) {
    ASSERT_EQ(Create("P.NDX", 3, 1), kOk);
    for (int k = 0; k < 42; ++k) ASSERT_EQ(Add(Key(static_cast<char>(40 + 2 * k)), k + 1), kOk);
    ASSERT_EQ(Add(Key(static_cast<char>(39 + 2 * position)), 99), kOk);
    ASSERT_EQ(Close(), kOk);
    const Bytes file = ReadFile("P.NDX");
    const int left = position <= 21 ? 22 : (position == 22 ? 23 : 22);
    EXPECT_EQ(Count(file, 1), left) << position;
    EXPECT_EQ(Count(file, 2), 43 - left) << position;
    EXPECT_EQ(CheckTree("P.NDX").error, "") << position;
  }
  // Four keys per node: inserting at position 3 leaves 4 and 1.
  ASSERT_EQ(Create("L.NDX", 3, 100), kOk);
  for (char c : std::string("ACEG")) ASSERT_EQ(Add(std::string(100, c), 1), kOk);
  ASSERT_EQ(Add(std::string(100, 'F'), 2), kOk);
  ASSERT_EQ(Close(), kOk);
  const Bytes file = ReadFile("L.NDX");
  EXPECT_EQ(Count(file, 1), 4);
  EXPECT_EQ(Count(file, 2), 1);
}

TEST_F(IndexInsertTest, BranchSplitsGrowTheTreeAndKeepItValid) {
  for (int16_t format : kBothFormats) {
    ASSERT_EQ(Create("B.NDX", format, 2), kOk);
    std::vector<Entry> want;
    for (int k = 0; k < 4000; ++k) {
      const std::string key{static_cast<char>('A' + k / 64), static_cast<char>('A' + k % 64)};
      ASSERT_EQ(Add(key, k + 1), kOk);
      want.emplace_back(key, k + 1);
    }
    ASSERT_EQ(Add("@@", 9999), kOk);  // below every key: leftmost leaf, entry 0
    want.insert(want.begin(), {"@@", 9999});
    ASSERT_EQ(Close(), kOk);
    const TreeReport tree = CheckTree("B.NDX");
    ASSERT_EQ(tree.error, "") << format;
    EXPECT_EQ(tree.depth, 3) << format;
    EXPECT_EQ(tree.entries, want) << format;
  }
}

TEST_F(IndexInsertTest, UniqueIndexRefusesAnEqualKey) {
  for (int16_t format : kBothFormats) {
    ASSERT_EQ(Create("U.NDX", format, 1, true), kOk);
    if (format == 2) {  // the dBASE II layout learns uniqueness at every open
      ASSERT_EQ(Close(), kOk);
      ASSERT_EQ(Open("U.NDX", kModeOpen, -1), kOk);
    }
    ASSERT_EQ(Add("K", 5), kOk);
    EXPECT_EQ(Add("K", 9), kDuplicateKey);
    EXPECT_EQ(Add("J", 9), kOk);
    EXPECT_EQ(Walk(), (std::vector<Entry>{{"J", 9}, {"K", 5}}));
    ASSERT_EQ(Close(), kOk);
  }
}

TEST_F(IndexInsertTest, ArgumentsAreCheckedBeforeAnythingIsWritten) {
  ASSERT_EQ(Create("A.NDX", 3, 3), kOk);
  EXPECT_EQ(Add("AB", 1), kBadKeyLength);
  EXPECT_EQ(Add("ABCD", 1), kBadKeyLength);
  EXPECT_EQ(Add("ABC", -1), kRecordOutOfRange);
  EXPECT_EQ(Get(kKeyFirst).status, kEndOfIndex);
  ASSERT_EQ(Add("ABC", 2.9), kOk);
  ASSERT_EQ(Add("ABD", 0), kOk);
  ASSERT_EQ(Add("ABE", 4294967295.0), kOk);
  EXPECT_EQ(Walk(), (std::vector<Entry>{{"ABC", 2}, {"ABD", 0}, {"ABE", 4294967295u}}));
  ASSERT_EQ(Create("A2.NDX", 2, 3), kOk);
  ASSERT_EQ(Add("ABC", 65537), kOk);
  EXPECT_EQ(Get(kKeyFirst).record, 1);
}

TEST_F(IndexInsertTest, SplitNeedingBlock65535IsRefusedWithTheIndexUnchanged) {
  ASSERT_EQ(Create("X.NDX", 3, 1), kOk);
  for (int k = 0; k < 42; ++k) ASSERT_EQ(Add(Key(static_cast<char>('0' + k)), k + 1), kOk);
  ASSERT_EQ(Close(), kOk);
  Bytes file = ReadFile("X.NDX");
  for (uint16_t count : std::initializer_list<uint16_t>{65534, 65533}) {
    PutU16(file, 4, count);  // the root leaf is full; a split needs two blocks
    WriteFile("X.NDX", file);
    ASSERT_EQ(Open("X.NDX"), kOk);
    if (count == 65534) {
      EXPECT_EQ(Add("z", 1), kIndexFull);
      EXPECT_EQ(Walk().size(), 42u);
      ASSERT_EQ(Close(), kOk);
      EXPECT_EQ(ReadFile("X.NDX"), file);
    } else {
      EXPECT_EQ(Add("z", 1), kOk);  // blocks 65533 and 65534 are still numbers
      ASSERT_EQ(Close(), kOk);
      Bytes header(512);
      std::ifstream("X.NDX", std::ios::binary).read(reinterpret_cast<char*>(header.data()), 512);
      EXPECT_EQ(U16At(header, 0), 65534);
      EXPECT_EQ(U16At(header, 4), 65535);
      EXPECT_EQ(std::filesystem::file_size("X.NDX"), 65535u * 512);
    }
  }
}

TEST_F(IndexInsertTest, SplitsWorkWithASingleCacheBuffer) {
  ASSERT_EQ(Create("O.NDX", 3, 1), kOk);
  for (int k = 0; k < 42; ++k) ASSERT_EQ(Add(Key(static_cast<char>('0' + k)), k + 1), kOk);
  // Lock every unit but one: the root, the new nodes and the new root must
  // all pass through the same buffer.
  std::vector<uint16_t> runs;
  for (uint16_t unit = 0; core::LockRun(1, unit) == kOk;) runs.push_back(unit);
  ASSERT_EQ(core::UnlockRun(runs.back()), kOk);
  runs.pop_back();
  EXPECT_EQ(Add("z", 43), kOk);
  // With no buffer at all the key is refused and nothing changes.
  uint16_t last = 0;
  ASSERT_EQ(core::LockRun(1, last), kOk);
  EXPECT_EQ(Add("y", 44), kPoolFull);
  ASSERT_EQ(core::UnlockRun(last), kOk);
  for (uint16_t unit : runs) ASSERT_EQ(core::UnlockRun(unit), kOk);
  ASSERT_EQ(Close(), kOk);
  const TreeReport tree = CheckTree("O.NDX");
  EXPECT_EQ(tree.error, "");
  EXPECT_EQ(tree.entries.size(), 43u);
  EXPECT_EQ(tree.block_count, 4);
}

TEST_F(IndexInsertTest, WriteFailureOfANewNodeLeavesTheTreeAsItWas) {
  ASSERT_EQ(Create("W.NDX", 3, 1), kOk);
  for (int k = 0; k < 42; ++k) ASSERT_EQ(Add(Key(static_cast<char>('0' + k)), k + 1), kOk);
  dos::FailNthCall(dos::Service::kWrite, 1, dos::kDiskFull);
  EXPECT_EQ(Add("z", 43), kDosDiskFull);
  dos::ClearFaults();
  EXPECT_EQ(Walk().size(), 42u);
  ASSERT_EQ(Close(), kOk);
  const TreeReport tree = CheckTree("W.NDX");
  EXPECT_EQ(tree.error, "");
  EXPECT_EQ(tree.block_count, 2);
  EXPECT_EQ(tree.entries.size(), 42u);
}

TEST_F(IndexInsertTest, WriteFailureInsideASplitMarksTheIndexDamaged) {
  ASSERT_EQ(Create("H.NDX", 3, 1), kOk);
  for (int k = 0; k < 42; ++k) ASSERT_EQ(Add(Key(static_cast<char>('0' + k)), k + 1), kOk);
  // The two new nodes are written, then the old leaf fails: the tree is
  // half split, and nothing may be answered from it any more.
  dos::FailNthCall(dos::Service::kWrite, 3, 29);
  EXPECT_EQ(Add("z", 43), 29);
  dos::ClearFaults();
  EXPECT_EQ(Get(kKeyFirst).status, kNotAnIndex);
  EXPECT_EQ(Add("y", 44), kNotAnIndex);
  EXPECT_EQ(Delete("0", 1), kNotAnIndex);
  EXPECT_EQ(Close(), kNotAnIndex);
  EXPECT_EQ(handle_, 0);
  EXPECT_EQ(Open("H.NDX"), kNotAnIndex);
}

}  // namespace
}  // namespace orvane::testing
