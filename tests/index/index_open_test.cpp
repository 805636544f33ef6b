// OpenNDX and CloseNDX: the headers of both layouts byte for byte, the
// checks of creating and opening, emptying, the clean-up after a failure,
// and the header rewrite at close.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/platform/dos.h"
#include "engine/platform/dos_faults.h"
#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

class IndexOpenTest : public IndexTest {};

// Reads the whole file and keeps only the first 512 bytes, the header block. A shorter file is
// padded with zeros by resize, so a short file still compares as a full header.
Bytes HeaderBytes(const std::string& name) {
  Bytes file = ReadFile(name);
  file.resize(512);
  return file;
}

TEST_F(IndexOpenTest, CreatedHeadersHoldTheSizesOfEachLayout) {
  // In the dBASE III rows the entry size is the key length rounded up to a multiple of four, plus
  // eight, and keys per node times entry size stays under 512. For example, length 10 gives entry
  // size 20 and 25 keys, which is 500 bytes. A numeric key stores length 8 whatever width is
  // asked.
  struct Case {
    int16_t format, key_length;
    bool numeric;
    // dBASE III: key length, keys per node, key type, entry size at 12..19;
    // dBASE II: bytes 6..9.
    std::vector<int> fields;
  } cases[] = {
      {3, 10, false, {10, 25, 0, 20}},
      {3, 1, false, {1, 42, 0, 12}},
      {3, 100, false, {100, 4, 0, 108}},
      {3, 12, true, {8, 31, 12, 16}},
      {2, 10, false, {12, 14, 36, 0}},
      {2, 9, true, {8, 10, 50, 9}},
      {2, 100, false, {102, 104, 4, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Create("H.NDX", c.format, c.key_length, false, c.numeric), kOk);
    ASSERT_EQ(Close(), kOk);
    const Bytes file = ReadFile("H.NDX");
    // A new index is exactly two blocks, the header and the first node, and the node block must
    // hold nothing but zeros.
    ASSERT_EQ(file.size(), 1024u);
    EXPECT_EQ(Bytes(file.begin() + 512, file.end()), Bytes(512, 0));
    Bytes want(512, 0);
    if (c.format == 3) {
      // Offset 0 holds the root block, 1, and offset 4 the block count, 2. The split test further
      // down sees these become 3 and 4. Every byte outside these values, the four fields and the
      // expression must be zero.
      PutU16(want, 0, 1), PutU16(want, 4, 2);
      for (int k = 0; k < 4; ++k) PutU16(want, 12 + 2 * k, static_cast<uint16_t>(c.fields[k]));
      std::memcpy(want.data() + 24, "KEY", 3);
    } else {
      // dBASE II keeps the 1 at offset 2 rather than 0, and its four fields are single bytes at 6
      // to 9.
      PutU16(want, 2, 1), PutU16(want, 4, 2);
      for (int k = 0; k < 4; ++k) want[6 + k] = static_cast<uint8_t>(c.fields[k]);
      std::memcpy(want.data() + 10, "KEY", 3);
    }
    EXPECT_EQ(HeaderBytes("H.NDX"), want) << "format " << c.format << " length " << c.key_length;
  }
}

// A 100-character expression is the longest Create takes, since 101 gives kKeyExpressionTooLong
// below. It must be stored whole and followed by a zero byte. In dBASE III the unique flag is byte
// 23, set to 0xFF.
TEST_F(IndexOpenTest, UniqueByteAndLongestExpressionAreStored) {
  const std::string expression(100, 'E');
  ASSERT_EQ(Create("U.NDX", 3, 5, true, false, kModeCreateNew, expression), kOk);
  ASSERT_EQ(Close(), kOk);
  Bytes h = HeaderBytes("U.NDX");
  EXPECT_EQ(h[23], 0xFF);
  EXPECT_EQ(std::string(h.begin() + 24, h.begin() + 124), expression);
  EXPECT_EQ(h[124], 0);
  ASSERT_EQ(Create("U2.NDX", 2, 5, true, false, kModeCreateNew, expression), kOk);
  ASSERT_EQ(Close(), kOk);
  h = HeaderBytes("U2.NDX");
  // In dBASE II the expression starts at offset 10 instead of 24.
  EXPECT_EQ(std::string(h.begin() + 10, h.begin() + 110), expression);
  EXPECT_EQ(h[110], 0);
}

TEST_F(IndexOpenTest, CreateRefusesBadArgumentsBeforeClaimingAHandle) {
  struct Case {
    int16_t format, key_length, mode;
    std::string expression;
    int16_t status;
  } cases[] = {
      {4, 10, 1, "K", kBadType},          {1, 10, 1, "K", kBadType},
      {3, 10, 1, std::string(101, 'E'), kKeyExpressionTooLong},
      {3, 0, 1, "K", kBadKeyLength},      {3, 101, 1, "K", kBadKeyLength},
      {3, -1, 1, "K", kBadKeyLength},     {3, 10, 8, "K", kBadMode},
      {3, 10, -1, "K", kBadMode},
  };
  for (const Case& c : cases) {
    // Marker value: a refused Create must leave handle_ as it was and must make no file.
    handle_ = 77;
    EXPECT_EQ(Create("B.NDX", c.format, c.key_length, false, false, c.mode, c.expression), c.status);
    EXPECT_EQ(handle_, 77);
    EXPECT_FALSE(std::filesystem::exists("B.NDX"));
  }
  // OpenNDX is called directly with an empty name. The status starts at -1, so a call that never
  // set it fails the check.
  int16_t status = -1, handle = 5, format = 3, unique = 0, length = 10, numeric = 0;
  std::string expression = "K";
  OpenNDX(handle, status, "", format, unique, expression, length, numeric, 1);
  EXPECT_EQ(status, kBadFileName);
}

TEST_F(IndexOpenTest, CreateNewKeepsAnExistingFileAndReplaceRebuildsIt) {
  // Create("old") reaches OLD.NDX: the .NDX extension is added and the existing upper-case file is
  // the one found. With kModeCreateNew that file is left byte for byte as it was.
  WriteFile("OLD.NDX", Bytes(3000, 'x'));
  EXPECT_EQ(Create("old", 3, 10, false, false, kModeCreateNew), kFileExists);
  EXPECT_EQ(ReadFile("OLD.NDX"), Bytes(3000, 'x'));
  ASSERT_EQ(Create("old", 3, 10, false, false, kModeCreateReplace), kOk);
  // Handles are numbered from 1, and Close sets handle_ back to 0.
  EXPECT_EQ(handle_, 1);
  ASSERT_EQ(Close(), kOk);
  EXPECT_EQ(handle_, 0);
  EXPECT_EQ(ReadFile("OLD.NDX").size(), 1024u);
}

TEST_F(IndexOpenTest, OpenReturnsTheHeaderFacts) {
  struct Case {
    int16_t format, key_length;
    bool numeric, unique;
    int16_t unique_in;
    int16_t want_length, want_numeric, want_unique;
  } cases[] = {
      {3, 20, false, true, 0, 20, 0, -1},   // dBASE III: from the header
      {3, 20, false, false, -1, 20, 0, 0},
      {3, 7, true, false, 0, 8, 7, 0},      // numeric: length 8, width back
      {2, 20, false, true, 0, 20, 0, 0},    // dBASE II: from the argument
      {2, 20, false, false, 5, 20, 0, -1},
      {2, 9, true, false, 0, 6, 9, 0},
  };
  for (const Case& c : cases) {
    // Each case closes and reopens, so every reported value comes from reading the header.
    ASSERT_EQ(Create("F.NDX", c.format, c.key_length, c.unique, c.numeric, 2, "LNAME+FNAME"), kOk);
    ASSERT_EQ(Close(), kOk);
    ASSERT_EQ(Open("F.NDX", kModeOpen, c.unique_in), kOk);
    EXPECT_EQ(format_, c.format);
    // For a numeric key Open reports the stored length 8 or 6 in key_length_, and gives the asked
    // width back in numeric_. For example, the dBASE II width 9 comes back as length 6 and numeric
    // 9.
    EXPECT_EQ(key_length_, c.want_length);
    EXPECT_EQ(numeric_, c.want_numeric);
    EXPECT_EQ(unique_, c.want_unique);
    EXPECT_EQ(expression_, "LNAME+FNAME");
    ASSERT_EQ(Close(), kOk);
  }
}

TEST_F(IndexOpenTest, DamagedHeadersAreRefusedAndFreeTheHandle) {
  ASSERT_EQ(Create("G.NDX", 3, 10), kOk);
  ASSERT_EQ(Close(), kOk);
  const Bytes good = ReadFile("G.NDX");
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
  } cases[] = {
      {"keys per node", 14, 24},   {"root at block count", 0, 2},
      {"key length 0", 12, 0},     {"key length 101", 12, 101},
      {"entry size", 18, 30},      {"numeric key too short", 16, 5},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    PutU16(bad, c.at, c.value);
    // The other fields are set to those of a four-byte key (entry size 12, 42 keys per node, as in
    // the length 1 row), so only the 5 at offset 16 is out of range.
    if (std::string(c.what) == "numeric key too short") {
      PutU16(bad, 12, 4), PutU16(bad, 18, 12), PutU16(bad, 14, 42);
    }
    WriteFile("G.NDX", bad);
    // Marker value: a refused Open must set handle_ to 0 rather than keep the old number.
    handle_ = 9;
    EXPECT_EQ(Open("G.NDX"), kNotAnIndex) << c.what;
    EXPECT_EQ(handle_, 0) << c.what;
  }
  Bytes no_end = good;
  // 101 bytes of E from offset 24 leave the expression without a closing zero inside its
  // 100-character room.
  std::memset(no_end.data() + 24, 'E', 101);
  WriteFile("G.NDX", no_end);
  EXPECT_EQ(Open("G.NDX"), kNotAnIndex);
  WriteFile("G.NDX", Bytes(2048, 0x5A));
  EXPECT_EQ(Open("G.NDX"), kNotAnIndex);
  WriteFile("G.NDX", Bytes(0));
  EXPECT_EQ(Open("G.NDX"), kNotAnIndex);
  // A missing file gives the DOS status, not kNotAnIndex.
  EXPECT_EQ(Open("NONE.NDX"), kDosFileNotFound);
  EXPECT_EQ(handle_, 0);
  // Every failure gave its slot back: the next open gets handle 1.
  WriteFile("G.NDX", good);
  ASSERT_EQ(Open("G.NDX"), kOk);
  EXPECT_EQ(handle_, 1);
}

