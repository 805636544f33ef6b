// The block cache: hits and misses, owners side by side, buffered and
// immediate stores, the clock, locked runs, and write-back failures that
// must reach the caller.
#include "engine/core/block_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/pool.h"
#include "engine/platform/dos.h"
#include "engine/platform/dos_faults.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {
namespace {

using core::ControlBlock;

// Each test starts from a made pool, so the unit tables that Claim, Fetch, LockRun and Store rely
// on are already laid out; a failed EnsurePool aborts the test before any cache call runs.
class BlockCacheTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(core::EnsurePool(), kOk);
  }

  // An open slot on a new file of `blocks` blocks, block b filled with 'a' + b.
  ControlBlock OpenFile(const char* name, int blocks, bool buffered) {
    Bytes bytes;
    for (int b = 0; b < blocks; ++b) bytes.insert(bytes.end(), 512, static_cast<uint8_t>('a' + b));
    WriteFile(name, bytes);
    int16_t handle = 0;
    ControlBlock slot;
    // The handle that ClaimSlot reports is not needed here; only the filled slot is returned.
    EXPECT_EQ(core::ClaimSlot(handle, slot), kOk);
    uint8_t dos_handle = 0;
    EXPECT_EQ(dos::Open(name, dos_handle), dos::kSuccess);
    slot.set_file_handle(dos_handle);
    // The buffered flag decides when Store writes: buffered slots leave the block dirty until
    // FlushOwner, and unbuffered ones write before Store returns.
    slot.set_flags(buffered ? core::kFlagBuffered : 0);
    return slot;
  }

  static uint8_t FirstByte(const ControlBlock& slot) { return core::CurrentBytes(slot)[0]; }
  core::Pool pool() { return core::ThePool(); }
};

TEST_F(BlockCacheTest, SecondFetchIsAHit) {
  ControlBlock t = OpenFile("T.BIN", 3, true);
  ASSERT_EQ(core::Fetch(t, 2), kOk);
  const uint16_t unit = t.current_buffer();
  EXPECT_EQ(FirstByte(t), 'c');
  // The read count is taken after block 2 is cached, so the two fetches that follow should add
  // exactly one read: block 0 is a miss, and block 2 is found again in the same unit.
  const uint32_t reads = dos::CallCount(dos::Service::kRead);
  ASSERT_EQ(core::Fetch(t, 0), kOk);
  ASSERT_EQ(core::Fetch(t, 2), kOk);
  EXPECT_EQ(t.current_buffer(), unit);
  EXPECT_EQ(dos::CallCount(dos::Service::kRead), reads + 1);  // only block 0 was read
}

// Both owners ask for block 0, so the cache must tell the entries apart by owner as well as by
// block number; the low state bits under kStateOwnerMask carry the owner.
TEST_F(BlockCacheTest, TwoOwnersCacheBlockZeroSideBySide) {
  ControlBlock a = OpenFile("A.BIN", 1, true);
  ControlBlock b = OpenFile("B.BIN", 2, true);
  ASSERT_EQ(core::Fetch(a, 0), kOk);
  ASSERT_EQ(core::Fetch(b, 1), kOk);
  ASSERT_EQ(core::Fetch(b, 0), kOk);
  EXPECT_NE(a.current_buffer(), b.current_buffer());
  EXPECT_EQ(FirstByte(a), 'a');
  EXPECT_EQ(FirstByte(b), 'a');
  EXPECT_EQ(pool().state(a.current_buffer()) & core::kStateOwnerMask, a.owner());
}

TEST_F(BlockCacheTest, FetchPastTheEndReadsZeros) {
  ControlBlock t = OpenFile("T.BIN", 1, true);
  ASSERT_EQ(core::Fetch(t, 0), kOk);
  // The 0x55 bytes stay in the released unit, so the check below shows that a fetch past the end
  // of a one-block file zeroes the unit rather than reusing what was there.
  std::memset(core::CurrentBytes(t), 0x55, 512);  // leave stale bytes in the unit
  ASSERT_EQ(core::Release(t), kOk);
  ASSERT_EQ(core::Fetch(t, 5), kOk);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(core::CurrentBytes(t)[i], 0) << i;
}

TEST_F(BlockCacheTest, BufferedStoreReachesTheFileOnlyAtFlush) {
  ControlBlock t = OpenFile("T.BIN", 2, true);
  ASSERT_EQ(core::Fetch(t, 1), kOk);
  std::memset(core::CurrentBytes(t), 'X', 512);
  // A buffered Store only marks the unit dirty; the file keeps 'b' at offset 512 until FlushOwner
  // writes it, and after the flush the slot has no current unit.
  ASSERT_EQ(core::Store(t, 1), kOk);
  EXPECT_EQ(ReadFile("T.BIN")[512], 'b');
  EXPECT_NE(pool().state(t.current_buffer()) & core::kStateDirty, 0);
  ASSERT_EQ(core::FlushOwner(t), kOk);
  EXPECT_EQ(ReadFile("T.BIN")[512], 'X');
  EXPECT_EQ(t.current_buffer(), 0);
}

