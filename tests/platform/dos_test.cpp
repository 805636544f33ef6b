// The DOS stand-in: handles through the PSP's table, positioned I/O, the
// 0-byte write that cuts, name resolution on a case-sensitive file system,
// memory arenas, and the planned faults that tests rely on.
#include "engine/platform/dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/dos_faults.h"
#include "engine/platform/dos_memory.h"
#include "engine/platform/dos_names.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {
namespace {
namespace fs = std::filesystem;

class DosTest : public EngineTest {};

TEST_F(DosTest, CreateWriteSeekReadCut) {
  uint8_t h = 0;
  ASSERT_EQ(dos::Create("DATA.BIN", h), dos::kSuccess);
  EXPECT_GE(h, dos::kStandardHandles);
  uint16_t done = 0;
  ASSERT_EQ(dos::Write(h, "abcdef", 6, done), dos::kSuccess);
  EXPECT_EQ(done, 6);
  ASSERT_EQ(dos::Seek(h, 2), dos::kSuccess);
  char buffer[8] = {};
  ASSERT_EQ(dos::Read(h, buffer, 8, done), dos::kSuccess);
  EXPECT_EQ(done, 4);  // a short read at the end is no failure
  EXPECT_EQ(std::string(buffer, 4), "cdef");
  ASSERT_EQ(dos::Seek(h, 3), dos::kSuccess);
  ASSERT_EQ(dos::Write(h, nullptr, 0, done), dos::kSuccess);  // cuts the file here
  ASSERT_EQ(dos::Close(h), dos::kSuccess);
  EXPECT_EQ(ReadFile("DATA.BIN"), ToBytes("abc"));
  EXPECT_EQ(dos::Close(h), dos::kInvalidHandle);
}

TEST_F(DosTest, NamesResolveWhateverTheirCase) {
  fs::create_directory("data");
  WriteFile("data/customers.dbf", ToBytes("x"));
  uint8_t h = 0;
  ASSERT_EQ(dos::Open("DATA\\CUSTOMERS.DBF", h), dos::kSuccess);
  ASSERT_EQ(dos::Close(h), dos::kSuccess);
  EXPECT_EQ(dos::Open("DATA/MISSING.DBF", h), dos::kFileNotFound);
  EXPECT_EQ(dos::Open("NODIR/X.DBF", h), dos::kPathNotFound);
  // A new file is made under the name as given.
  ASSERT_EQ(dos::Create("DATA\\NEW.NDX", h), dos::kSuccess);
  ASSERT_EQ(dos::Close(h), dos::kSuccess);
  EXPECT_TRUE(fs::exists("data/NEW.NDX"));
  // An exact match wins over a match by DOS form.
  WriteFile("data/CUSTOMERS.DBF", ToBytes("exact"));
  std::string path;
  ASSERT_EQ(dos::ResolveName("DATA/CUSTOMERS.DBF", true, path), dos::kSuccess);
  EXPECT_EQ(path, "data/CUSTOMERS.DBF");
  EXPECT_EQ(dos::DosForm("my file.dbf"), "MYFILE.DBF");
}

TEST_F(DosTest, FindFirstSeesNormalFilesOnly) {
  uint8_t area[dos::kFindBufferSize] = {};
  dos::SetTransferAddress(area);
  WriteFile("addr.dbf", ToBytes("12345"));
  fs::create_directory("SUB.DBF");
  EXPECT_EQ(dos::FindFirst("ADDR.DBF", 0), dos::kSuccess);
  EXPECT_EQ(area[dos::kFindSize], 5);
  EXPECT_NE(dos::FindFirst("SUB.DBF", 0), dos::kSuccess);
  EXPECT_NE(dos::FindFirst("NONE.DBF", 0), dos::kSuccess);
  dos::SetTransferAddress(nullptr);
}

TEST_F(DosTest, HandleTableRunsOutAtTwentyEntries) {
  uint8_t h = 0;
  int opened = 0;
  while (dos::Create(("F" + std::to_string(opened)).c_str(), h) == dos::kSuccess) ++opened;
  EXPECT_EQ(opened, dos::kDefaultHandleCount - dos::kStandardHandles);
  EXPECT_EQ(dos::Create("ONEMORE", h), dos::kTooManyOpenFiles);
}

// A create that finds no free handle must neither make the file nor cut an
// existing one: the handle is found before the file is touched.
TEST_F(DosTest, CreateWithNoFreeHandleTouchesNoFile) {
  WriteFile("KEEP.DBF", ToBytes("precious"));
  uint8_t h = 0;
  for (int i = 0; i < dos::kDefaultHandleCount - dos::kStandardHandles; ++i) {
    ASSERT_EQ(dos::Create(("F" + std::to_string(i)).c_str(), h), dos::kSuccess);
  }
  EXPECT_EQ(dos::Create("NEWFILE", h), dos::kTooManyOpenFiles);
  EXPECT_FALSE(fs::exists("NEWFILE"));
  EXPECT_EQ(dos::Create("KEEP.DBF", h), dos::kTooManyOpenFiles);
  EXPECT_EQ(ReadFile("KEEP.DBF"), ToBytes("precious"));
  EXPECT_EQ(dos::Open("KEEP.DBF", h), dos::kTooManyOpenFiles);
}

TEST_F(DosTest, PlannedFaultsAndDiskFull) {
  uint8_t h = 0;
  ASSERT_EQ(dos::Create("F.BIN", h), dos::kSuccess);
  dos::FailNthCall(dos::Service::kWrite, 2, 29);
  uint16_t done = 0;
  EXPECT_EQ(dos::Write(h, "ab", 2, done), dos::kSuccess);
  EXPECT_EQ(dos::Write(h, "cd", 2, done), 29);
  EXPECT_EQ(dos::Write(h, "ef", 2, done), dos::kSuccess);
  dos::SetDiskBudget(3);
  EXPECT_EQ(dos::Write(h, "ghijk", 5, done), dos::kDiskFull);  // a short write is a failure
  EXPECT_EQ(done, 3);
  EXPECT_EQ(dos::CallCount(dos::Service::kWrite), 4u);
  ASSERT_EQ(dos::Close(h), dos::kSuccess);
  EXPECT_EQ(ReadFile("F.BIN"), ToBytes("abefghi"));
}

TEST_F(DosTest, FullDiskStopsGrowthButNotOverwrites) {
  uint8_t h = 0;
  ASSERT_EQ(dos::Create("G.BIN", h), dos::kSuccess);
  uint16_t done = 0;
  dos::SetDiskFullFromWrite(2);
  EXPECT_EQ(dos::Write(h, "abcd", 4, done), dos::kSuccess);
  EXPECT_EQ(dos::Write(h, "ef", 2, done), dos::kDiskFull);  // would grow the file
  ASSERT_EQ(dos::Seek(h, 1), dos::kSuccess);
  EXPECT_EQ(dos::Write(h, "XY", 2, done), dos::kSuccess);  // within its length
  ASSERT_EQ(dos::Close(h), dos::kSuccess);
  EXPECT_EQ(ReadFile("G.BIN"), ToBytes("aXYd"));
}

TEST_F(DosTest, MemoryRefusalReportsTheLargestBlock) {
  uint16_t segment = 0, largest = 0;
  ASSERT_EQ(dos::Allocate(0x1000, segment, largest), dos::kSuccess);
  EXPECT_EQ(dos::Allocate(0xF000, segment, largest), dos::kNotEnoughMemory);
  EXPECT_GT(largest, 0x1000);
  dos::SetMemoryLimit(0x200);
  EXPECT_EQ(dos::Allocate(0x201, segment, largest), dos::kNotEnoughMemory);
  EXPECT_EQ(largest, 0x200);
  EXPECT_EQ(dos::Allocate(0x200, segment, largest), dos::kSuccess);
  EXPECT_EQ(dos::Free(segment), dos::kSuccess);
  EXPECT_EQ(dos::Free(segment), dos::kInvalidBlock);
}

}  // namespace
}  // namespace orvane::testing