TEST_F(IndexOpenTest, FailedCreateDeletesTheFileAndFreesTheSlot) {
  // Failing the first, then the second, write of Create must remove the half-written file and give
  // the slot back.
  for (uint32_t nth : {1u, 2u}) {
    dos::ClearFaults();
    dos::FailNthCall(dos::Service::kWrite, nth, dos::kAccessDenied);
    handle_ = 3;
    EXPECT_EQ(Create("C.NDX", 3, 10), kDosAccessDenied) << nth;
    EXPECT_EQ(handle_, 0);
    EXPECT_FALSE(std::filesystem::exists("C.NDX"));
  }
  dos::ClearFaults();
  ASSERT_EQ(Create("C.NDX", 3, 10), kOk);
  EXPECT_EQ(handle_, 1);
  EXPECT_EQ(Add("ABCDEFGHIJ", 1), kOk);
  EXPECT_EQ(Get(kKeyFirst).key, "ABCDEFGHIJ");  // no stale block of the failed file
}

TEST_F(IndexOpenTest, EmptyingLeavesTwoBlocksAndCloseNamesTheNewRoot) {
  ASSERT_EQ(Create("E.NDX", 3, 1), kOk);
  // With one-byte keys, 200 adds over 26 letters grow the file past two blocks. kModeOpenEmpty
  // must then cut it back to 1024 bytes at once, before Close.
  for (int k = 0; k < 200; ++k) ASSERT_EQ(Add(std::string(1, static_cast<char>('A' + k % 26)), k), kOk);
  ASSERT_EQ(Close(), kOk);
  ASSERT_GT(ReadFile("E.NDX").size(), 1024u);
  ASSERT_EQ(Open("E.NDX", kModeOpenEmpty + kModeBuffered), kOk);
  EXPECT_EQ(Get(kKeyFirst).status, kEndOfIndex);
  EXPECT_EQ(ReadFile("E.NDX").size(), 1024u);
  ASSERT_EQ(Close(), kOk);
  const TreeReport tree = CheckTree("E.NDX");
  EXPECT_EQ(tree.error, "");
  // After emptying, the header again names root 1 and block count 2, the same as a new file.
  EXPECT_EQ(tree.root, 1);
  EXPECT_EQ(tree.block_count, 2);
  EXPECT_TRUE(tree.entries.empty());
}

