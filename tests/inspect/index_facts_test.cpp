// Index facts: what ReadIndexFacts says about new indexes of both layouts,
// about a grown tree, about an index marked damaged by a failed write, and
// about files that are no index at all.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/dos.h"
#include "engine/platform/dos_faults.h"
#include "orvane_inspect.h"
#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

class IndexFactsTest : public IndexTest {
 protected:
  // Reads the facts of a file expected to be an index. A status other than kOk fails the test, but
  // the facts are still returned as read.
  IndexFacts Facts(const std::string& name) {
    IndexFacts facts;
    EXPECT_EQ(ReadIndexFacts(name, facts), kOk) << name;
    return facts;
  }
};

TEST_F(IndexFactsTest, NewIndexesOfBothLayouts) {
  struct Case {
    // Each row gives the requested settings, then what the facts must say. Numeric rows expect a
    // key length other than the one asked for (12 gives 8, 9 gives 6) and a key_type equal to the
    // requested length, while character rows expect key_type 0. In the dBASE II rows the entry
    // size is the key length plus 4 (10 gives 14, 6 gives 10), matching the 2-byte pointer and
    // 2-byte record number.
    int16_t format;
    int16_t length;
    bool unique, numeric;
    int key_length, key_type, entry_size, keys_per_node;
    bool unique_seen;  // the dBASE II layout has no unique mark
  } cases[] = {
      {3, 10, true, false, 10, 0, 20, 25, true},  {3, 1, false, false, 1, 0, 12, 42, false},
      {3, 12, false, true, 8, 12, 16, 31, false}, {2, 10, true, false, 10, 0, 14, 36, false},
      {2, 9, false, true, 6, 9, 10, 50, false},
  };
  for (const Case& c : cases) {
    const std::string what = "format " + std::to_string(c.format) + " length " +
                             std::to_string(c.length) + (c.numeric ? " numeric" : "");
    // Every row uses the same expression, so the stored text can be compared.
    ASSERT_EQ(Create("N.NDX", c.format, c.length, c.unique, c.numeric, kModeCreateReplace,
                     "UPPER(LNAME)"),
              kOk)
        << what;
    ASSERT_EQ(Close(), kOk);
    const IndexFacts f = Facts("N.NDX");
    EXPECT_EQ(f.layout, c.format) << what;
    EXPECT_EQ(f.key_expression, "UPPER(LNAME)") << what;
    EXPECT_EQ(f.key_length, c.key_length) << what;
    EXPECT_EQ(f.key_type, c.key_type) << what;
    EXPECT_EQ(f.numeric, c.numeric) << what;
    EXPECT_EQ(f.unique, c.unique_seen) << what;
    EXPECT_EQ(f.entry_size, c.entry_size) << what;
    EXPECT_EQ(f.keys_per_node, c.keys_per_node) << what;
    // A new index is a header block plus one empty root leaf at block 1. That makes two blocks in
    // the header and in the file, no keys and one level.
    EXPECT_EQ(f.root, 1u) << what;
    EXPECT_EQ(f.block_count, 2u) << what;
    EXPECT_EQ(f.file_blocks, 2u) << what;
    EXPECT_EQ(f.key_count, 0u) << what;
    EXPECT_EQ(f.depth, 1) << what;
    EXPECT_FALSE(f.damaged) << what;
  }
}

TEST_F(IndexFactsTest, GrownTreeCountsEveryKeyAndLevel) {
  for (int16_t format : kBothFormats) {
    ASSERT_EQ(Create("G.NDX", format, 4), kOk);
    ASSERT_EQ(AddNumbered(5000), kOk);
    ASSERT_EQ(Close(), kOk);
    const IndexFacts f = Facts("G.NDX");
    EXPECT_EQ(f.key_count, 5000u) << format;
    EXPECT_EQ(f.depth, 3) << format;
    EXPECT_EQ(f.block_count, f.file_blocks) << format;
    // The leaves alone need more than 5000 / keys_per_node blocks, and the header and branch
    // blocks add more.
    EXPECT_GT(f.block_count, 5000u / f.keys_per_node) << format;
    EXPECT_NE(f.root, 1u) << format;  // the root has split
  }
}

