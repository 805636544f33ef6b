// The tour when the engine fails under it: a failure in stage one ends the
// program with a cleared screen, a full disk while a record is added ends it
// keeping the screen and a table closed in good order. These runs plan DOS
// faults, so they are engine tests; the tour's own tests are in tests/demo/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/dos_faults.h"
#include "tests/demo/tour_script.h"
#include "tests/support/engine_fixture.h"

namespace orvane::demo {
namespace {

namespace fs = std::filesystem;
using orvane::testing::ReadFile;

const std::vector<std::string> kNewEntries = {"LUCILLE", "BANNERMAN", "88 ORCHARD WAY", "DOVER",
                                              "DE",      "19901",     "(302)555-0110"};

class TourFaultTest : public TourScript<orvane::testing::EngineTest> {
 protected:
  void TearDown() override {
    dos::ClearFaults();
    TourScript::TearDown();
  }
};

TEST_F(TourFaultTest, FailureInStageOneFinishesWithAClearedScreenAndReportsIt) {
  Key();
  Key();
  dos::FailNthCall(dos::Service::kCreate, 1, 5);
  const TourResult result = Run();
  EXPECT_EQ(result.ending, TourEnding::kFailed);
  EXPECT_EQ(result.failure, "Error in OpenDBF 5");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen_.Text(row), std::string(80, ' ')) << row;
  EXPECT_TRUE(fs::is_empty(dir()));
}

TEST_F(TourFaultTest, FailedAppendInStageFiveEndsKeepingTheScreenAndTheTable) {
  for (int i = 0; i < 4; ++i) Key();
  Line("LNAME");
  Key();
  const std::vector<size_t> entry = Lines(kNewEntries);
  // The disk fills up while the new record is typed.
  screen_.Observe([this, last = entry.back()](const MemoryScreen&, size_t taken) {
    if (taken == last) dos::SetDiskBudget(0);
  });
  const TourResult result = Run();

  EXPECT_EQ(result.ending, TourEnding::kEndedScreenKept);
  EXPECT_EQ(result.failure, "Error in PutREC 39");
  EXPECT_EQ(screen_.Text(16, 1, 20), "Error in PutREC 39  ");
  EXPECT_EQ(screen_.Text(15, 18, 24), "PHONE\xF9\xF9\xF9\xF9\xF9:(302)555-0110");
  const auto table = ReadFile(dir() / "ADDRDBF@.DMO");
  ASSERT_GT(table.size(), 8u);
  EXPECT_EQ(table[4], 7);  // the seven records, closed in good order
}

}  // namespace
}  // namespace orvane::demo
