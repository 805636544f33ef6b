// GetKEY: the six modes, the position after a failed FIND and after running
// off either end, prefixes, duplicates, numeric keys and reopening.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

// ExpectFound takes the record as a double, the type Found::record holds here, which is also how a
// failed search reports -1.
class IndexSearchTest : public IndexTest {
 protected:
  // ABC (1), ABD (2), ABX (3) in a dBASE III index of three-byte keys.
  void MakeAbc(int16_t format = 3) {
    // The keys are added out of order, ABD and ABX before ABC, so the sorted order must come from
    // the index.
    ASSERT_EQ(Create("ABC.NDX", format, 3), kOk);
    ASSERT_EQ(Add("ABD", 2), kOk);
    ASSERT_EQ(Add("ABX", 3), kOk);
    ASSERT_EQ(Add("ABC", 1), kOk);
  }
  void ExpectFound(const Found& f, const std::string& key, double record, const std::string& what) {
    EXPECT_EQ(f.status, kOk) << what;
    EXPECT_EQ(f.key, key) << what;
    EXPECT_EQ(f.record, record) << what;
  }
};

TEST_F(IndexSearchTest, FindNextPreviousAndGreaterOnThreeKeys) {
  // Each layout is checked straight after the adds and again after a close and reopen.
  for (int16_t format : kBothFormats) {
    for (bool reopen : {false, true}) {
      MakeAbc(format);
      if (reopen) {
        ASSERT_EQ(Close(), kOk);
        ASSERT_EQ(Open("ABC.NDX"), kOk);
      }
      const std::string tag = "format " + std::to_string(format) + (reopen ? " reopened" : "");
      ExpectFound(Get(kKeyFind, "AB"), "ABC", 1, tag + " FIND AB");
      ExpectFound(Get(kKeyNext), "ABD", 2, tag + " NEXT");
      Found f = Get(kKeyFind, "ABE");
      EXPECT_EQ(f.status, kKeyNotFound);
      EXPECT_EQ(f.key, "ABE");  // unchanged on failure
      EXPECT_EQ(f.record, -1);
      // After a failed FIND of ABE, NEXT gives end of index even though ABX lies above. PREVIOUS
      // after the same failure gives ABD, the greatest key below.
      EXPECT_EQ(Get(kKeyNext).status, kEndOfIndex) << tag;
      // FIND is repeated because the NEXT above moved the position to the end.
      Get(kKeyFind, "ABE");
      ExpectFound(Get(kKeyPrevious), "ABD", 2, tag + " PREVIOUS after failed FIND");
      // GREATER gives the first key strictly above the text, so GREATER ABX and GREATER ZZ both
      // end the index.
      ExpectFound(Get(kKeyGreater, "ABD"), "ABX", 3, tag + " GREATER ABD");
      ExpectFound(Get(kKeyGreater, "AB"), "ABC", 1, tag + " GREATER AB");
      EXPECT_EQ(Get(kKeyGreater, "ABX").status, kEndOfIndex) << tag;
      EXPECT_EQ(Get(kKeyGreater, "ZZ").status, kEndOfIndex) << tag;
      ExpectFound(Get(kKeyGreater, "ABCZ"), "ABD", 2, tag + " GREATER longer");  // ABC taken
      // An empty text is a prefix of every key, so FIND and GREATER both give the first one.
      ExpectFound(Get(kKeyFind, ""), "ABC", 1, tag + " FIND empty");
      ExpectFound(Get(kKeyGreater, ""), "ABC", 1, tag + " GREATER empty");
      ExpectFound(Get(kKeyLast), "ABX", 3, tag + " LAST");
      ExpectFound(Get(kKeyFirst), "ABC", 1, tag + " FIRST");
      ASSERT_EQ(Close(), kOk);
    }
  }
}