TEST_F(IndexOpenTest, CloseRewritesTheHeaderOnlyWhenRootOrCountChanged) {
  ASSERT_EQ(Create("R.NDX", 3, 1), kOk);
  ASSERT_EQ(Add("A", 1), kOk);
  ASSERT_EQ(Close(), kOk);
  Bytes file = ReadFile("R.NDX");
  file[22] = 0x77;  // a reserved byte that only a header rewrite clears
  WriteFile("R.NDX", file);
  ASSERT_EQ(Open("R.NDX"), kOk);
  // One more key fits in the root leaf, so root and count stay the same and the reserved byte
  // survives Close.
  ASSERT_EQ(Add("B", 2), kOk);
  ASSERT_EQ(Close(), kOk);
  EXPECT_EQ(ReadFile("R.NDX")[22], 0x77);
  ASSERT_EQ(Open("R.NDX"), kOk);
  for (int k = 0; k < 60; ++k) ASSERT_EQ(Add("C", k), kOk);  // splits the root
  ASSERT_EQ(Close(), kOk);
  file = ReadFile("R.NDX");
  EXPECT_EQ(file[22], 0);
  // The split added blocks 2 and 3, and the root is now block 3.
  EXPECT_EQ(U16At(file, 0), 3);
  EXPECT_EQ(U16At(file, 4), 4);
}

