// The tree check: a table of damaged trees of both layouts, each of which
// must be reported with the right kind of problem at the right block, a
// clean tree with no problem, and random damage that the check survives.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "orvane_inspect.h"
#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

// Where the parts of a node lie in one layout (keys of 4 characters).
struct Shape {
  int16_t format;
  size_t count_width, pointer_width, record_width, entry_size;
  // Byte offset of entry i of a node. Blocks are 512 bytes, so in kShape3 block 3, entry 2 starts
  // at 1536 + 4 + 12 * 2 = 1564.
  size_t Entry(uint16_t block, size_t i) const {
    return 512u * block + count_width + entry_size * i;
  }
  size_t Key(uint16_t block, size_t i) const {
    // The key follows the child pointer and the record number, so in the example above it starts
    // at 1564 + 4 + 4 = 1572.
    return Entry(block, i) + pointer_width + record_width;
  }
  // The header's root block number is at byte 0 in the dBASE III shape and at byte 2 in the dBASE
  // II shape, and the tests read and write it as 16 bits.
  size_t RootAt() const { return format == 3 ? 0 : 2; }
};
// An entry is a child pointer, a record number and a 4-character key: 4 + 4 + 4 = 12 here, and 2 +
// 2 + 4 = 8 in the dBASE II shape below.
constexpr Shape kShape3 = {3, 4, 4, 4, 12};
constexpr Shape kShape2 = {2, 1, 2, 2, 8};

// The blocks of the leftmost path of a three-level tree.
struct Path {
  // Filled from a good file by following entry 0 from the root down, so damage to these blocks
  // falls on the first keys.
  uint16_t root, branch, leaf;
};

class IndexCheckTest : public IndexTest {
 protected:
  // Builds a fresh T.NDX of 5000 numbered keys, which the clean-tree test shows is three levels
  // deep, and returns its bytes so each case can damage a copy.
  Bytes MakeTree(const Shape& shape) {
    EXPECT_EQ(Create("T.NDX", shape.format, 4), kOk);
    EXPECT_EQ(AddNumbered(5000), kOk);
    EXPECT_EQ(Close(), kOk);
    return ReadFile("T.NDX");
  }
  // Keeps the order of tree.problems, so a position found in this list picks out the matching
  // Problem.
  static std::vector<ProblemKind> Kinds(const IndexTree& tree) {
    std::vector<ProblemKind> kinds;
    for (const Problem& p : tree.problems) kinds.push_back(p.kind);
    return kinds;
  }
};

TEST_F(IndexCheckTest, CleanTreeHasNoProblem) {
  for (const Shape& shape : {kShape3, kShape2}) {
    MakeTree(shape);
    IndexTree tree;
    ASSERT_EQ(CheckIndexTree("T.NDX", tree), kOk);
    EXPECT_TRUE(tree.problems.empty()) << shape.format;
    ASSERT_EQ(tree.entries.size(), 5000u);
    EXPECT_EQ(tree.entries.front(), (IndexEntry{"0000", 1}));
    EXPECT_EQ(tree.entries.back(), (IndexEntry{"4999", 5000}));
    EXPECT_EQ(tree.facts.depth, 3);
  }
}