// Past either end the position stays put: repeated NEXTs after LAST keep giving end of index, and
// a single PREVIOUS returns the last key. The same holds mirrored before FIRST.
TEST_F(IndexSearchTest, RunningOffEitherEndAndComingBack) {
  MakeAbc();
  ASSERT_EQ(Close(), kOk);
  ASSERT_EQ(Open("ABC.NDX"), kOk);
  EXPECT_EQ(Get(kKeyPrevious).status, kEndOfIndex);  // right after opening
  ExpectFound(Get(kKeyNext), "ABC", 1, "NEXT after opening");
  Get(kKeyLast);
  EXPECT_EQ(Get(kKeyNext).status, kEndOfIndex);
  EXPECT_EQ(Get(kKeyNext).status, kEndOfIndex);
  ExpectFound(Get(kKeyPrevious), "ABX", 3, "PREVIOUS after the end");
  Get(kKeyFirst);
  EXPECT_EQ(Get(kKeyPrevious).status, kEndOfIndex);
  EXPECT_EQ(Get(kKeyPrevious).status, kEndOfIndex);
  ExpectFound(Get(kKeyNext), "ABC", 1, "NEXT before the start");
}

TEST_F(IndexSearchTest, EmptyIndexEndsEveryMode) {
  ASSERT_EQ(Create("E.NDX", 3, 5), kOk);
  for (int16_t mode : {kKeyFirst, kKeyLast, kKeyNext, kKeyPrevious, kKeyNext}) {
    EXPECT_EQ(Get(mode).status, kEndOfIndex) << mode;
  }
  // On an empty index FIND reports not found, while GREATER reports end of index.
  EXPECT_EQ(Get(kKeyFind, "ABCDE").status, kKeyNotFound);
  EXPECT_EQ(Get(kKeyGreater, "ABCDE").status, kEndOfIndex);
}

TEST_F(IndexSearchTest, BadModesAndLongTexts) {
  MakeAbc();
  EXPECT_EQ(Get(4).status, kBadMode);
  EXPECT_EQ(Get(-3).status, kBadMode);
  // A text longer than the key length of 3 is refused rather than cut.
  EXPECT_EQ(Get(kKeyFind, "ABCD").status, kBadKeyLength);
  ASSERT_EQ(Create("N2.NDX", 2, 6, false, true), kOk);
  ASSERT_EQ(Add("12.5", 1), kOk);
  // In dBASE II a numeric FIND text may be at most as wide as the width 6. The stored 12.5 reads
  // back as 12.500.
  EXPECT_EQ(Get(kKeyFind, "0012.50").status, kBadKeyLength);  // wider than 6
  ExpectFound(Get(kKeyFind, "012.50"), "12.500", 1, "width 6");
  ASSERT_EQ(Create("N3.NDX", 3, 6, false, true), kOk);
  ASSERT_EQ(Add("12.5", 1), kOk);
  // In dBASE III numeric texts of up to 255 characters are taken, and only 256 is too long.
  EXPECT_EQ(Get(kKeyFind, std::string(256, '1')).status, kBadKeyLength);
  EXPECT_EQ(Get(kKeyFind, std::string(255, '1')).status, kKeyNotFound);
}

TEST_F(IndexSearchTest, DuplicatesComeBackInInsertionOrder) {
  ASSERT_EQ(Create("D.NDX", 3, 1), kOk);
  ASSERT_EQ(Add("K", 5), kOk);
  ASSERT_EQ(Add("K", 9), kOk);
  ExpectFound(Get(kKeyFind, "K"), "K", 5, "FIND K");
  ExpectFound(Get(kKeyNext), "K", 9, "NEXT");
  // Enough duplicates to spread over several leaves keep their order.
  ASSERT_EQ(Create("D2.NDX", 3, 1), kOk);
  // Odd records get M, and even records get A or Z, with Z when the record is divisible by 3. The
  // 250 M keys are therefore interleaved with other keys as they are added.
  for (int r = 1; r <= 500; ++r) ASSERT_EQ(Add(r % 2 ? "M" : (r % 3 ? "A" : "Z"), r), kOk);
  std::vector<double> m_records;
  for (Found f = Get(kKeyFind, "M"); f.status == kOk && f.key == "M"; f = Get(kKeyNext)) {
    m_records.push_back(f.record);
  }
  ASSERT_EQ(m_records.size(), 250u);
  // The k-th M found has record 2k+1, for example k = 3 gives 7.
  for (size_t k = 0; k < m_records.size(); ++k) EXPECT_EQ(m_records[k], 2.0 * static_cast<double>(k) + 1);
  // Record 6 is the first Z added, so among equal keys GREATER returns the earliest insertion.
  ExpectFound(Get(kKeyGreater, "M"), "Z", 6, "GREATER M");
}