// Beyond what the calls can count: more keys than a 16-bit count and a
// record number beyond 65535 (dBASE III layout).
TEST_F(IndexFactsTest, CountsBeyondSixteenBits) {
  // Five-character keys "00000" to "69999" get records 1 to 70000.
  ASSERT_EQ(Create("B.NDX", 3, 5, false, false, kModeCreateReplace | kModeBuffered), kOk);
  for (int k = 0; k < 70000; ++k) {
    char key[6];
    std::snprintf(key, sizeof key, "%05d", k);
    ASSERT_EQ(Add(key, k + 1), kOk);
  }
  ASSERT_EQ(Close(), kOk);
  IndexTree tree;
  // CheckIndexTree reads the file itself, so it can count what the 16-bit calls cannot.
  ASSERT_EQ(CheckIndexTree("B.NDX", tree), kOk);
  EXPECT_TRUE(tree.problems.empty());
  EXPECT_EQ(tree.facts.key_count, 70000u);
  ASSERT_EQ(tree.entries.size(), 70000u);
  uint32_t highest = 0;
  for (const IndexEntry& e : tree.entries) highest = std::max(highest, e.record);
  // The result must be 70000 read back whole. A record number cut to 16 bits would have wrapped to
  // 70000 - 65536 = 4464.
  EXPECT_EQ(highest, 70000u);
}

TEST_F(IndexFactsTest, FailedWriteLeavesTheDamageMark) {
  for (int16_t format : kBothFormats) {
    ASSERT_EQ(Create("H.NDX", format, 1), kOk);
    // Thirty one-character keys, '0' up to 'M', with records 1 to 30, fill the tree before any
    // fault is set.
    for (int k = 0; k < 30; ++k)
      ASSERT_EQ(Add(std::string(1, static_cast<char>('0' + k)), k + 1), kOk);
    // A split that fails after its new nodes were written leaves the tree
    // half changed; closing marks the file.
    for (int k = 30; k < 60; ++k) {
      // A write fault is set before each add, and the loop stops at the first add that fails.
      dos::FailNthCall(dos::Service::kWrite, 3, 29);
      if (Add(std::string(1, static_cast<char>('0' + k)), k + 1) != kOk) break;
    }
    // Faults end here, so the close and the reads that follow see the file as the failed add left
    // it.
    dos::ClearFaults();
    EXPECT_EQ(Close(), kNotAnIndex) << format;
    const IndexFacts f = Facts("H.NDX");
    EXPECT_TRUE(f.damaged) << format;
    // A marked index shows root 0 and no keys. The check then reports exactly that one problem
    // instead of walking the tree.
    EXPECT_EQ(f.root, 0u) << format;
    EXPECT_EQ(f.key_count, 0u) << format;
    IndexTree tree;
    ASSERT_EQ(CheckIndexTree("H.NDX", tree), kOk);
    ASSERT_EQ(tree.problems.size(), 1u) << format;
    EXPECT_EQ(tree.problems[0].kind, ProblemKind::kIndexDamaged) << format;
  }
}

// The mark a replacing program sets while an index and its table do not yet
// belong together: the calls refuse the index, and taking the mark off gives
// back the index as it was.
TEST_F(IndexFactsTest, DamageMarkSetAndTakenOff) {
  for (int16_t format : kBothFormats) {
    ASSERT_EQ(Create("M.NDX", format, 4), kOk);
    ASSERT_EQ(AddNumbered(500), kOk);
    ASSERT_EQ(Close(), kOk);
    const Bytes before = ReadFile("M.NDX");
    const IndexFacts sound = Facts("M.NDX");
    uint32_t root = 0;
    // "m" resolves to M.NDX. The call hands back the root it overwrote, which must equal the sound
    // file's root.
    ASSERT_EQ(MarkIndexDamaged("m", root), kOk) << format;
    EXPECT_EQ(root, sound.root) << format;
    EXPECT_TRUE(Facts("M.NDX").damaged) << format;
    EXPECT_EQ(Open("M.NDX"), kNotAnIndex) << format;
    // Writing the saved root back restores the file byte for byte.
    ASSERT_EQ(ClearIndexMark("M.NDX", root), kOk) << format;
    EXPECT_EQ(ReadFile("M.NDX"), before) << format;
    IndexTree tree;
    ASSERT_EQ(CheckIndexTree("M.NDX", tree), kOk);
    EXPECT_TRUE(tree.problems.empty()) << format;
  }
  // A file of zeros is refused instead of being marked.
  WriteFile("X.NDX", Bytes(1024, 0));
  uint32_t root = 0;
  EXPECT_EQ(MarkIndexDamaged("X.NDX", root), kNotAnIndex);
  EXPECT_EQ(MarkIndexDamaged("NONE.NDX", root), kDosFileNotFound);
}

