// The engine test fixture.
#include "tests/support/engine_fixture.h"

#include <cstdlib>

#include "engine/core/pool.h"
#include "engine/host/host_services.h"
#include "engine/platform/dos.h"

namespace orvane::testing {

// The DB* variables are removed before RestartEngine, so the pool made on the first engine call
// uses its defaults rather than whatever the machine's environment holds.
void EngineTest::SetUp() {
  TempDirTest::SetUp();
  for (const char* name : {"DBPOOL", "DBHEAP", "DBFILES"}) ::unsetenv(name);
  host::InstallHost(&host_);
  RestartEngine();
}

// Engine state, the date, the DOS version and the host are all undone before leaving the temporary
// directory, so nothing carries into the next test.
void EngineTest::TearDown() {
  core::DiscardPool();
  dos::SetFixedDate({0, 0, 0});
  dos::SetVersion(0);
  host::InstallHost(nullptr);
  TempDirTest::TearDown();
}

void EngineTest::RestartEngine() {
  core::DiscardPool();
  dos::SetFixedDate({2026, 3, 5});
  host_.figures() = host::MemoryFigures{};
}

}  // namespace orvane::testing
