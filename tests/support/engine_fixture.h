// The fixture of every engine test: a fresh temporary directory as the
// current directory (temp_dir.h), a fresh engine (no pool, no open files, no
// planned faults, the DOS date fixed at 5 March 2026), the fixed host
// installed, and no DB* variables set. Everything is put back in TearDown.
#ifndef ORVANE_TESTS_SUPPORT_ENGINE_FIXTURE_H_
#define ORVANE_TESTS_SUPPORT_ENGINE_FIXTURE_H_

#include "tests/support/fixed_host.h"
#include "tests/support/temp_dir.h"

namespace orvane::testing {

class EngineTest : public TempDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the engine afresh, as a new process would (the pool is made again
  // on the next call, from the environment as it is then).
  void RestartEngine();

  FixedHost& host() { return host_; }

 private:
  FixedHost host_;
};

}  // namespace orvane::testing

#endif  // ORVANE_TESTS_SUPPORT_ENGINE_FIXTURE_H_
