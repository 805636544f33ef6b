// The memory pool: sizing from DBPOOL, DBHEAP and DBFILES, the layout of a
// new pool, finding it again after a host reset, and signature damage.
#include "engine/core/pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/control_block.h"
#include "engine/platform/dos.h"
#include "engine/platform/dos_memory.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {
namespace {

using core::Pool;

// Each test builds its own pool, so the environment variables set here are read when that pool is
// made.
class PoolTest : public EngineTest {
 protected:
  Pool Make() {
    EXPECT_EQ(core::EnsurePool(), kOk);
    return core::ThePool();
  }
  // The final 1 makes setenv overwrite any value a previous case left.
  void Set(const char* name, const char* value) { ::setenv(name, value, 1); }
};

TEST_F(PoolTest, DefaultPoolLayout) {
  Pool pool = Make();
  EXPECT_EQ(std::memcmp(pool.base(), "POOL", 4), 0);
  EXPECT_EQ(pool.units(), 128);
  EXPECT_EQ(pool.slot_count(), 15);
  // The default pool is 128 units of 512 bytes, which is 32 paragraphs each. The state table at
  // 276 holds 2 bytes per unit, so the block table starts 256 bytes later, at 532. Units 0 to 2
  // start locked; units 3 to 127 start empty with block 0xFFFF.
  EXPECT_EQ(pool.state_table(), 276);
  EXPECT_EQ(pool.block_table(), 276 + 256);
  EXPECT_EQ(pool.control_table(), 1024);  // D = 2, C = 1
  EXPECT_EQ(pool.own_segment() + 32 * 128, core::LoadU16(pool.base() + core::kPoolEndSegment));
  EXPECT_EQ(pool.state(0), 0x8002);
  EXPECT_EQ(pool.state(1), 0x8000);
  EXPECT_EQ(pool.state(2), 0x8001);
  EXPECT_EQ(pool.hand(), 0);
  for (uint32_t u = 3; u < 128; ++u) {
    ASSERT_EQ(pool.state(u), 0) << u;
    ASSERT_EQ(pool.block(u), 0xFFFF) << u;
  }
}

TEST_F(PoolTest, SizingFromTheEnvironment) {
  struct Case {
    const char* pool;
    const char* heap;
    uint16_t units;
  } cases[] = {
      {"4", nullptr, 16},          // raised to 8 KB
      {"100000", nullptr, 1024},   // the largest free host block (512 KB)
      {nullptr, "600", 16},        // DBHEAP above the host's heap leaves no room
      {"200", nullptr, 400},
      {"", "", 128},               // empty counts as not set
      {"abc", nullptr, 16},        // no number reads as 0, raised to 8
  };
  for (const Case& c : cases) {
    c.pool ? Set("DBPOOL", c.pool) : (void)::unsetenv("DBPOOL");
    c.heap ? Set("DBHEAP", c.heap) : (void)::unsetenv("DBHEAP");
    // Restarting drops the pool made by the previous case, so Make builds a new one from the
    // variables just set.
    RestartEngine();
    EXPECT_EQ(Make().units(), c.units) << (c.pool ? c.pool : "-") << " " << (c.heap ? c.heap : "-");
  }
}

TEST_F(PoolTest, FileHandlesFromDbfiles) {
  struct Case {
    const char* files;
    uint16_t version;
    uint16_t slots;
    uint16_t process_handles;
  } cases[] = {
      {"40", 5, 35, 40}, {"5", 5, 15, 20}, {"300", 5, 15, 20},
      {"10", 5, 5, 20},  {"40", 2, 15, 20},
  };
  for (const Case& c : cases) {
    Set("DBFILES", c.files);
    RestartEngine();
    dos::SetVersion(c.version);
    Pool pool = Make();
    EXPECT_EQ(pool.slot_count(), c.slots) << c.files;
    const uint8_t* psp = dos::SegmentAddress(dos::CurrentPsp());
    EXPECT_EQ(core::LoadU16(psp + dos::kPspHandleCount), c.process_handles) << c.files;
  }
}

TEST_F(PoolTest, EnlargedHandleTableServesEveryHandle) {
  Set("DBFILES", "40");
  Pool pool = Make();
  // With 40 handles, the handle table inside the pool pushes the state table 40 bytes up from 276.
  // Each new handle's entry is read at 276 + h, and the 36th create finds no free entry.
  EXPECT_EQ(pool.state_table(), 276 + 40);
  for (int i = 0; i < 35; ++i) {
    uint8_t h = 0;
    ASSERT_EQ(dos::Create(("F" + std::to_string(i)).c_str(), h), dos::kSuccess) << i;
    EXPECT_NE(pool.base()[276 + h], dos::kClosedHandle);  // the entry lives in the pool
  }
  uint8_t h = 0;
  EXPECT_EQ(dos::Create("LAST", h), dos::kTooManyOpenFiles);
}

TEST_F(PoolTest, ControlBlocksStayBelowTheOwnerLimit) {
  Set("DBPOOL", "100000");
  Set("DBFILES", "255");
  host().figures().largest_block = 2 * 1024 * 1024;
  host().figures().far_heap = 2 * 1024 * 1024;
  Pool pool = Make();
  // Even with 2 MB on offer and DBFILES at 255, the last control block must end within the first
  // 8192 bytes of the pool.
  EXPECT_LE(pool.control_table() + 20u * pool.slot_count(), 8192u);
  EXPECT_GT(pool.slot_count(), 0);
}

TEST_F(PoolTest, TooLittleMemoryFailsOrShrinks) {
  // 1000 paragraphs are 16000 bytes, and 16000 / 512 = 31.25, so 31 whole units fit; 511
  // paragraphs are 8176 bytes, less than 8 KB, so no pool is made.
  dos::SetMemoryLimit(1000);  // paragraphs: 31 whole units
  EXPECT_EQ(Make().units(), 31);
  RestartEngine();
  dos::SetMemoryLimit(511);  // below 8 KB
  EXPECT_EQ(core::EnsurePool(), kPoolDamaged);
}

TEST_F(PoolTest, FoundAgainAfterTheHostForgetsIt) {
  Pool first = Make();
  int16_t handle = 0;
  core::ControlBlock slot;
  ASSERT_EQ(core::ClaimSlot(handle, slot), kOk);
  core::ForgetPoolReference();
  // Once the engine loses its reference, EnsurePool finds the existing pool instead of making one.
  // The pool keeps its base address, its 128 units and the claimed slot, and the new DBPOOL value
  // is not applied.
  Set("DBPOOL", "8");  // read only when a pool is made: ignored here
  Pool again = Make();
  EXPECT_EQ(again.base(), first.base());
  EXPECT_EQ(again.units(), 128);
  core::ControlBlock same;
  ASSERT_EQ(core::LookupSlot(handle, same), kOk);
  EXPECT_TRUE(same.in_use());
}

TEST_F(PoolTest, DamagedSignatureFailsEveryLaterCall) {
  Pool pool = Make();
  // Changing a byte of the "POOL" signature makes EnsurePool report damage, and both the table and
  // index calls pass that status back instead of checking their handle.
  pool.base()[0] = 'X';
  EXPECT_EQ(core::EnsurePool(), kPoolDamaged);
  int16_t handle = 1, status = 0, closeMode = 0;
  CloseDBF(handle, status, closeMode);
  EXPECT_EQ(status, kPoolDamaged);
  std::string key;
  double record = 0;
  GetKEY(handle, status, key, record, kKeyFirst);
  EXPECT_EQ(status, kPoolDamaged);
}

}  // namespace
}  // namespace orvane::testing
