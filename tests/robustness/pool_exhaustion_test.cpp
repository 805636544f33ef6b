// The smallest pool, and a pool whose every cache buffer is locked: the
// calls that need room get 100 or 101 and leave the table and the tree as
// they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/block_cache.h"
#include "engine/core/pool.h"
#include "tests/robustness/workload.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {
namespace {

// Adds nothing to EngineTest; each test sets DBPOOL before calling RestartEngine, so the value is
// already in the environment when the engine starts again.
class PoolExhaustionTest : public EngineTest {};

TEST_F(PoolExhaustionTest, SmallestPoolRunsTheWholeWorkload) {
  ::setenv("DBPOOL", "8", 1);
  // Each mode gets its own restarted engine and must finish with no failure, files that check out,
  // and nothing left open.
  for (bool buffered : {false, true}) {
    RestartEngine();
    WorkloadOptions options;
    options.buffered = buffered;
    const Journal journal = RunWorkload(options);
    EXPECT_EQ(journal.first_failure, 0) << journal.failed_call;
    EXPECT_EQ(CheckFiles(journal), "");
    EXPECT_TRUE(NothingLeftOpen());
  }
}

TEST_F(PoolExhaustionTest, EveryBufferLockedRefusesAndChangesNothing) {
  ::setenv("DBPOOL", "8", 1);
  RestartEngine();
  WorkloadOptions options;
  // This first run creates SWEEP.DBF and SWEEP.NDX; their bytes are kept to compare against once
  // the refused calls are done.
  const Journal done = RunWorkload(options);
  ASSERT_EQ(done.first_failure, 0);
  const Bytes table_before = ReadFile("SWEEP.DBF");
  const Bytes index_before = ReadFile("SWEEP.NDX");

  int16_t table = 0, index = 0, status = 0, type = 0;
  OpenDBF(table, status, "SWEEP", type, kModeBuffered);
  ASSERT_EQ(status, kOk);
  int16_t format = 0, unique = 0, length = 0, numeric = 0;
  std::string expression;
  OpenNDX(index, status, "SWEEP", format, unique, expression, length, numeric, kModeBuffered);
  ASSERT_EQ(status, kOk);
  // Lock every unit that is left.
  std::vector<uint16_t> locked;
  // The loop has no step: it keeps calling LockRun until it returns something other than kOk,
  // saving each unit so it can be unlocked later.
  for (uint16_t unit = 0; core::LockRun(1, unit) == kOk;) locked.push_back(unit);
  std::string record;
  GetREC(table, status, 1.0, record);
  // Either pool status passes; the test does not fix which of the two the engine gives.
  EXPECT_TRUE(status == kPoolFull || status == kPoolRequestTooLarge) << status;
  double number = 0;
  PutREC(table, status, number, " " + std::string(16, 'Z'));
  EXPECT_TRUE(status == kPoolFull || status == kPoolRequestTooLarge) << status;
  AddKEY(index, status, "ZZZZZZZZZZ", 1.0);
  EXPECT_TRUE(status == kPoolFull || status == kPoolRequestTooLarge) << status;
  DeleteKEY(index, status, "A001a     ", 0.0);
  EXPECT_TRUE(status == kPoolFull || status == kPoolRequestTooLarge) << status;
  // Unlocked before closing; if any unlock fails, the ASSERT ends the test before the file
  // comparisons.
  for (uint16_t unit : locked) ASSERT_EQ(core::UnlockRun(unit), kOk);
  CloseNDX(index, status);
  EXPECT_EQ(status, kOk);
  CloseDBF(table, status, kCloseNormal);
  EXPECT_EQ(status, kOk);
  // Equal bytes after both closes show that none of the four refused calls changed either file,
  // even with both opened buffered.
  EXPECT_EQ(ReadFile("SWEEP.DBF"), table_before);
  EXPECT_EQ(ReadFile("SWEEP.NDX"), index_before);
}

}  // namespace
}  // namespace orvane::testing
