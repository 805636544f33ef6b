// Engine behaviour as a new program sees it: each scenario runs in a process
// of its own (CTest starts this program once per scenario) and makes its
// first engine call with nothing reset or laid out beforehand, so the pool is
// sized from whatever the process holds at that moment.
//
// Usage: first_call SCENARIO. It works in a new temporary directory, removed
// at the end. Exit status 0 when every check held; each failed check is printed.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/core/bytes.h"
#include "engine/core/pool.h"
#include "engine/platform/dos.h"
#include "engine/platform/dos_memory.h"
#include "orvane.h"

namespace orvane {
namespace {

int g_failures = 0;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::printf("FAILED: %s\n", what.c_str());
  ++g_failures;
}

template <typename T>
void CheckEq(T got, T want, const std::string& what) {
  Check(got == want, what + ": got " + std::to_string(got) + ", want " + std::to_string(want));
}

// The pool's layout after the first call: units, slots, header and
// control-block units, and the process handle table with its standard devices.
void CheckLayout(uint16_t slots, uint16_t process_handles) {
  Check(core::EnsurePool() == kOk, "the pool exists");
  const core::Pool pool = core::ThePool();
  CheckEq<int>(pool.units(), 128, "units (N)");
  CheckEq<int>(pool.slot_count(), slots, "control-block slots (H)");
  const uint16_t state = pool.state_table();
  const int header_units = (state + 4 * pool.units() + 511) / 512;
  const int slot_units = (20 * slots + 511) / 512;
  CheckEq<int>(pool.control_table(), 512 * header_units, "control-block table offset");
  CheckEq<int>(pool.state(0), 0x8000 + header_units, "header run (D)");
  CheckEq<int>(pool.state(header_units), 0x8000 + slot_units, "control-block run (C)");
  CheckEq<int>(pool.state(header_units + slot_units), 0, "first free unit");
  const uint8_t* psp = dos::SegmentAddress(dos::CurrentPsp());
  CheckEq<int>(core::LoadU16(psp + dos::kPspHandleCount), process_handles, "process handles");
  const uint8_t* table = dos::SegmentAddress(core::LoadU16(psp + dos::kPspHandlePointer + 2)) +
                         core::LoadU16(psp + dos::kPspHandlePointer);
  for (int h = 0; h < dos::kStandardHandles; ++h) {
    CheckEq<int>(table[h], h, "standard handle " + std::to_string(h));
  }
}

void CheckDefaultLayout() {
  CheckLayout(15, 20);
  const core::Pool pool = core::ThePool();
  CheckEq<int>(pool.state_table(), 276, "state table offset");
  CheckEq<int>(pool.control_table(), 1024, "control blocks at 1024");
}

int16_t CreateTable(const std::string& name, int16_t& handle) {
  int16_t status = -1, type = kLayoutDbase2;
  OpenDBF(handle, status, name, type, kModeCreateReplace);
  return status;
}

// Creates tables (dBASE II layout: their header copies are small enough for
// 35 to fit the default pool) until one fails; gives how many succeeded and
// checks the failure: status 4, the handle variable untouched, no file left.
int CreateUntilFull(int limit) {
  int made = 0;
  for (; made <= limit; ++made) {
    int16_t handle = 77;
    const std::string name = "T" + std::to_string(made) + ".DBF";
    const int16_t status = CreateTable(name, handle);
    if (status == kOk) continue;
    CheckEq<int>(status, kTooManyOpenFiles, "status of the create past the last slot");
    CheckEq<int>(handle, 77, "handle variable of the failed create");
    Check(!std::filesystem::exists(name), "no file left by the failed create: " + name);
    break;
  }
  return made;
}

void DefineOnHandle(int16_t handle, int16_t want) {
  int16_t status = -1, number = 0, length = 5, decimals = 0;
  DefineSTR(handle, status, number, "NAME", "C", length, decimals);
  CheckEq<int>(status, want, "DefineSTR on handle " + std::to_string(handle));
  CommitSTR(handle, status);
  CheckEq<int>(status, want, "CommitSTR on handle " + std::to_string(handle));
}

const std::map<std::string, std::function<void()>> kScenarios = {
    {"first-open", [] {
       int16_t handle = 0, status = -1, type = 0;
       OpenDBF(handle, status, "MISSING.DBF", type, kModeOpen);
       CheckEq<int>(status, kDosFileNotFound, "open of a missing table");
       CheckDefaultLayout();
     }},
    {"first-close-bad-handle", [] {
       int16_t handle = 9, status = -1;
       CloseDBF(handle, status, kCloseNormal);
       CheckEq<int>(status, kBadHandle, "close of a handle never opened");
       CheckDefaultLayout();
     }},
    {"first-compexp-with-table", [] {
       int16_t status = -1;
       std::string compiled, type;
       CompEXP(3, status, "NAME", compiled, type);
       CheckEq<int>(status, kBadHandle, "CompEXP over a table never opened");
       CheckDefaultLayout();
     }},
    {"first-definestr", [] {
       DefineOnHandle(16, kBadHandle);
       DefineOnHandle(15, kStructureState);
       CheckDefaultLayout();
     }},
    {"sixteenth-create", [] {
       CheckEq(CreateUntilFull(40), 15, "tables open at once");
       DefineOnHandle(16, kBadHandle);
       CheckDefaultLayout();
     }},
    {"dbfiles-40", [] {
       CheckEq(CreateUntilFull(60), 35, "tables open at once");
       CheckLayout(35, 40);
     }},
    {"dbfiles-10", [] {
       CheckEq(CreateUntilFull(60), 5, "tables open at once");
       CheckLayout(5, 20);
     }},
    {"dbfiles-ignored", [] {
       CheckEq(CreateUntilFull(60), 15, "tables open at once");
       CheckDefaultLayout();
     }},
};

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
  if (argc != 2 || orvane::kScenarios.count(argv[1]) == 0) {
    std::fprintf(stderr, "usage: first_call SCENARIO\n");
    return 2;
  }
  std::string directory = (std::filesystem::temp_directory_path() / "orvane-first-XXXXXX").string();
  if (::mkdtemp(directory.data()) == nullptr) return 2;
  std::filesystem::current_path(directory);
  orvane::kScenarios.at(argv[1])();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(directory);
  return orvane::g_failures == 0 ? 0 : 1;
}