TEST_F(IndexOpenTest, CloseReportsAFullDiskAndThenTheHandleIsGone) {
  ASSERT_EQ(Create("D.NDX", 3, 1, false, false, kModeCreateReplace + kModeBuffered), kOk);
  for (int k = 0; k < 100; ++k) ASSERT_EQ(Add("K", k), kOk);
  // A disk budget of 0 makes Close fail while writing back the buffered blocks. The later
  // kBadHandle for the same number shows that Close still freed the handle.
  dos::SetDiskBudget(0);
  const int16_t handle = handle_;
  EXPECT_EQ(Close(), kDosDiskFull);
  // The blocks that could not be written leave a tree that must not be
  // trusted: the file is refused from now on.
  EXPECT_EQ(Open("D.NDX"), kNotAnIndex);
  EXPECT_EQ(handle_, 0);
  dos::ClearFaults();
  handle_ = handle;
  EXPECT_EQ(Close(), kBadHandle);
  // 0, -1 and 16 are all refused as handles, 16 being one past the fifteen slots the next test
  // fills.
  for (int16_t bad : std::initializer_list<int16_t>{0, -1, 16}) {
    handle_ = bad;
    EXPECT_EQ(Close(), kBadHandle);
    EXPECT_EQ(Add("K", 1), kBadHandle);
    EXPECT_EQ(Delete("K", 1), kBadHandle);
    EXPECT_EQ(Get(kKeyFirst).status, kBadHandle);
  }
}

TEST_F(IndexOpenTest, AllSlotsTakenGivesTooManyOpenFiles) {
  int16_t handles[15];
  for (int k = 0; k < 15; ++k) {
    ASSERT_EQ(Create("S" + std::to_string(k), 3, 4), kOk);
    handles[k] = handle_;
  }
  handle_ = 42;
  // The sixteenth Create fails with every slot taken, and it must do so before making its file.
  EXPECT_EQ(Create("S99", 3, 4), kTooManyOpenFiles);
  EXPECT_FALSE(std::filesystem::exists("S99.NDX"));
  for (int16_t h : handles) {
    handle_ = h;
    ASSERT_EQ(Close(), kOk);
  }
}

}  // namespace
}  // namespace orvane::testing
