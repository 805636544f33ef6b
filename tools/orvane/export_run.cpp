// RunExport: worker threads take the tables in turn; the main thread draws
// the progress bar until they are done, then prints the summary.
#include "export_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

#include "progress.h"
#include "report.h"

namespace orvane::tool {
namespace {

// While workers run, the main thread wakes at least this often to redraw the bar.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

// Where Ctrl-C leaves its mark: the run under way's flag (lock-free, so a
// signal handler may store to it).
std::atomic<bool>* interrupt_flag = nullptr;

// It only stores to the atomic, which is what a signal handler may do.
void OnInterrupt(int) {
  if (interrupt_flag != nullptr) interrupt_flag->store(true);
}

// Ctrl-C and SIGTERM set `flag` while the object lives.
class InterruptGuard {
 public:
  // Keeps the handlers that were in place before, for the destructor to put back.
  explicit InterruptGuard(std::atomic<bool>& flag) {
    interrupt_flag = &flag;
    int_ = std::signal(SIGINT, OnInterrupt);
    term_ = std::signal(SIGTERM, OnInterrupt);
  }
  // The handlers are put back before the pointer is cleared. The guard is made after the Run that
  // owns the flag, so the flag outlives it.
  ~InterruptGuard() {
    std::signal(SIGINT, int_);
    std::signal(SIGTERM, term_);
    interrupt_flag = nullptr;
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  void (*int_)(int);
  void (*term_)(int);
};

// The tables still to start, the outcomes so far, and the worker count.
struct Run {
  // `running` is jobs clamped to 1 through the table count: 8 jobs for 3 tables start 3 workers,
  // and 0 jobs start 1. With no tables, one worker starts and finds nothing to take. Each outcome
  // starts as kNotStarted.
  Run(const std::vector<Source>& tables, Target& into, const LoadSettings& how, unsigned jobs)
      : sources(tables),
        target(into),
        settings(how),
        outcomes(tables.size()),
        running(std::clamp<unsigned>(jobs, 1,
                                     static_cast<unsigned>(std::max<size_t>(tables.size(), 1)))) {}

  const std::vector<Source>& sources;
  Target& target;
  const LoadSettings& settings;
  LoadProgress progress;
  std::vector<LoadOutcome> outcomes;
  // The index of the next table to take; fetch_add hands each index to only one worker.
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex lock;
  std::condition_variable done;
  unsigned running;  // workers not yet done
};

void Work(Run& run) {
  for (;;) {
    // Checked before a table is taken, so none starts after a failure or Ctrl-C. A load under way
    // is not stopped by `failed`, only by the interrupt flag inside LoadTable.
    if (run.failed.load() || run.progress.interrupted.load()) break;
    const size_t n = run.next.fetch_add(1);
    if (n >= run.sources.size()) break;
    LoadOutcome outcome = LoadTable(run.sources[n], run.target, run.settings, run.progress);
    if (outcome.state == LoadOutcome::State::kFailed) run.failed.store(true);
    // Only the worker that took n writes outcomes[n], and the main thread reads them after join.
    run.outcomes[n] = std::move(outcome);
  }
  // `running` is decremented under the lock so that the main thread's wait cannot miss the last
  // notify.
  const std::lock_guard<std::mutex> hold(run.lock);
  --run.running;
  run.done.notify_one();
}

// `status` ends as the last failure's code: ReportError's result for a failed load, or
// kExitFailure for one never started. Loaded tables leave it as it is.
int Summarize(const Run& run) {
  int status = kExitOk;
  for (size_t n = 0; n < run.sources.size(); ++n) {
    const Source& source = run.sources[n];
    const LoadOutcome& outcome = run.outcomes[n];
    switch (outcome.state) {
      case LoadOutcome::State::kLoaded: {
        const std::string losses = DescribeLosses(outcome.losses);
        std::printf("%s: %llu record%s into %s%s\n", source.path.c_str(),
                    static_cast<unsigned long long>(outcome.rows), outcome.rows == 1 ? "" : "s",
                    source.name.c_str(), losses.empty() ? "" : (" (" + losses + ")").c_str());
        break;
      }
      case LoadOutcome::State::kFailed:
        std::printf("%s: failed, nothing loaded\n", source.path.c_str());
        status = ReportError(source.path, outcome.error);
        break;
      case LoadOutcome::State::kNotStarted:
        std::printf("%s: not loaded\n", source.path.c_str());
        status = kExitFailure;
        break;
    }
  }
  return status;
}

}  // namespace

int RunExport(const std::vector<Source>& sources, Target& target, const LoadSettings& settings,
              unsigned jobs) {
  Run run(sources, target, settings, jobs);
  const InterruptGuard guard(run.progress.interrupted);
  std::vector<std::thread> workers;
  // One thread is started per counted worker, and each runs Work until the tables run out or a
  // stop is asked for.
  for (unsigned i = 0; i < run.running; ++i) workers.emplace_back(Work, std::ref(run));
  {
    // The total is kUnitsPerTable per table, 3000000 for three tables. The bar's scope closes
    // before the summary prints.
    Progress bar("exporting " + std::to_string(sources.size()) + " tables",
                 static_cast<double>(sources.size() * LoadProgress::kUnitsPerTable));
    std::unique_lock<std::mutex> hold(run.lock);
    // wait_for returns false on each timeout, when the bar is redrawn, and true once `running`
    // reaches 0.
    while (!run.done.wait_for(hold, kRedrawEvery, [&run] { return run.running == 0; })) {
      bar.Redraw(static_cast<double>(run.progress.units.load()));
    }
  }
  for (std::thread& worker : workers) worker.join();
  const int status = Summarize(run);
  // An interrupt replaces the summary's status.
  if (run.progress.interrupted.load())
    return ReportUsage("interrupted; no table under way was kept");
  return status;
}

}  // namespace orvane::tool