TEST_F(IndexFactsTest, FilesThatAreNoIndexAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty file", {}},
      {"shorter than a block", Bytes(511, 0)},
      {"a block of zeros", Bytes(1024, 0)},
      {"text", ToBytes(std::string(1024, 'x'))},
  };
  for (const Case& c : cases) {
    WriteFile("X.NDX", c.bytes);
    IndexFacts f;
    // When the file is refused, the facts must be left exactly as they were.
    f.key_expression = "untouched";
    EXPECT_EQ(ReadIndexFacts("X.NDX", f), kNotAnIndex) << c.what;
    EXPECT_EQ(f.key_expression, "untouched") << c.what;
    IndexTree tree;
    EXPECT_EQ(CheckIndexTree("X.NDX", tree), kNotAnIndex) << c.what;
  }
  IndexFacts f;
  // A missing file, a missing directory, a directory and an empty name each give their own status.
  EXPECT_EQ(ReadIndexFacts("MISSING.NDX", f), kDosFileNotFound);
  EXPECT_EQ(ReadIndexFacts("NO_DIR/X.NDX", f), kDosPathNotFound);
  EXPECT_EQ(ReadIndexFacts(".", f), kDosAccessDenied);
  EXPECT_EQ(ReadIndexFacts("", f), kBadFileName);
}

TEST_F(IndexFactsTest, NamesResolveAsTheCallsResolveThem) {
  ASSERT_EQ(Create("lower.ndx", 3, 4), kOk);
  ASSERT_EQ(Close(), kOk);
  // Each spelling must reach the file created as lower.ndx, just as the index calls resolve names.
  for (const char* name : {"lower", "LOWER.NDX", "Lo Wer", "lower.ndx"}) {
    IndexFacts f;
    EXPECT_EQ(ReadIndexFacts(name, f), kOk) << name;
  }
  IndexFacts f;
  // A 128-character name is refused as a bad file name.
  EXPECT_EQ(ReadIndexFacts(std::string(128, 'A'), f), kBadFileName);
}

TEST_F(IndexFactsTest, NumericKeysReadBackAsNumbers) {
  for (int16_t format : kBothFormats) {
    ASSERT_EQ(Create("K.NDX", format, 8, false, true), kOk);
    // Numeric keys sort by value, so "-3" with record 2 comes first.
    ASSERT_EQ(Add("12.5", 1), kOk);
    ASSERT_EQ(Add("-3", 2), kOk);
    const Found first = Get(kKeyFirst);
    const Found last = Get(kKeyLast);
    ASSERT_EQ(Close(), kOk);
    IndexTree tree;
    ASSERT_EQ(CheckIndexTree("K.NDX", tree), kOk);
    EXPECT_TRUE(tree.problems.empty()) << format;
    ASSERT_EQ(tree.entries.size(), 2u);
    // IndexKeyText turns the stored key bytes into the same text that GetKEY returned for that
    // entry.
    EXPECT_EQ(IndexKeyText(tree.facts, tree.entries[0].key), first.key) << format;
    EXPECT_EQ(IndexKeyText(tree.facts, tree.entries[1].key), last.key) << format;
    EXPECT_EQ(tree.entries[0].record, 2u);
  }
}

}  // namespace
}  // namespace orvane::testing