TEST_F(IndexCheckTest, EachDamageIsReportedWhereItIs) {
  struct Case {
    const char* what;
    ProblemKind kind;
    std::function<int64_t(Bytes&, const Shape&, const Path&)> damage;  // gives the block named
  };
  auto put_key = [](Bytes& b, size_t at, const char* key) { std::memcpy(b.data() + at, key, 4); };
  auto put_child = [](Bytes& b, const Shape& s, uint16_t block, size_t i, uint16_t child) {
    PutU16(b, s.Entry(block, i), child);
  };
  const Case cases[] = {
      {"keys out of order across nodes", ProblemKind::kKeyOrder,
       [&](Bytes& b, const Shape& s, const Path& p) {
         // The first leaf's last key and its separator both rise above the
         // next leaf's keys: each node is in order, the leaves are not.
         const auto last = static_cast<uint8_t>(b[512u * p.leaf] - 1u);
         // The count is read from the first byte of the leaf block, so last is the index of its
         // final entry. Both the leaf's last key and the branch separator above it become "9998",
         // so the separator rule still holds and only the order across leaves breaks.
         put_key(b, s.Key(p.leaf, last), "9998");
         put_key(b, s.Key(p.branch, 0), "9998");
         // -1 because the check may name either leaf, so no block is compared.
         return int64_t{-1};
       }},
      {"a block reached twice", ProblemKind::kBlockReachedTwice,
       [&](Bytes& b, const Shape& s, const Path& p) {
         // The branch's second entry now points at the same leaf as its first.
         put_child(b, s, p.branch, 1, p.leaf);
         return int64_t{p.branch};
       }},
      {"a child past the block count", ProblemKind::kBlockOutOfRange,
       [&](Bytes& b, const Shape& s, const Path& p) {
         // Blocks are numbered from 0 at the header, so the number of whole blocks in the file is
         // one past the last block.
         put_child(b, s, p.branch, 0, static_cast<uint16_t>(b.size() / 512));
         return int64_t{p.branch};
       }},
      {"a count above what a node holds", ProblemKind::kCountTooLarge,
       [&](Bytes& b, const Shape&, const Path& p) {
         b[512u * p.leaf] = 200;
         return int64_t{p.leaf};
       }},
      {"an empty node below the root", ProblemKind::kEmptyNode,
       [&](Bytes& b, const Shape&, const Path& p) {
         // The header rules allow an empty node only at the root, and this leaf is not the root.
         b[512u * p.leaf] = 0;
         return int64_t{p.leaf};
       }},
      {"a separator that is not its subtree's last key", ProblemKind::kSeparator,
       [&](Bytes& b, const Shape& s, const Path& p) {
         // The leftmost leaf starts at "0000" and holds more keys, so its last key is above this
         // separator.
         put_key(b, s.Key(p.branch, 0), "0000");
         return int64_t{p.branch};
       }},
      {"a leaf entry in a branch node", ProblemKind::kMixedNode,
       [&](Bytes& b, const Shape& s, const Path& p) {
         // A child pointer of 0 makes this entry read as a leaf entry among the branch's other
         // entries.
         put_child(b, s, p.branch, 0, 0);
         return int64_t{p.branch};
       }},
      {"a file cut short", ProblemKind::kBlockPastEnd,
       [&](Bytes& b, const Shape&, const Path& p) {
         // Cuts the file at the start of the highest of the three path blocks, so that block lies
         // wholly past the end while the header's block count stays as it was.
         b.resize(512u * std::max({p.root, p.branch, p.leaf}));
         return int64_t{-1};
       }},
      {"the damage mark", ProblemKind::kIndexDamaged,
       [&](Bytes& b, const Shape& s, const Path&) {
         // A root of 0 is the mark that the index facts test sees after a failed write.
         PutU16(b, s.RootAt(), 0);
         return int64_t{-1};
       }},
      {"a root past the block count", ProblemKind::kRootOutOfRange,
       [&](Bytes& b, const Shape& s, const Path&) {
         PutU16(b, s.RootAt(), static_cast<uint16_t>(b.size() / 512 + 3));
         return int64_t{-1};
       }},
  };
  for (const Shape& shape : {kShape3, kShape2}) {
    const Bytes good = MakeTree(shape);
    Path path{};
    // Follows entry 0 down from the root to the leftmost branch and leaf. This relies on the three
    // levels that a 5000-key tree has.
    path.root = U16At(good, shape.RootAt());
    path.branch = U16At(good, shape.Entry(path.root, 0));
    path.leaf = U16At(good, shape.Entry(path.branch, 0));
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + ", format " + std::to_string(shape.format);
      // Each case damages its own copy of the good bytes, so damage never carries over from one
      // case to the next.
      Bytes bad = good;
      const int64_t block = c.damage(bad, shape, path);
      WriteFile("T.NDX", bad);
      IndexTree tree;
      // The check returns kOk even for a damaged file. What it found is in tree.problems.
      ASSERT_EQ(CheckIndexTree("T.NDX", tree), kOk) << what;
      const std::vector<ProblemKind> kinds = Kinds(tree);
      // Other kinds may be reported too. Only the first problem of the expected kind is examined.
      const auto found = std::find(kinds.begin(), kinds.end(), c.kind);
      ASSERT_NE(found, kinds.end()) << what;
      const Problem& problem = tree.problems[static_cast<size_t>(found - kinds.begin())];
      EXPECT_FALSE(problem.message.empty()) << what;
      // Cases that return -1 check only the kind and the message.
      if (block >= 0) {
        EXPECT_EQ(problem.block, block) << what;
      }
    }
  }
}

