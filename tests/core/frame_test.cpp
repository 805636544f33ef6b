// The frame every call runs: handle checks, the status written last on
// every path, and the first call of a process.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/control_block.h"
#include "engine/core/pool.h"
#include "engine/platform/dos_faults.h"
#include "orvane.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {
namespace {

class FrameTest : public EngineTest {};

// Every call that takes a handle, run with `handle`; returns the status.
std::vector<std::pair<const char*, std::function<int16_t(int16_t)>>> HandleCalls() {
  return {
      {"CloseDBF", [](int16_t h) { int16_t s = 9999; CloseDBF(h, s, kCloseNormal); return s; }},
      {"StatusDBF", [](int16_t h) {
         int16_t s = 9999, t, m, fc, rl; double rc; std::string d;
         StatusDBF(h, s, t, m, rc, fc, rl, d); return s; }},
      {"DefineSTR", [](int16_t h) { int16_t s = 9999, n = 0; DefineSTR(h, s, n, "A", "C", 1, 0); return s; }},
      {"CommitSTR", [](int16_t h) { int16_t s = 9999; CommitSTR(h, s); return s; }},
      {"ReturnSTR", [](int16_t h) {
         int16_t s = 9999, n = 1, l, d; std::string name, type;
         ReturnSTR(h, s, n, name, type, l, d); return s; }},
      {"GetREC", [](int16_t h) { int16_t s = 9999; std::string r; GetREC(h, s, 1.0, r); return s; }},
      {"PutREC", [](int16_t h) { int16_t s = 9999; double n = 0; PutREC(h, s, n, " "); return s; }},
      {"GetFLD", [](int16_t h) {
         int16_t s = 9999, n = 1; std::string name, data; GetFLD(h, s, n, name, data, " "); return s; }},
      {"PutFLD", [](int16_t h) {
         int16_t s = 9999, n = 1; std::string name, rec = " "; PutFLD(h, s, n, name, "x", rec); return s; }},
      {"CloseNDX", [](int16_t h) { int16_t s = 9999; CloseNDX(h, s); return s; }},
      {"AddKEY", [](int16_t h) { int16_t s = 9999; AddKEY(h, s, "K", 1.0); return s; }},
      {"DeleteKEY", [](int16_t h) { int16_t s = 9999; DeleteKEY(h, s, "K", 1.0); return s; }},
      {"GetKEY", [](int16_t h) {
         int16_t s = 9999; std::string k; double r; GetKEY(h, s, k, r, kKeyFirst); return s; }},
      {"CompEXP", [](int16_t h) {
         int16_t s = 9999; std::string c, t; CompEXP(h, s, "1", c, t); return s; }},
  };
}

TEST_F(FrameTest, HandlesOutOfRangeGiveBadHandle) {
  for (const auto& [name, call] : HandleCalls()) {
    // Valid handles run from 1 to 15, so 0, −1 and 16 are all out of range.
    for (int16_t handle : {int16_t{0}, int16_t{-1}, int16_t{16}}) {
      // CompEXP takes 0 as "no table".
      if (handle == 0 && std::string(name) == "CompEXP") continue;
      EXPECT_EQ(call(handle), kBadHandle) << name << " with handle " << handle;
    }
  }
}

// Slot 1 is free under this fixture. DefineSTR and CommitSTR report kStructureState for it, while
// every other call reports kBadHandle.
TEST_F(FrameTest, FreeSlotGivesBadHandleOrStructureState) {
  for (const auto& [name, call] : HandleCalls()) {
    const std::string n = name;
    const int16_t expected = n == "DefineSTR" || n == "CommitSTR" ? kStructureState : kBadHandle;
    EXPECT_EQ(call(1), expected) << name;
  }
}

TEST_F(FrameTest, WrongKindOfSlotGivesBadHandle) {
  ASSERT_EQ(core::EnsurePool(), kOk);
  int16_t index_handle = 0;
  core::ControlBlock slot;
  ASSERT_EQ(core::ClaimSlot(index_handle, slot), kOk);
  slot.set_file_handle(7);
  // The claimed slot is marked as an index, so each table call must refuse it; after it is
  // switched to the table kind, the index call GetKEY must refuse it too.
  slot.set_flags(core::kFlagKindIndex);
  for (const char* table_call : {"StatusDBF", "GetREC", "ReturnSTR", "CloseDBF", "CompEXP"}) {
    for (const auto& [name, call] : HandleCalls()) {
      if (std::string(name) == table_call) {
        EXPECT_EQ(call(index_handle), kBadHandle) << name;
      }
    }
  }
  slot.set_flags(core::kFlagKindTable);
  for (const auto& [name, call] : HandleCalls()) {
    if (std::string(name) == "GetKEY") {
      EXPECT_EQ(call(index_handle), kBadHandle);
    }
  }
  // The slot is given back so the claim does not stay in the pool.
  ASSERT_EQ(core::ReleaseSlot(slot), kOk);
}

TEST_F(FrameTest, FirstCallMakesThePoolEvenWithABadHandle) {
  int16_t handle = 3, status = 0;
  // Even though the handle is refused, the call makes the pool first: one allocation. EnsurePool
  // then finds that pool instead of allocating again.
  CloseDBF(handle, status, kCloseNormal);
  EXPECT_EQ(status, kBadHandle);
  EXPECT_EQ(dos::CallCount(dos::Service::kAllocate), 1u);
  EXPECT_EQ(core::EnsurePool(), kOk);
  EXPECT_EQ(dos::CallCount(dos::Service::kAllocate), 1u);  // found, not made again
}

TEST_F(FrameTest, ExpressionsWithoutATableMakeNoPoolAndStoreSuccessToo) {
  int16_t status = kBadHandle;
  std::string compiled, type, result;
  // CompEXP with table handle 0 and EvalEXP without a table run without making a pool, and they
  // still replace the earlier kBadHandle with kOk. The result is the number right-aligned with a
  // leading space.
  CompEXP(0, status, "1+1", compiled, type);
  EXPECT_EQ(status, kOk);
  status = kBadHandle;
  EvalEXP(status, compiled, 0.0, "", result);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(result, " 2");
  EXPECT_EQ(dos::CallCount(dos::Service::kAllocate), 0u);
}

TEST_F(FrameTest, SuccessOverwritesAnEarlierStatus) {
  int16_t handle = 0, status = kBadHandle, type = kLayoutDbase3;
  // Status starts as kBadHandle in both calls, so kOk afterwards shows that success is written
  // over it; a normal close also sets the handle to 0.
  OpenDBF(handle, status, "S", type, kModeCreateReplace);
  EXPECT_EQ(status, kOk);
  status = kBadHandle;
  CloseDBF(handle, status, kCloseNormal);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(handle, 0);
}

TEST_F(FrameTest, SlotsAreClaimedInOrderAndRunOut) {
  ASSERT_EQ(core::EnsurePool(), kOk);
  std::vector<core::ControlBlock> slots;
  // Handles are handed out from 1 upward, and each new slot holds kSlotTaken as its file handle
  // until a real handle is stored.
  for (int16_t expected = 1; expected <= 15; ++expected) {
    int16_t handle = 0;
    core::ControlBlock slot;
    ASSERT_EQ(core::ClaimSlot(handle, slot), kOk);
    EXPECT_EQ(handle, expected);
    EXPECT_EQ(slot.file_handle(), core::kSlotTaken);
    slots.push_back(slot);
  }
  int16_t handle = 0;
  core::ControlBlock slot;
  EXPECT_EQ(core::ClaimSlot(handle, slot), kTooManyOpenFiles);
  // Releasing the fifth slot (handle 5) frees exactly that handle, and the next claim takes it
  // again.
  ASSERT_EQ(core::ReleaseSlot(slots[4]), kOk);
  ASSERT_EQ(core::ClaimSlot(handle, slot), kOk);
  EXPECT_EQ(handle, 5);
  // Something that is not exactly a slot is refused.
  EXPECT_EQ(core::ReleaseSlot(core::ControlBlock(core::ThePool().base(), 1030)), kBadHandle);
}

}  // namespace
}  // namespace orvane::testing