TEST_F(IndexSearchTest, NumericKeysInBothLayouts) {
  const char* values[] = {"3", "-5", "0", "-100", "12.25", "7"};
  for (int16_t format : kBothFormats) {
    ASSERT_EQ(Create("N.NDX", format, 8, false, true), kOk);
    for (int k = 0; k < 6; ++k) ASSERT_EQ(Add(values[k], k + 1), kOk);
    ASSERT_EQ(Close(), kOk);
    ASSERT_EQ(Open("N.NDX"), kOk);
    std::vector<std::string> keys;
    for (const Entry& e : Walk()) keys.push_back(e.first);
    // The walk shows dBASE III keys as the number with a space for a non-negative sign, and dBASE
    // II keys as fixed eight-character text.
    const std::vector<std::string> want =
        format == 3 ? std::vector<std::string>{"-100", "-5", " 0", " 3", " 7", " 12.25"}
                    : std::vector<std::string>{"-100.000", "-5.00000", "0.000000", "3.000000",
                                               "7.000000", "12.25000"};
    EXPECT_EQ(keys, want) << format;
    ExpectFound(Get(kKeyFind, "-5"), want[1], 2, "FIND -5");
    EXPECT_EQ(Get(kKeyFind, "1").status, kKeyNotFound);
    // A lone minus sign is read as the number zero, record 3.
    ExpectFound(Get(kKeyFind, "-"), want[2], 3, "FIND - is zero");
    // The first value above 5 is 7, which was added sixth.
    ExpectFound(Get(kKeyGreater, "5"), want[4], 6, "GREATER 5");
    ASSERT_EQ(Close(), kOk);
  }
}

TEST_F(IndexSearchTest, WalkVisitsEveryKeyOnceAcrossLevels) {
  ASSERT_EQ(Create("W.NDX", 3, 4, false, false, kModeCreateReplace + kModeBuffered), kOk);
  std::vector<Entry> want;
  for (int k = 0; k < 3000; ++k) {
    char key[5];
    // 7919 shares no factor with 3000, so (k * 7919) % 3000 hits each of 0 to 2999 once, in
    // scattered order, enough to reach three levels.
    std::snprintf(key, sizeof key, "%04d", (k * 7919) % 3000);
    ASSERT_EQ(Add(key, k + 1), kOk);
  }
  ASSERT_EQ(Close(), kOk);
  const TreeReport tree = CheckTree("W.NDX");
  ASSERT_EQ(tree.error, "");
  EXPECT_GE(tree.depth, 3);
  ASSERT_EQ(Open("W.NDX"), kOk);
  EXPECT_EQ(Walk(), tree.entries);
  std::vector<Entry> backwards;
  for (Found f = Get(kKeyLast); f.status == kOk; f = Get(kKeyPrevious)) {
    // Walking back from LAST and inserting each key at the front must rebuild the same forward
    // list.
    backwards.insert(backwards.begin(), {f.key, static_cast<uint32_t>(f.record)});
  }
  EXPECT_EQ(backwards, tree.entries);
  for (const Entry& e : tree.entries) {
    // FIND 12 must land on 1200, the first key with that prefix, whatever record it got.
    if (e.first == "1200") ExpectFound(Get(kKeyFind, "12"), "1200", e.second, "prefix");
  }
}

}  // namespace
}  // namespace orvane::testing
