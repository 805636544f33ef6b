// The I/O fault sweep: the scripted workload is run once per DOS call it
// makes, with that one call failing, and once per write with the disk full
// from that write on. Whether a run reports its failure or absorbs it
// harmlessly (and then finishes as a clean run would), it must leave nothing
// open and leave files that either open and hold what the calls that
// reported success promised, or are refused with a status. The tests assert
// exactly that; how many runs reported and how many absorbed is printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/platform/dos_faults.h"
#include "tests/robustness/workload.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {
namespace {

constexpr uint16_t kWriteFault = 29;  // DOS: write fault

struct Sweep {
  int runs = 0;
  int reported = 0;  // runs whose failure reached a caller
  int absorbed = 0;  // runs in which the failing call did no harm
};

class IoFaultSweepTest : public EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  WorkloadOptions Options() const {
    WorkloadOptions options;
    options.buffered = GetParam();
    return options;
  }

  // A fresh engine in an empty directory.
  void Fresh() {
    RestartEngine();
    for (const char* name : {"SWEEP.DBF", "SWEEP.NDX"}) std::filesystem::remove(dir() / name);
  }

  // How many calls of `service` a fault-free run makes.
  uint32_t CallsOf(dos::Service service) {
    Fresh();
    const Journal clean = RunWorkload(Options());
    const uint32_t calls = dos::CallCount(service);
    EXPECT_EQ(clean.first_failure, 0) << clean.failed_call;
    EXPECT_EQ(CheckFiles(clean), "");
    return calls;
  }

  // One run with a fault planned by `plan`; checks it and counts it.
  template <typename Plan>
  void RunWithFault(const std::string& label, Plan&& plan, Sweep& sweep) {
    Fresh();
    plan();
    const Journal journal = RunWorkload(Options());
    dos::ClearFaults();
    ++sweep.runs;
    if (journal.first_failure != 0) ++sweep.reported;
    // A failure that no call reported must have been harmless: the workload
    // then finished with every call reporting success, and the strict checks
    // of a clean run below hold.
    if (journal.first_failure == 0) ++sweep.absorbed;
    EXPECT_TRUE(NothingLeftOpen()) << label;
    EXPECT_EQ(CheckFiles(journal), "") << label << " (first failure " << journal.first_failure
                                       << " in " << journal.failed_call << ")";
  }
};

TEST_P(IoFaultSweepTest, AnyFailingCallLeavesNothingOpenAndLosesNothingPromised) {
  Sweep sweep;
  const dos::Service services[] = {dos::Service::kCreate, dos::Service::kOpen,
                                   dos::Service::kClose,  dos::Service::kRead,
                                   dos::Service::kWrite,  dos::Service::kSeek,
                                   dos::Service::kFindFirst};
  for (dos::Service service : services) {
    const uint32_t calls = CallsOf(service);
    for (uint32_t nth = 1; nth <= calls; ++nth) {
      const std::string label = "service " + std::to_string(static_cast<int>(service)) +
                                ", call " + std::to_string(nth);
      RunWithFault(label, [&] { dos::FailNthCall(service, nth, kWriteFault); }, sweep);
    }
  }
  std::printf("%d runs: %d failures reported, %d absorbed without harm\n", sweep.runs,
              sweep.reported, sweep.absorbed);
}

TEST_P(IoFaultSweepTest, FullDiskAtAnyWriteLeavesNothingOpenAndLosesNothingPromised) {
  Sweep sweep;
  // The disk fills up at each write of a fault-free run in turn...
  const uint32_t writes = CallsOf(dos::Service::kWrite);
  for (uint32_t nth = 1; nth <= writes; ++nth) {
    RunWithFault("full from write " + std::to_string(nth),
                 [&] { dos::SetDiskFullFromWrite(nth); }, sweep);
  }
  // ...and part-way through a write: the writes are 512-byte blocks,
  // headers and records, so a step of 97 bytes lands inside every one.
  int64_t written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir())) {
    written += static_cast<int64_t>(entry.file_size());
  }
  for (int64_t budget = 0; budget < written; budget += 97) {
    RunWithFault("budget " + std::to_string(budget), [&] { dos::SetDiskBudget(budget); }, sweep);
  }
  std::printf("%d runs: %d failures reported, %d absorbed without harm\n", sweep.runs,
              sweep.reported, sweep.absorbed);
}

INSTANTIATE_TEST_SUITE_P(Modes, IoFaultSweepTest, ::testing::Values(false, true),
                         [](const auto& mode) { return mode.param ? "Buffered" : "Immediate"; });

}  // namespace
}  // namespace orvane::testing