TEST_F(BlockCacheTest, ImmediateStoreIsOnDiskWhenItReturns) {
  ControlBlock t = OpenFile("T.BIN", 2, false);
  // Block 2 lies past the end of a two-block file; the immediate Store extends it to 3 × 512 =
  // 1536 bytes, with the new block starting at offset 1024, and leaves the unit clean.
  ASSERT_EQ(core::Claim(t, 2), kOk);
  std::memset(core::CurrentBytes(t), 'N', 512);
  ASSERT_EQ(core::Store(t, 2), kOk);
  const Bytes bytes = ReadFile("T.BIN");
  ASSERT_EQ(bytes.size(), 1536u);
  EXPECT_EQ(bytes[1024], 'N');
  EXPECT_EQ(pool().state(t.current_buffer()) & core::kStateDirty, 0);
}

TEST_F(BlockCacheTest, StoreDropsOlderCopiesOfTheBlock) {
  ControlBlock t = OpenFile("T.BIN", 1, true);
  ASSERT_EQ(core::Fetch(t, 0), kOk);
  const uint16_t old_unit = t.current_buffer();
  uint16_t run = 0;
  ASSERT_EQ(core::LockRun(1, run), kOk);
  // The slot is pointed at a locked unit outside the cache, so storing block 0 from it has to
  // remove the cached unit that still holds the older copy of block 0.
  t.set_current_buffer(run);  // a private buffer holding newer content
  std::memset(core::UnitBytes(run), 'P', 512);
  ASSERT_EQ(core::Store(t, 0), kOk);
  EXPECT_EQ(pool().state(old_unit), 0);
  EXPECT_EQ(pool().block(old_unit), core::kNoBlock);
}

// Units 0 to 2 are locked when the pool is made, so the 125 claims fill units 3 to 127 and each
// sets its referenced bit. Claim 500 then sweeps once and clears every bit. On the second pass it
// takes unit 3 and leaves the hand at 4.
TEST_F(BlockCacheTest, ClockClearsReferencesThenTakesTheFirstAfterTheHand) {
  ControlBlock t = OpenFile("T.BIN", 1, true);
  core::Pool p = pool();
  // Fill every free unit with a referenced buffer.
  for (uint16_t b = 0; b < 125; ++b) ASSERT_EQ(core::Claim(t, b), kOk);
  EXPECT_EQ(p.hand(), 0);  // the last claim ended at the top of the table
  for (uint32_t u = 3; u < 128; ++u) ASSERT_NE(p.state(u) & core::kStateReferenced, 0);
  ASSERT_EQ(core::Claim(t, 500), kOk);
  EXPECT_EQ(t.current_buffer(), 3);  // first unit after the locked runs, second pass
  for (uint32_t u = 4; u < 128; ++u) EXPECT_EQ(p.state(u) & core::kStateReferenced, 0) << u;
  EXPECT_EQ(p.hand(), 4);
}

TEST_F(BlockCacheTest, NothingClaimableWhenEverythingIsLocked) {
  ControlBlock t = OpenFile("T.BIN", 1, true);
  uint16_t run = 0;
  // LockRun is repeated until it fails, so every unit ends up locked and Claim has nothing it can
  // take.
  while (core::LockRun(1, run) == kOk) {
  }
  EXPECT_EQ(core::Claim(t, 0), kPoolFull);
  // A request for 129 units is larger than the 128-unit pool, so it is refused as too large before
  // any check for free units.
  EXPECT_EQ(core::Claim(t, 0, 129), kPoolRequestTooLarge);
}

TEST_F(BlockCacheTest, LockedRunsArePlacedFromTheTopInStepsOfTheirLength) {
  uint16_t first = 0, second = 0;
  // Runs are placed down from the top of the pool: 128 − 9 = 119, then 119 − 9 = 110. The first
  // unit of a run holds 0x8000 plus the run length, and each later unit holds 0x8000.
  ASSERT_EQ(core::LockRun(9, first), kOk);
  EXPECT_EQ(first, 119);
  ASSERT_EQ(core::LockRun(9, second), kOk);
  EXPECT_EQ(second, 110);
  EXPECT_EQ(pool().state(119), 0x8009);
  EXPECT_EQ(pool().state(120), 0x8000);
  // 256 units is more than the pool holds; 128 units fits the pool size but not the free space,
  // because units 0 to 2 are locked.
  EXPECT_EQ(core::LockRun(256, first), kPoolRequestTooLarge);
  EXPECT_EQ(core::LockRun(128, first), kPoolFull);
  ASSERT_EQ(core::UnlockRun(119), kOk);
  // UnlockRun accepts only the first unit of a run that is still locked; 111 lies inside the run
  // that covers 110 to 118.
  EXPECT_EQ(core::UnlockRun(119), kPoolFull);  // twice
  EXPECT_EQ(core::UnlockRun(111), kPoolFull);  // inside a run
  EXPECT_EQ(core::UnlockRun(999), kPoolFull);  // outside the pool
}

