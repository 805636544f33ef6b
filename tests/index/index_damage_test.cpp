// Damaged index files: node counts above what a node holds, child blocks
// outside the file, cycles, and random byte damage. Every call must end
// with a status (120 where the damage is seen), never read outside a block
// and never loop for ever.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

class IndexDamageTest : public IndexTest {
 protected:
  // A three-level dBASE III index of 4-byte keys, closed; its bytes.
  Bytes MakeTree(int16_t format = 3) {
    EXPECT_EQ(Create("T.NDX", format, 4), kOk);
    EXPECT_EQ(AddNumbered(2000), kOk);
    EXPECT_EQ(Close(), kOk);
    return ReadFile("T.NDX");
  }
  // Runs every kind of call on the damaged file; each must give one of the
  // statuses a damaged index may give.
  void ExpectRefusals(const Bytes& file, const std::string& what, bool expect_damage) {
    WriteFile("T.NDX", file);
    ASSERT_EQ(Open("T.NDX"), kOk) << what;
    std::set<int16_t> seen;
    const std::set<int16_t> allowed = {kOk, kNotAnIndex, kKeyNotFound, kEndOfIndex, kPoolFull};
    Found f = Get(kKeyFirst);
    for (int steps = 0; f.status == kOk && steps < 20000; ++steps) f = Get(kKeyNext);
    seen.insert(f.status);
    seen.insert(Get(kKeyNext).status);
    seen.insert(Get(kKeyLast).status);
    seen.insert(Get(kKeyPrevious).status);
    seen.insert(Get(kKeyFind, "1234").status);
    seen.insert(Get(kKeyGreater, "0999").status);
    for (int k = 0; k < 50; ++k) seen.insert(Add(std::to_string(1000 + k * 17), 1));
    seen.insert(Delete("0500", 0));
    seen.insert(Delete("1999", 2000));
    for (int16_t s : seen) EXPECT_TRUE(allowed.count(s) != 0) << what << " gave " << s;
    if (expect_damage) {
      EXPECT_TRUE(seen.count(kNotAnIndex) != 0) << what;
    }
    EXPECT_EQ(Close(), kOk);
  }
};

TEST_F(IndexDamageTest, DamagedNodesGiveNotAnIndex) {
  const Bytes good = MakeTree();
  const TreeReport tree = CheckTree("T.NDX");
  ASSERT_EQ(tree.error, "");
  ASSERT_EQ(tree.depth, 3);
  const size_t root = 512u * tree.root;
  const uint16_t first_branch = U16At(good, root + 4);
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
  } cases[] = {
      {"root count above keys per node", root, 43},
      {"root count 255", root, 255},
      {"child past the block count", root + 4, tree.block_count},
      {"child 65535", root + 4, 0xFFFF},
      {"cycle to the root", 512u * first_branch + 4, tree.root},
      {"cycle to itself", 512u * first_branch + 4, first_branch},
      {"trailing pointer to the root", 512u * first_branch + 4 + 12 * good[512u * first_branch],
       tree.root},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    if (c.value > 0xFF || std::string(c.what).find("count") == std::string::npos) {
      PutU16(bad, c.at, c.value);
    } else {
      bad[c.at] = static_cast<uint8_t>(c.value);
    }
    ExpectRefusals(bad, c.what, true);
  }
}

TEST_F(IndexDamageTest, RandomByteDamageNeverEscapes) {
  for (int16_t format : kBothFormats) {
    const Bytes good = MakeTree(format);
    std::mt19937 random(format);
    for (int round = 0; round < 60; ++round) {
      Bytes bad = good;
      for (int k = 0; k < 1 + round % 8; ++k) {
        bad[512 + random() % (bad.size() - 512)] = static_cast<uint8_t>(random());
      }
      ExpectRefusals(bad, "round " + std::to_string(round), false);
      if (HasFailure()) return;
    }
  }
}

TEST_F(IndexDamageTest, OddEntrySizeKeepsNodesOneEntryShort) {
  // Entry size 11 passes the header checks (46 keys per node) but 46 entries
  // and the trailing pointer would need 514 bytes: nodes hold 45 at most.
  ASSERT_EQ(Create("O.NDX", 3, 3), kOk);
  ASSERT_EQ(Close(), kOk);
  Bytes file = ReadFile("O.NDX");
  PutU16(file, 18, 11), PutU16(file, 14, 46);
  WriteFile("O.NDX", file);
  ASSERT_EQ(Open("O.NDX"), kOk);
  for (int k = 0; k < 46; ++k) ASSERT_EQ(Add(std::to_string(100 + k), k + 1), kOk);
  EXPECT_EQ(Walk().size(), 46u);
  ASSERT_EQ(Close(), kOk);
  file = ReadFile("O.NDX");
  EXPECT_EQ(U16At(file, 4), 4);  // the 46th key split the root
  EXPECT_EQ(file[512], 23);
  EXPECT_EQ(file[1024], 23);
  // A node that claims 46 entries is refused.
  file[512] = 46;
  WriteFile("O.NDX", file);
  ASSERT_EQ(Open("O.NDX"), kOk);
  EXPECT_EQ(Get(kKeyFirst).status, kNotAnIndex);
  EXPECT_EQ(Close(), kOk);
}

}  // namespace
}  // namespace orvane::testing