TEST_F(IndexCheckTest, DuplicateKeyInAUniqueIndex) {
  MakeTree(kShape3);
  Bytes file = ReadFile("T.NDX");
  // Byte 23 of the dBASE III header holds the unique mark. Because the keys are distinct, setting
  // it alone must raise no problem.
  file[23] = 0xFF;  // the unique mark
  WriteFile("T.NDX", file);
  IndexTree tree;
  ASSERT_EQ(CheckIndexTree("T.NDX", tree), kOk);
  EXPECT_TRUE(tree.problems.empty());
  const uint16_t root = U16At(file, 0);
  // The leftmost leaf, two steps down from the root that is read at byte 0.
  const uint16_t leaf = U16At(file, kShape3.Entry(U16At(file, kShape3.Entry(root, 0)), 0));
  // Entry 1 ("0001", record 2) gets entry 0's key "0000", so the duplicate must be reported at
  // entry 1 with record 2.
  std::memcpy(file.data() + kShape3.Key(leaf, 1), file.data() + kShape3.Key(leaf, 0), 4);
  WriteFile("T.NDX", file);
  ASSERT_EQ(CheckIndexTree("T.NDX", tree), kOk);
  ASSERT_EQ(Kinds(tree), std::vector<ProblemKind>{ProblemKind::kDuplicateKey});
  EXPECT_EQ(tree.problems[0].block, leaf);
  EXPECT_EQ(tree.problems[0].entry, 1);
  EXPECT_EQ(tree.problems[0].record, 2);
}

TEST_F(IndexCheckTest, RandomDamageIsSurvived) {
  for (const Shape& shape : {kShape3, kShape2}) {
    const Bytes good = MakeTree(shape);
    // Seeded with the format number, so every run damages the same bytes.
    std::mt19937 random(static_cast<unsigned>(shape.format));
    for (int round = 0; round < 300; ++round) {
      Bytes bad = good;
      // Each round changes 1 to 16 bytes, cycling with the round number. It never touches the
      // first 512 bytes, which hold the header block.
      for (int k = 0; k < 1 + round % 16; ++k) {
        bad[512 + random() % (bad.size() - 512)] = static_cast<uint8_t>(random());
      }
      WriteFile("T.NDX", bad);
      IndexTree tree;
      ASSERT_EQ(CheckIndexTree("T.NDX", tree), kOk) << round;
      // Whatever the damage, the check must return kOk and list no more than twice the 5000 keys
      // the file held.
      EXPECT_LE(tree.entries.size(), 5000u * 2) << round;
    }
  }
}

TEST_F(IndexCheckTest, ProblemKindsHaveStableNames) {
  EXPECT_STREQ(ProblemKindName(ProblemKind::kIndexDamaged), "index-damaged");
  EXPECT_STREQ(ProblemKindName(ProblemKind::kKeyOrder), "key-order");
  EXPECT_STREQ(ProblemKindName(ProblemKind::kFieldBytes), "field-bytes");
  // A value outside the enumeration is named "unknown".
  EXPECT_STREQ(ProblemKindName(static_cast<ProblemKind>(999)), "unknown");
}

}  // namespace
}  // namespace orvane::testing