TEST_F(BlockCacheTest, LockRunWritesDirtyBuffersBackFirst) {
  ControlBlock t = OpenFile("T.BIN", 1, true);
  t.set_current_buffer(0);
  core::Pool p = pool();
  // Setting the hand to 127 makes the next claim take unit 127. That is the unit a one-unit
  // LockRun places first (128 − 1), so the run lands on a dirty buffer.
  p.set_hand(127);
  ASSERT_EQ(core::Claim(t, 0), kOk);
  ASSERT_EQ(t.current_buffer(), 127);
  std::memset(core::CurrentBytes(t), 'D', 512);
  ASSERT_EQ(core::Store(t, 0), kOk);
  dos::FailNthCall(dos::Service::kWrite, 1, 29);
  uint16_t run = 0;
  // LockRun returns the error from the failed write-back and leaves unit 127 dirty and unlocked,
  // so a retry writes the 'D' block and then locks the same unit.
  EXPECT_EQ(core::LockRun(1, run), 29);
  EXPECT_NE(p.state(127) & core::kStateDirty, 0);  // still a dirty buffer
  ASSERT_EQ(core::LockRun(1, run), kOk);
  EXPECT_EQ(run, 127);
  EXPECT_EQ(ReadFile("T.BIN")[0], 'D');
}

TEST_F(BlockCacheTest, FailedWriteBackIsReportedNotDropped) {
  ControlBlock t = OpenFile("T.BIN", 2, true);
  ASSERT_EQ(core::Fetch(t, 0), kOk);
  std::memset(core::CurrentBytes(t), 'Z', 512);
  ASSERT_EQ(core::Store(t, 0), kOk);
  ASSERT_EQ(core::Fetch(t, 1), kOk);
  std::memset(core::CurrentBytes(t), 'Y', 512);
  ASSERT_EQ(core::Store(t, 1), kOk);
  dos::FailNthCall(dos::Service::kWrite, 1, 29);
  // The failed write is block 0's, yet block 1 is still written ('Y'). FlushOwner returns the
  // first error only after it has gone through every unit. Every cache unit is then empty,
  // including the one whose write failed.
  EXPECT_EQ(core::FlushOwner(t), 29);  // the first failure, after the whole flush
  const Bytes bytes = ReadFile("T.BIN");
  EXPECT_EQ(bytes[0], 'a');
  EXPECT_EQ(bytes[512], 'Y');
  for (uint32_t u = 3; u < 128; ++u) EXPECT_EQ(pool().state(u), 0) << u;
}

TEST_F(BlockCacheTest, ClaimOverADirtyBufferFailsWhenItsWriteBackFails) {
  ControlBlock t = OpenFile("T.BIN", 1, true);
  // Every cache unit, 3 to 127, ends up holding a dirty block, so the next claim must write one
  // back before it can reuse it.
  for (uint16_t b = 0; b < 125; ++b) {
    ASSERT_EQ(core::Claim(t, b), kOk);
    ASSERT_EQ(core::Store(t, b), kOk);
  }
  dos::FailNthCall(dos::Service::kWrite, 1, 29);
  // When the victim's write-back fails, Claim returns that error, leaves all 125 units dirty and
  // takes nothing; the retry, with no fault queued, succeeds.
  EXPECT_EQ(core::Claim(t, 900), 29);
  core::Pool p = pool();
  int dirty = 0;
  for (uint32_t u = 3; u < 128; ++u) dirty += (p.state(u) & core::kStateDirty) != 0;
  EXPECT_EQ(dirty, 125);
  ASSERT_EQ(core::Claim(t, 900), kOk);
}

TEST_F(BlockCacheTest, ImmediateStoreOnAFullDiskIsReported) {
  ControlBlock t = OpenFile("T.BIN", 1, false);
  ASSERT_EQ(core::Claim(t, 1), kOk);
  // A 100-byte budget is smaller than one 512-byte block, so the immediate write fails with
  // kDosDiskFull and the unit keeps its dirty bit.
  dos::SetDiskBudget(100);
  EXPECT_EQ(core::Store(t, 1), kDosDiskFull);
  EXPECT_NE(pool().state(t.current_buffer()) & core::kStateDirty, 0);
}

TEST_F(BlockCacheTest, ReleaseOutsideThePoolIsRefused) {
  ControlBlock t = OpenFile("T.BIN", 1, true);
  // Unit 0 is one of the units locked at pool creation, and 127 with a count of 2 would run past
  // unit 127, so Release refuses both as outside the cache.
  t.set_current_buffer(0);
  EXPECT_EQ(core::Release(t), kInternalBuffer);
  t.set_current_buffer(127);
  EXPECT_EQ(core::Release(t, 2), kInternalBuffer);
}

}  // namespace
}  // namespace orvane::testing
