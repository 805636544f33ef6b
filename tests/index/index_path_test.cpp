// The path stack in pool pages, and what searches do with it when a block
// cannot be read or a page cannot be had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/control_block.h"
#include "engine/core/pool.h"
#include "engine/index/index_control_block.h"
#include "engine/platform/dos.h"
#include "engine/platform/dos_faults.h"
#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

class IndexPathTest : public IndexTest {};

TEST_F(IndexPathTest, PairsSpanSeveralPagesAndComeBackInReverse) {
  ASSERT_EQ(Create("P.NDX", 3, 4), kOk);
  core::ControlBlock slot;
  ASSERT_EQ(core::LookupOpen(handle_, core::SlotKind::kIndex, slot), kOk);
  index::IndexControlBlock icb(slot);
  const uint32_t pairs = 2 * index::kPairsPerPage + 5;  // three pages
  for (uint32_t k = 0; k < pairs; ++k) {
    ASSERT_EQ(index::PushPath(icb, static_cast<uint16_t>(1000 + k), static_cast<uint8_t>(k)), kOk);
  }
  EXPECT_EQ(index::PathDepth(icb), pairs);
  for (uint32_t k = pairs; k-- > 0;) {
    ASSERT_TRUE(index::PopPath(icb));
    EXPECT_EQ(icb.current_block(), 1000 + k);
    EXPECT_EQ(icb.current_entry(), static_cast<uint8_t>(k));
  }
  EXPECT_FALSE(index::PopPath(icb));
  EXPECT_EQ(icb.current_entry(), index::kBeforeFirst);
  EXPECT_EQ(icb.path_stack(), 0);
  // Every page went back to the pool: as many one-unit runs can be locked
  // as before.
  for (uint32_t k = 0; k < 400; ++k) ASSERT_EQ(index::PushPath(icb, 1, 1), kOk);
  index::ClearPath(icb);
  EXPECT_EQ(icb.path_stack(), 0);
  EXPECT_EQ(index::PathDepth(icb), 0u);
}

TEST_F(IndexPathTest, FailedReadLeavesThePositionBeforeTheFirstKey) {
  ASSERT_EQ(Create("R.NDX", 3, 4), kOk);
  for (int k = 0; k < 300; ++k) ASSERT_EQ(Add(std::to_string(1000 + k), k + 1), kOk);
  ASSERT_EQ(Close(), kOk);
  ASSERT_EQ(Open("R.NDX"), kOk);  // nothing of the tree is cached yet
  dos::FailNthCall(dos::Service::kRead, 2, dos::kAccessDenied);
  EXPECT_EQ(Get(kKeyFind, "1150").status, kDosAccessDenied);
  dos::ClearFaults();
  const Found f = Get(kKeyNext);
  EXPECT_EQ(f.key, "1000");
  EXPECT_EQ(Get(kKeyPrevious).status, kEndOfIndex);
}

TEST_F(IndexPathTest, WalkThatCannotGoOnSaysSoInsteadOfEndingEarly) {
  // A buffered index in the smallest pool, full of dirty blocks: the units
  // the walk needs must first be written back, and the disk is full.
  ::setenv("DBPOOL", "8", 1);
  ASSERT_EQ(Create("W.NDX", 3, 5, false, false, kModeCreateReplace + kModeBuffered), kOk);
  for (int k = 0; k < 3000; ++k) ASSERT_EQ(Add(std::to_string(10000 + (k * 7) % 3000), k + 1), kOk);
  for (uint32_t nth = 1; nth <= 200; ++nth) {
    dos::FailNthCall(dos::Service::kWrite, nth, dos::kDiskFull);
  }
  Found f = Get(kKeyFirst);
  for (int steps = 0; f.status == kOk && steps < 5000; ++steps) f = Get(kKeyNext);
  EXPECT_EQ(f.status, kDosDiskFull);  // not 123: the walk did not reach the end
  // Once the disk takes writes again every key is still there.
  dos::ClearFaults();
  EXPECT_EQ(Walk().size(), 3000u);
}

}  // namespace
}  // namespace orvane::testing
