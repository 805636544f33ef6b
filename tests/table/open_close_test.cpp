// OpenDBF, CloseDBF and StatusDBF on real files: which files are accepted,
// the create actions, close modes, the header a close writes, and the clean-up
// after every failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/platform/dos.h"
#include "engine/platform/dos_faults.h"
#include "tests/table/table_support.h"

namespace orvane::testing {
namespace {

// Adds nothing to TableTest; it only groups the tests of opening, closing and status.
class OpenCloseTest : public TableTest {};

// Gives records of 1 + 10 + 3 = 14 bytes. The dBASE III header for these fields is 32 + 2 * 32 + 1
// = 97 bytes.
std::vector<RawField> TwoFields() { return {{"NAME", 'C', 10}, {"AGE", 'N', 3}}; }
// The second record starts with '*', which is a deleted record.
std::vector<std::string> TwoRecords() { return {" ANNE       42", "*BOB        07"}; }

// Both helpers take the file by value and return the altered copy, so one base file yields many
// variants.
Bytes WithByte(Bytes b, size_t at, uint8_t v) { b[at] = v; return b; }
Bytes WithU16(Bytes b, size_t at, uint16_t v) { PutU16(b, at, v); return b; }
// A builder's file as a close on the fixed date 2026-03-05 stamps it.
Bytes ClosedToday3(Bytes b) { b[1] = 126; return b; }
// In the dBASE II layout the year sits at byte 5 rather than byte 1. The value 126 counts the year
// from 1900, as in ClosedToday3.
Bytes ClosedToday2(Bytes b) { b[5] = 126; return b; }

// Fields are named F0, F1 and so on. Because the length is a uint8_t, no single field can exceed
// 255.
std::vector<RawField> FieldsOfLength(size_t count, uint8_t length) {
  std::vector<RawField> fields;
  for (size_t i = 0; i < count; ++i) fields.push_back({"F" + std::to_string(i), 'C', length});
  return fields;
}

struct AcceptCase {
  const char* what;
  Bytes file;
  int16_t status;
  int16_t kind;
};

std::vector<AcceptCase> AcceptCases() {
  // The base for most variants: the 97-byte header, two 14-byte records and whatever end the
  // builder writes.
  const Bytes db3 = Dbase3File(TwoFields(), TwoRecords());
  // The dBASE II header has 8 leading bytes and 32 slots of 16 bytes, so 8 + 32 * 16 = 520 is the
  // offset of the terminator.
  Bytes db2_33 = Dbase2File(FieldsOfLength(32, 1), {});
  db2_33[520] = 'X';  // a 33rd descriptor where the terminator should be
  std::vector<RawField> db3_4096 = FieldsOfLength(16, 255);
  db3_4096.push_back({"LAST", 'C', 16});  // 16 * 255 + 16 = 4096, record length 4097
  // The variants change single header values. Offset 8 holds the header length (97 when valid) and
  // offset 10 the record length (14). Offset 32 + 11 is the first descriptor's type letter. A
  // dBASE II record of 1 + 5 * 205 = 1025 bytes is refused, and so is type D in that layout. The
  // one-byte file is too short even for the dBASE II header.
  return {
      {"dBASE III layout", db3, kOk, 3},
      {"version 0x83 (memo mark)", WithByte(db3, 0, 0x83), kOk, 3},
      {"version 0x13 (bit 4 ignored)", WithByte(db3, 0, 0x13), kOk, 3},
      {"version 0x8B", WithByte(db3, 0, 0x8B), kNotATable, 0},
      {"version 0x30", WithByte(db3, 0, 0x30), kNotATable, 0},
      {"header one byte longer than needed", Dbase3File(TwoFields(), TwoRecords(), 3, 1), kOk, 3},
      {"header length 32", WithU16(db3, 8, 32), kNotATable, 0},
      {"header length 4131", WithU16(db3, 8, 4131), kNotATable, 0},
      {"terminator outside the stated header", WithU16(db3, 8, 96), kNotATable, 0},
      {"record length not the sum of the fields", WithU16(db3, 10, 15), kNotATable, 0},
      {"record length 4097", Dbase3File(db3_4096, {}), kNotATable, 0},
      {"128 fields", Dbase3File(FieldsOfLength(128, 1), {}), kOk, 3},
      {"lower-case type letter", WithByte(db3, 32 + 11, 'c'), kOk, 3},
      {"unknown type letter", WithByte(db3, 32 + 11, 'X'), kNotATable, 0},
      {"NUL type letter", WithByte(db3, 32 + 11, 0), kNotATable, 0},
      {"dBASE II layout with 32 fields", Dbase2File(FieldsOfLength(32, 1), {}), kOk, 2},
      {"dBASE II layout, 33 descriptor slots", db2_33, kNotATable, 0},
      {"dBASE II layout, type D", Dbase2File({{"D", 'D', 8}}, {}), kNotATable, 0},
      {"dBASE II record length 1025", Dbase2File(FieldsOfLength(5, 205), {}), kNotATable, 0},
      {"empty file", Bytes{}, kNotATable, 0},
      {"header cut short", Bytes(db3.begin(), db3.begin() + 40), kNotATable, 0},
      {"dBASE II header cut short", Bytes(db3.begin(), db3.begin() + 1), kNotATable, 0},
  };
}

// The file is opened by the lower-case name "t". The handle starts at 77 so that the test can see
// it replaced with 1 on success or 0 on failure. No case may change the file.
TEST_F(OpenCloseTest, AcceptsExactlyTheTablesOfEitherLayout) {
  for (const AcceptCase& c : AcceptCases()) {
    WriteFile(dir() / "T.DBF", c.file);
    int16_t handle = 77, status = -1, kind = 0;
    OpenDBF(handle, status, "t", kind, kModeOpen);
    EXPECT_EQ(status, c.status) << c.what;
    if (status == kOk) {
      EXPECT_EQ(kind, c.kind) << c.what;
      EXPECT_EQ(handle, 1) << c.what;
      Close(handle);
    } else {
      EXPECT_EQ(handle, 0) << c.what;
      EXPECT_EQ(kind, 0) << c.what;
    }
    EXPECT_EQ(ReadFile(dir() / "T.DBF"), c.file) << c.what << ": the file must stay as it was";
  }
}

TEST_F(OpenCloseTest, FailedOpensGiveBackSlotRunAndFile) {
  // Byte 10 is the low byte of the record length. Setting it to 99 makes the length disagree with
  // the fields, so every open of BAD fails.
  WriteFile(dir() / "BAD.DBF", WithByte(Dbase3File(TwoFields(), {}), 10, 99));
  WriteFile(dir() / "GOOD.DBF", Dbase3File(TwoFields(), {}));
  // More failures than the pool could hold header copies or the process
  // file handles: a leak of either would show.
  for (int i = 0; i < 40; ++i) {
    int16_t handle = 0, status = -1, kind = 0;
    OpenDBF(handle, status, "BAD", kind, kModeOpen | kModeBuffered);
    ASSERT_EQ(status, kNotATable);
    ASSERT_EQ(handle, 0);
  }
  // After 40 failures the first slot is still free.
  EXPECT_EQ(Open("GOOD"), 1);
}

TEST_F(OpenCloseTest, DosFailuresDuringOpenCleanUp) {
  WriteFile(dir() / "T.DBF", Dbase3File(TwoFields(), TwoRecords()));
  // The open call fails first, then each of the first three reads in turn. FailNthCall makes the
  // chosen call return 21, and the test expects OpenDBF to hand that code back unchanged.
  const std::vector<std::pair<dos::Service, uint32_t>> faults = {
      {dos::Service::kOpen, 1}, {dos::Service::kRead, 1}, {dos::Service::kRead, 2},
      {dos::Service::kRead, 3}};
  for (const auto& [service, nth] : faults) {
    dos::FailNthCall(service, nth, 21);
    int16_t handle = 0, status = -1, kind = 0;
    OpenDBF(handle, status, "T", kind, kModeOpen);
    EXPECT_EQ(status, 21) << "fault in call " << nth;
    EXPECT_EQ(handle, 0);
    dos::ClearFaults();
  }
  int16_t handle = Open("T");
  EXPECT_EQ(handle, 1);
  // The failed opens closed their files: only this one is open.
  Close(handle);
  // The count is taken after the last ClearFaults in the loop, so it covers only this open and
  // close.
  EXPECT_EQ(dos::CallCount(dos::Service::kClose), 1u);
}

TEST_F(OpenCloseTest, MissingTableGivesFileNotFound) {
  // Starting the handle at 5 shows that a missing file clears it to 0.
  int16_t handle = 5, status = -1, kind = 0;
  OpenDBF(handle, status, "NOWHERE", kind, kModeOpen);
  EXPECT_EQ(status, kDosFileNotFound);
  EXPECT_EQ(handle, 0);
}

// Invalid modes and table types are refused before any file is touched. Unlike file failures, they
// leave the handle at 5 and create no NEW.DBF.
TEST_F(OpenCloseTest, ModesAndTypesOutOfRange) {
  for (int16_t mode : {int16_t{8}, int16_t{-1}}) {
    int16_t handle = 5, status = -1, kind = 3;
    OpenDBF(handle, status, "NEW", kind, mode);
    EXPECT_EQ(status, kBadMode);
    EXPECT_EQ(handle, 5);
  }
  // Only the types 2 and 3 name a layout; 0, 4 and -3 are refused.
  for (int16_t type : {int16_t{0}, int16_t{4}, int16_t{-3}}) {
    int16_t handle = 5, status = -1, kind = type;
    OpenDBF(handle, status, "NEW", kind, kModeCreateReplace);
    EXPECT_EQ(status, kBadType);
    EXPECT_EQ(handle, 5);
  }
  EXPECT_FALSE(std::filesystem::exists(dir() / "NEW.DBF"));
}

TEST_F(OpenCloseTest, CreateActionsTreatAnExistingFileAsAsked) {
  const Bytes old = Dbase3File(TwoFields(), TwoRecords());
  const auto path = dir() / "T.DBF";
  int16_t handle = 0, status = -1, kind = 3;

  WriteFile(path, old);
  // Create-new refuses an existing file and does not change its bytes.
  OpenDBF(handle, status, "T", kind, kModeCreateNew);
  EXPECT_EQ(status, kFileExists);
  EXPECT_EQ(ReadFile(path), old);

  // Create-replace truncates the file at once; a close made before any definition writes nothing
  // into it.
  OpenDBF(handle, status, "T", kind, kModeCreateReplace);
  ASSERT_EQ(status, kOk);
  EXPECT_TRUE(ReadFile(path).empty()) << "create-replace empties the file at once";
  Close(handle);
  EXPECT_TRUE(ReadFile(path).empty()) << "closed while defining: left as it was";

  WriteFile(path, old);
  OpenDBF(handle, status, "T", kind, kModeCreateKeep);
  ASSERT_EQ(status, kOk);
  Close(handle);
  EXPECT_EQ(ReadFile(path), old) << "create-keep closed while defining: untouched";

  // Create-keep leaves the old 97 + 28 + 1 = 126 bytes in place until the close.
  OpenDBF(handle, status, "T", kind, kModeCreateKeep);
  ASSERT_EQ(status, kOk);
  int16_t number = 0;
  DefineSTR(handle, status, number, "X", "C", 3, 0);
  CommitSTR(handle, status);
  ASSERT_EQ(status, kOk);
  EXPECT_EQ(ReadFile(path), old) << "create-keep writes nothing before the close";
  Append(handle, " abc");
  // The new header is 32 + 32 + 1 = 65 bytes, so the 4-byte record lands at offsets 65 to 68,
  // inside the old 126 bytes.
  EXPECT_EQ(ReadFile(path).size(), old.size()) << "immediate write lands inside the old bytes";
  Close(handle);
  EXPECT_EQ(ReadFile(path), ClosedToday3(Dbase3File({{"X", 'C', 3}}, {" abc"})))
      << "the close writes the new header and cuts the old bytes";
}

// Both tables are created on 2025-12-31 and closed on 2026-03-05. The expected bytes carry the
// close date, so the date comes from the close.
TEST_F(OpenCloseTest, EmptyTablesAreHeaderAndEndMarkDatedTheClose) {
  dos::SetFixedDate({2025, 12, 31});
  int16_t h3 = Create("E3", kLayoutDbase3, kModeCreateReplace, {{"NAME", "C", 10}, {"AGE", "N", 3}});
  int16_t h2 = Create("E2", kLayoutDbase2, kModeCreateReplace, {{"NAME", "C", 10}, {"AGE", "N", 3}});
  dos::SetFixedDate({2026, 3, 5});
  Close(h3);
  Close(h2);
  EXPECT_EQ(ReadFile(dir() / "E3.DBF"), ClosedToday3(Dbase3File(TwoFields(), {})));
  EXPECT_EQ(ReadFile(dir() / "E2.DBF"), ClosedToday2(Dbase2File(TwoFields(), {})));
}

TEST_F(OpenCloseTest, TablesOpenedOnlyToReadStayByteForByte) {
  // Reading the records in reverse order must leave the file byte for byte, both unbuffered and
  // buffered.
  for (int16_t mode : {kModeOpen, int16_t{kModeOpen | kModeBuffered}}) {
    const Bytes file = Dbase3File(TwoFields(), TwoRecords());
    WriteFile(dir() / "T.DBF", file);
    int16_t handle = Open("T", mode);
    EXPECT_EQ(Read(handle, 2), TwoRecords()[1]);
    EXPECT_EQ(Read(handle, 1), TwoRecords()[0]);
    Close(handle);
    EXPECT_EQ(ReadFile(dir() / "T.DBF"), file) << "mode " << mode;
  }
}

TEST_F(OpenCloseTest, StatusReportsTheHeaderAsOpened) {
  // Version 0x83 sets the memo flag. The builder's date byte is 88 (see the close test below),
  // which StatusDBF reports as MM/DD/YY.
  Bytes file = Dbase3File(TwoFields(), TwoRecords(), 0x83);
  WriteFile(dir() / "T.DBF", file);
  int16_t handle = Open("T");
  Append(handle, " CARL       19");
  int16_t status = -1, type = 0, memo = 0, fields = 0, length = 0;
  double count = 0;
  std::string date;
  StatusDBF(handle, status, type, memo, count, fields, length, date);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(memo, 1);
  // The record appended after opening is not counted; StatusDBF reports the values from the header
  // as it was when the table opened.
  EXPECT_EQ(count, 2.0) << "the count at opening, not the live count";
  EXPECT_EQ(fields, 2);
  EXPECT_EQ(length, 14);
  EXPECT_EQ(date, "03/05/88");
  Close(handle);

  // The normal close wrote count 3 and the close date, and a reopen reports them.
  handle = Open("T");
  StatusDBF(handle, status, type, memo, count, fields, length, date);
  EXPECT_EQ(count, 3.0);
  EXPECT_EQ(date, "03/05/26");
  Close(handle);

  Bytes db2 = Dbase2File(TwoFields(), TwoRecords());
  db2[5] = 105;  // 5 March 2005
  WriteFile(dir() / "T2.DBF", db2);
  handle = Open("T2");
  // The long preset text must be replaced whole, not overwritten in place.
  date = "a much longer text";
  StatusDBF(handle, status, type, memo, count, fields, length, date);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(memo, 0);
  EXPECT_EQ(count, 2.0);
  EXPECT_EQ(date, "03/05/05");
  Close(handle);
}

TEST_F(OpenCloseTest, CloseModeTwoLeavesTheOldHeader) {
  const Bytes file = Dbase3File(TwoFields(), TwoRecords());
  WriteFile(dir() / "T.DBF", file);
  int16_t handle = Open("T");
  Append(handle, " CARL       19");
  Close(handle, kCloseNoHeader);
  const Bytes after = ReadFile(dir() / "T.DBF");
  EXPECT_EQ(U32At(after, 4), 2u) << "old count";
  EXPECT_EQ(after[1], 88) << "old date";
  // The old end mark is overwritten by the appended record and no new one follows. The size is
  // therefore old minus 1 plus the 14 record bytes.
  ASSERT_EQ(after.size(), file.size() - 1 + 14);
  EXPECT_EQ(std::string(after.end() - 14, after.end()), " CARL       19");
}

TEST_F(OpenCloseTest, FailedHeaderWriteKeepsTheTableOpenInCloseModeZero) {
  WriteFile(dir() / "T.DBF", Dbase3File(TwoFields(), TwoRecords()));
  int16_t handle = Open("T");
  Append(handle, " CARL       19");
  int16_t status = -1;
  // The first write of the close fails with code 5.
  dos::FailNthCall(dos::Service::kWrite, 1, 5);
  CloseDBF(handle, status, kCloseNormal);
  EXPECT_EQ(status, 5);
  // In the normal close mode a failed header write keeps the slot open, so the caller can retry.
  EXPECT_EQ(handle, 1) << "still open";
  // Still usable, fields included (their positions survived the write).
  int16_t number = 2;
  std::string name, data;
  GetFLD(handle, status, number, name, data, Read(handle, 3));
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(data, " 19");
  Close(handle);
  // A later close that succeeds writes the count of 3.
  EXPECT_EQ(U32At(ReadFile(dir() / "T.DBF"), 4), 3u);
}

TEST_F(OpenCloseTest, ForcedCloseReportsAFailureButCloses) {
  WriteFile(dir() / "T.DBF", Dbase3File(TwoFields(), TwoRecords()));
  int16_t handle = Open("T");
  Append(handle, " CARL       19");
  int16_t status = -1;
  dos::FailNthCall(dos::Service::kWrite, 1, 5);
  // The forced close reports the failed write but still frees handle and slot.
  CloseDBF(handle, status, kCloseForce);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(Open("T"), 1) << "the slot is free again";
}

TEST_F(OpenCloseTest, LostWriteBackAtCloseIsReported) {
  // The record appended here stays in the cache of the buffered table until the close.
  int16_t handle = Create("T", kLayoutDbase3, kModeCreateReplace | kModeBuffered,
                          {{"NAME", "C", 10}, {"AGE", "N", 3}});
  Append(handle, " CARL       19");
  // With a disk budget of 0, writing the cached record back at the close fails with kDosDiskFull.
  // The forced close still clears the handle.
  dos::SetDiskBudget(0);
  int16_t status = -1;
  CloseDBF(handle, status, kCloseForce);
  EXPECT_EQ(status, kDosDiskFull);
  EXPECT_EQ(handle, 0);
}

TEST_F(OpenCloseTest, EveryProcessSlotCanHoldATable) {
  WriteFile(dir() / "T.DBF", Dbase2File(TwoFields(), {}));
  std::vector<int16_t> handles;
  // All 15 process slots can hold the same file at once.
  for (int i = 1; i <= 15; ++i) handles.push_back(Open("T"));
  EXPECT_EQ(handles.back(), 15);
  int16_t handle = 0, status = -1, kind = 0;
  OpenDBF(handle, status, "T", kind, kModeOpen);
  EXPECT_EQ(status, kTooManyOpenFiles);
  EXPECT_EQ(handle, 0);
  Close(handles[6]);
  // Closing handle 7 frees slot 7, and the next open takes it.
  EXPECT_EQ(Open("T"), 7);
}

}  // namespace
}  // namespace orvane::testing
