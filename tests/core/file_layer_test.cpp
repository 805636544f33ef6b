// File-name normalisation and the positioned reads and writes.
#include "engine/core/file_layer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/pool.h"
#include "engine/platform/dos.h"
#include "engine/platform/dos_faults.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {
namespace {

using core::Extension;

// The pool is made first because the name and file calls run against a live pool, the same way the
// engine's own calls do.
class FileLayerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(core::EnsurePool(), kOk);
  }
};

TEST_F(FileLayerTest, NamesAreNormalised) {
  struct Case {
    std::string name;
    Extension extension;
    Status status;
    std::string normalised;
  } cases[] = {
      {"addr", Extension::kTable, kOk, "ADDR.DBF"},
      {"my file.dbf", Extension::kTable, kOk, "MYFILE.DBF"},
      {"A.B", Extension::kIndex, kOk, "A.B"},
      {"..\\data\\x", Extension::kTable, kOk, "..\\DATA\\X"},
      {"key", Extension::kIndex, kOk, "KEY.NDX"},
      {"   ", Extension::kTable, kOk, ".DBF"},
      {"caf\xe9", Extension::kTable, kOk, "CAF\xc9.DBF"},
      {std::string(122, 'a'), Extension::kTable, kOk, std::string(122, 'A') + ".DBF"},
      {std::string(123, 'a'), Extension::kTable, kBadFileName, ""},
      {std::string(126, 'a') + ".", Extension::kTable, kOk, std::string(126, 'A') + "."},
      {std::string(128, 'a'), Extension::kTable, kBadFileName, ""},
      {"", Extension::kTable, kBadFileName, ""},
      {std::string("a\0b", 3), Extension::kTable, kBadFileName, ""},
  };
  for (const Case& c : cases) {
    core::NormalName name;
    ASSERT_EQ(core::NormaliseName(c.name, c.extension, name), c.status) << c.name;
    // The output name is only checked when normalisation succeeded; on failure its contents are
    // not compared.
    if (c.status == kOk) {
      EXPECT_EQ(std::string(name.c_str()), c.normalised) << c.name;
    }
  }
}

TEST_F(FileLayerTest, ExistenceTestLeavesTheTransferAddressAlone) {
  uint8_t own_area[64];
  // The caller's own transfer area is set before the search, so the final check shows that
  // NameExists puts it back after both a found name and a missing one.
  dos::SetTransferAddress(own_area);
  WriteFile("there.dbf", ToBytes("x"));
  bool exists = false;
  core::NormalName name;
  ASSERT_EQ(core::NormaliseName("there", Extension::kTable, name), kOk);
  ASSERT_EQ(core::NameExists(name, exists), kOk);
  EXPECT_TRUE(exists);
  ASSERT_EQ(core::NormaliseName("absent", Extension::kTable, name), kOk);
  ASSERT_EQ(core::NameExists(name, exists), kOk);
  EXPECT_FALSE(exists);
  EXPECT_EQ(dos::GetTransferAddress(), own_area);
  // Cleared so that no later code is left pointing at this stack array.
  dos::SetTransferAddress(nullptr);
}

TEST_F(FileLayerTest, WriteAtReadAtAndCut) {
  uint8_t h = 0;
  ASSERT_EQ(dos::Create("F.BIN", h), dos::kSuccess);
  // Writing 4 bytes at offset 4 of an empty file leaves a 4-byte gap, so the 8-byte read at offset
  // 0 returns all 8 bytes, with "wxyz" in the second half.
  ASSERT_EQ(core::WriteAt(h, 4, "wxyz", 4), kOk);
  char buffer[8] = {};
  uint16_t done = 0;
  ASSERT_EQ(core::ReadAt(h, 0, buffer, 8, done), kOk);
  EXPECT_EQ(done, 8);
  EXPECT_EQ(std::string(buffer + 4, 4), "wxyz");
  ASSERT_EQ(core::CutAt(h, 6), kOk);
  // After the cut to 6 bytes, a 2-byte budget lets only 2 of the 3 bytes in. WriteAt reports disk
  // full, and the file ends at 6 + 2 = 8 bytes.
  dos::SetDiskBudget(2);
  EXPECT_EQ(core::WriteAt(h, 6, "abc", 3), kDosDiskFull);
  ASSERT_EQ(dos::Close(h), dos::kSuccess);
  EXPECT_EQ(ReadFile("F.BIN").size(), 8u);
}

}  // namespace
}  // namespace orvane::testing
