// GetREC and PutREC in immediate and buffered mode: record numbers, appends
// and overwrites, records across block boundaries, the count, the limits of
// each layout and mode, and what reaches the file when.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "engine/platform/dos_faults.h"
#include "tests/table/table_support.h"

namespace orvane::testing {
namespace {

// Adds nothing to TableTest; it only groups the record tests.
class RecordsTest : public TableTest {};

// Record i of the address table: distinct bytes throughout, every tenth deleted.
std::string AddressRecord(uint32_t i) {
  // The text embeds the record number, so every record is distinct. The 77 matches the record
  // length of AddressFields used with it.
  std::string record = RecordOf(77, "R" + std::to_string(i) + "-abcdefghijklmnopqrstuvwxyz");
  // Records 10, 20, 30 and so on carry the deletion flag.
  if (i % 10 == 0) record[0] = '*';
  return record;
}

// The header size for each layout: dBASE III spends 32 bytes on each of the seven fields, while
// dBASE II has a fixed 521-byte header.
struct ModeSetup {
  int16_t layout;
  int16_t mode;
  uint32_t header_length;
};
const ModeSetup kSetups[] = {
    {kLayoutDbase3, kModeCreateReplace, 32 + 7 * 32 + 1},
    {kLayoutDbase3, kModeCreateReplace | kModeBuffered, 32 + 7 * 32 + 1},
    {kLayoutDbase2, kModeCreateReplace, 521},
    {kLayoutDbase2, kModeCreateReplace | kModeBuffered, 521},
};

TEST_F(RecordsTest, RecordsRoundTripAcrossBlockBoundariesInBothModes) {
  for (const ModeSetup& setup : kSetups) {
    // A fresh engine for each setup keeps the cache state of one setup out of the next.
    RestartEngine();
    const std::string what = "layout " + std::to_string(setup.layout) + " mode " +
                             std::to_string(setup.mode);
    int16_t handle = Create("T", setup.layout, setup.mode, AddressFields());
    constexpr uint32_t kCount = 300;  // 45 blocks; every boundary is crossed some way
    for (uint32_t i = 1; i <= kCount; ++i) ASSERT_EQ(Append(handle, AddressRecord(i)), i) << what;
    // Out of order, so that buffered reads jump between blocks.
    std::mt19937 random(7);
    // The fixed seed 7 makes the read order, and so any failure, repeat from run to run.
    for (int n = 0; n < 400; ++n) {
      const auto i = static_cast<uint32_t>(random() % kCount + 1);
      ASSERT_EQ(Read(handle, i), AddressRecord(i)) << what << " record " << i;
    }
    // Overwrites are seen at once, before the close.
    int16_t status = -1;
    // These overwrite the first and last records and record 64, which straddles a block boundary
    // (see the check at the end).
    for (double n : {64.0, 1.0, 300.0}) {
      PutREC(handle, status, n, RecordOf(77, "new"));
      ASSERT_EQ(status, kOk);
      EXPECT_EQ(Read(handle, n), RecordOf(77, "new")) << what;
    }
    Close(handle);

    const Bytes file = ReadFile(dir() / "T.DBF");
    // The expected size is the header, 300 records of 77 bytes and a one-byte end mark of 0x1A.
    ASSERT_EQ(file.size(), setup.header_length + 77 * kCount + 1) << what;
    EXPECT_EQ(file.back(), 0x1A);
    // The count is a 32-bit value at offset 4 in dBASE III and a 16-bit value at offset 1 in dBASE
    // II.
    EXPECT_EQ(setup.layout == kLayoutDbase3 ? U32At(file, 4) : U16At(file, 1), kCount) << what;
    for (uint32_t i = 1; i <= kCount; ++i) {
      const std::string expected = i == 1 || i == 64 || i == 300 ? RecordOf(77, "new")
                                                                 : AddressRecord(i);
      const size_t at = setup.header_length + 77 * (i - 1);
      ASSERT_EQ(std::string(file.begin() + at, file.begin() + at + 77), expected) << what << i;
    }
  }
  // In the dBASE III layout record 64 starts at offset 500 of its block.
  EXPECT_EQ((32 + 7 * 32 + 1 + 77 * 63) % 512, 500);
}

TEST_F(RecordsTest, RecordNumberRules) {
  // One 3-byte field, so every record is 4 bytes.
  int16_t handle = Create("T", kLayoutDbase3, kModeCreateReplace, {{"A", "C", 3}});
  int16_t status = -1;
  double number = 0;
  // Number 0 appends, and the new record's number is written back, here 1.
  PutREC(handle, status, number, " one");
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(number, 1.0);
  number = 0;
  PutREC(handle, status, number, " two");
  EXPECT_EQ(number, 2.0);
  number = 3;
  PutREC(handle, status, number, " thr");
  EXPECT_EQ(status, kOk) << "count + 1 appends";

  struct Case { double number; int16_t status; const char* record; };
  // With 3 records, 0, -1, 0.5 and 4 are refused. 2.9 reads record 2, so the fraction is dropped.
  // 4294967297 is 2^32 + 1, which would wrap to 1 in 32 bits, and it is refused.
  for (const Case& c : {Case{0, kRecordOutOfRange, ""}, Case{-1, kRecordOutOfRange, ""},
                        Case{4, kRecordOutOfRange, ""}, Case{0.5, kRecordOutOfRange, ""},
                        Case{2.9, kOk, " two"}, Case{4294967297.0, kRecordOutOfRange, ""}}) {
    std::string record = "unchanged";
    GetREC(handle, status, c.number, record);
    EXPECT_EQ(status, c.status) << c.number;
    EXPECT_EQ(record, c.status == kOk ? c.record : "unchanged") << c.number;
  }
  // 5 lies beyond count + 1 and -2 is negative. Both are refused, and the number is not rewritten.
  for (double bad : {5.0, -2.0}) {
    number = bad;
    PutREC(handle, status, number, " bad");
    EXPECT_EQ(status, kRecordOutOfRange);
    EXPECT_EQ(number, bad);
  }
  number = 0;
  // " sh" is 3 bytes and " four" is 5, while records are 4. The number 4 is handed back, yet
  // nothing is appended.
  PutREC(handle, status, number, " sh");
  EXPECT_EQ(status, kBadRecordLength);
  EXPECT_EQ(number, 4.0) << "the new number is handed back before the length check";
  number = 0;
  PutREC(handle, status, number, " four");
  EXPECT_EQ(status, kBadRecordLength);
  number = 0;
  PutREC(handle, status, number, "*fou");
  EXPECT_EQ(number, 4.0) << "the failed appends counted nothing";

  std::string record;
  GetREC(handle, status, 4, record);
  EXPECT_EQ(record, "*fou") << "into an empty string";
  // The longer string is replaced whole, not overwritten in place.
  record = "far too long a string";
  GetREC(handle, status, 1, record);
  EXPECT_EQ(record, " one");
  Close(handle);
  EXPECT_EQ(U32At(ReadFile(dir() / "T.DBF"), 4), 4u);
}

TEST_F(RecordsTest, BufferedWritesReachTheFileWhenTheTableCloses) {
  int16_t handle = Create("T", kLayoutDbase3, kModeCreateReplace | kModeBuffered, AddressFields());
  // Only the header and end mark exist at this point. Twenty appends must not change that size,
  // and the reads are served from the cache.
  const size_t empty = ReadFile(dir() / "T.DBF").size();
  for (uint32_t i = 1; i <= 20; ++i) Append(handle, AddressRecord(i));
  EXPECT_EQ(ReadFile(dir() / "T.DBF").size(), empty) << "all in the cache";
  EXPECT_EQ(Read(handle, 20), AddressRecord(20));
  Close(handle);
  // The close adds exactly 20 * 77 bytes.
  EXPECT_EQ(ReadFile(dir() / "T.DBF").size(), empty + 20 * 77);

  handle = Open("T");
  for (uint32_t i = 1; i <= 20; ++i) EXPECT_EQ(Read(handle, i), AddressRecord(i));
  Close(handle);
}

TEST_F(RecordsTest, ImmediateModeMakesOneTransferPerRecord) {
  int16_t handle = Create("T", kLayoutDbase3, kModeCreateReplace, AddressFields());
  // Counting starts after the create, so only the appends and reads are counted.
  dos::ClearFaults();
  for (uint32_t i = 1; i <= 10; ++i) Append(handle, AddressRecord(i));
  EXPECT_EQ(dos::CallCount(dos::Service::kWrite), 10u);
  EXPECT_EQ(dos::CallCount(dos::Service::kRead), 0u);
  // Reading in reverse still costs one read per record; immediate mode keeps no cache.
  for (uint32_t i = 10; i >= 1; --i) Read(handle, i);
  EXPECT_EQ(dos::CallCount(dos::Service::kRead), 10u);
  EXPECT_EQ(dos::CallCount(dos::Service::kWrite), 10u);
  Close(handle);
}

TEST_F(RecordsTest, BufferedSequentialReadsTouchEachBlockOnce) {
  int16_t handle = Create("T", kLayoutDbase3, kModeCreateReplace, AddressFields());
  for (uint32_t i = 1; i <= 100; ++i) Append(handle, AddressRecord(i));
  Close(handle);
  // The table was written unbuffered and is reopened buffered, so every read starts with an empty
  // cache.
  handle = Open("T", kModeBuffered);
  dos::ClearFaults();
  for (uint32_t i = 1; i <= 100; ++i) Read(handle, i);
  // ceil((257 + 100 * 77) / 512) = ceil(7957 / 512) = 16 blocks, each read once.
  const uint32_t blocks = (257 + 100 * 77 + 511) / 512;
  EXPECT_EQ(dos::CallCount(dos::Service::kRead), blocks);
  Close(handle);
}

TEST_F(RecordsTest, BufferedBlocksGoBackToTheFileTogether) {
  int16_t handle = Create("T", kLayoutDbase3, kModeCreateReplace | kModeBuffered, AddressFields());
  for (uint32_t i = 1; i <= 300; ++i) Append(handle, AddressRecord(i));
  dos::ClearFaults();
  Close(handle);
  // 46 blocks held in consecutive buffers, then the header, the end mark and
  // the cut: a handful of writes, not one per block.
  EXPECT_LE(dos::CallCount(dos::Service::kWrite), 5u);
  handle = Open("T");
  // The records written back in those few writes all read correctly after reopening.
  for (uint32_t i = 1; i <= 300; i += 13) ASSERT_EQ(Read(handle, i), AddressRecord(i));
  Close(handle);
}

TEST_F(RecordsTest, DbaseTwoTablesHoldAtMost65535Records) {
  Bytes file = Dbase2File({{"A", 'C', 1}}, {});
  // The header claims 65535 records, although the file holds none.
  PutU16(file, 1, 65535);
  WriteFile(dir() / "T.DBF", file);
  int16_t handle = Open("T");
  int16_t status = -1;
  double number = 0;
  // Appending would make record 65536, one past the dBASE II limit. The status is an error, but
  // the number is still handed back.
  PutREC(handle, status, number, " x");
  EXPECT_EQ(status, kRecordOutOfRange);
  EXPECT_EQ(number, 65536.0);
  // Record 65535 is within the count, so the put overwrites it. The file grows to hold it, while
  // the count stays 65535.
  number = 65535;
  PutREC(handle, status, number, " y");
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(Read(handle, 65535), " y");
  Close(handle);
  const Bytes after = ReadFile(dir() / "T.DBF");
  EXPECT_EQ(U16At(after, 1), 65535);
  EXPECT_EQ(after.size(), 521u + 2 * 65535 + 1);
}

TEST_F(RecordsTest, BufferedModeReachesTheFirst16Megabytes) {
  Bytes file = Dbase3File({{"A", 'C', 1}}, {});
  // The header claims 9,000,000 records beyond a header-only file.
  PutU32(file, 4, 9000000);
  WriteFile(dir() / "T.DBF", file);
  // Header 65 bytes, records of 2: record 8388575 (bytes 16777213-16777214)
  // lies in block 32767; the next one crosses into block 32768.
  const double last_reachable = 8388575, crossing = 8388576;
  int16_t buffered = Open("T", kModeBuffered);
  int16_t immediate = Open("T", kModeOpen);
  int16_t status = -1;
  std::string record;
  GetREC(buffered, status, last_reachable, record);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(record, std::string(2, '\0')) << "past the end of the file: zeros";
  // Beyond that point the buffered handle refuses both reads and writes, while the immediate
  // handle reads the same numbers.
  for (double n : {crossing, 9000000.0}) {
    GetREC(buffered, status, n, record);
    EXPECT_EQ(status, kRecordOutOfRange) << n;
    double put = n;
    PutREC(buffered, status, put, " z");
    EXPECT_EQ(status, kRecordOutOfRange) << n;
    GetREC(immediate, status, n, record);
    EXPECT_EQ(status, kOk) << n;
  }
  // Closing without a header write keeps the claimed count, so the file must be unchanged.
  Close(buffered, kCloseNoHeader);
  Close(immediate, kCloseNoHeader);
  EXPECT_EQ(ReadFile(dir() / "T.DBF"), file);
}

TEST_F(RecordsTest, FailedAppendCountsNothing) {
  int16_t handle = Create("T", kLayoutDbase3, kModeCreateReplace, AddressFields());
  Append(handle, AddressRecord(1));
  // The record needs 77 bytes but the disk accepts only 30.
  dos::SetDiskBudget(30);  // the next record is cut short by a full disk
  int16_t status = -1;
  double number = 0;
  PutREC(handle, status, number, AddressRecord(2));
  EXPECT_EQ(status, kDosDiskFull);
  // The number 2 is handed back even though the write failed.
  EXPECT_EQ(number, 2.0);
  dos::ClearFaults();
  Close(handle);
  const Bytes file = ReadFile(dir() / "T.DBF");
  // The count stays 1, and the close cuts the file back to 257 + 77 + 1 bytes.
  EXPECT_EQ(U32At(file, 4), 1u);
  EXPECT_EQ(file.size(), 257u + 77 + 1) << "the partial record is cut off";
}

TEST_F(RecordsTest, TinyPoolEvictsAndRereadsDirtyBlocks) {
  ::setenv("DBPOOL", "8", 1);
  RestartEngine();
  // An 8 KB pool: after its header, slots and the 9-unit header copy, five
  // buffers are left for 45 blocks of records.
  int16_t handle = Create("T", kLayoutDbase3, kModeCreateReplace | kModeBuffered, AddressFields());
  for (uint32_t i = 1; i <= 300; ++i) Append(handle, AddressRecord(i));
  // Reading every seventh record from the end forces blocks out of the five buffers and back in
  // again, including dirty ones.
  for (uint32_t i = 300; i >= 7; i -= 7) ASSERT_EQ(Read(handle, i), AddressRecord(i)) << i;
  Close(handle);
  ::unsetenv("DBPOOL");
  RestartEngine();
  handle = Open("T");
  // A fresh unbuffered read of all 300 records shows that no evicted block lost its changes.
  for (uint32_t i = 1; i <= 300; ++i) ASSERT_EQ(Read(handle, i), AddressRecord(i)) << i;
  Close(handle);
}

TEST_F(RecordsTest, TwoBufferedTablesShareTheCache) {
  // Two buffered tables in different layouts use the one cache. B's records use numbers 1001 to
  // 1050, so any mix-up between the tables would show.
  int16_t a = Create("A", kLayoutDbase3, kModeCreateReplace | kModeBuffered, AddressFields());
  int16_t b = Create("B", kLayoutDbase2, kModeCreateReplace | kModeBuffered, AddressFields());
  for (uint32_t i = 1; i <= 50; ++i) {
    Append(a, AddressRecord(i));
    Append(b, AddressRecord(1000 + i));
  }
  for (uint32_t i = 1; i <= 50; ++i) {
    ASSERT_EQ(Read(a, i), AddressRecord(i));
    ASSERT_EQ(Read(b, i), AddressRecord(1000 + i));
  }
  Close(a);
  Close(b);
  a = Open("A");
  b = Open("B");
  // After closing and reopening, each table still holds its own records.
  EXPECT_EQ(Read(a, 50), AddressRecord(50));
  EXPECT_EQ(Read(b, 50), AddressRecord(1050));
}

}  // namespace
}  // namespace orvane::testing
