// LoadTable: open, plan, begin, one row per record kept, commit. Any failure
// leaves the load uncommitted, so the database rolls it back.
#include "export_load.h"

#include <memory>

namespace orvane::tool {
namespace {

// How many records go by between two reports of progress.
constexpr uint32_t kProgressStep = 1024;

LoadOutcome Failure(std::string error) {
  LoadOutcome outcome;
  outcome.state = LoadOutcome::State::kFailed;
  outcome.error = std::move(error);
  return outcome;
}

// Moves the shared progress to `done` of `count` records of this table.
void Advance(LoadProgress& progress, uint64_t done, uint64_t count, uint64_t& reported) {
  const uint64_t units =
      count == 0 ? LoadProgress::kUnitsPerTable : done * LoadProgress::kUnitsPerTable / count;
  progress.units.fetch_add(units - reported, std::memory_order_relaxed);
  reported = units;
}

}  // namespace

LoadOutcome LoadTable(const Source& source, Target& target, const LoadSettings& settings,
                      LoadProgress& progress) {
  TableReader table;
  if (const Status opened = table.Open(source.path, ReadOptions{settings.encoding});
      opened != kOk) {
    return Failure(table.error() + " (" + std::to_string(opened) + ")");
  }
  const TablePlan plan = PlanTable(table, source.name, settings.deleted);
  std::string error;
  const std::unique_ptr<TableLoad> load = target.Start(error);
  if (!load) return Failure(error);
  if (!load->Begin(plan, settings.existing)) return Failure(load->error());
  CellMaker cells(plan);
  Record record;
  uint64_t rows = 0, reported = 0;
  const uint32_t count = table.record_count();
  for (uint32_t number = 1; number <= count; ++number) {
    if (progress.interrupted.load(std::memory_order_relaxed)) return Failure("interrupted");
    if (number % kProgressStep == 0) Advance(progress, number, count, reported);
    if (const StatusValue read = table.ReadInto(number, record); !read.ok()) {
      return Failure("record " + std::to_string(number) + ": " + table.error() + " (" +
                     std::to_string(read.code()) + ")");
    }
    if (record.deleted() && settings.deleted == DeletedRows::kSkip) continue;
    if (!cells.Make(record, error)) return Failure(error);
    if (!load->Row(cells.cells())) return Failure(load->error());
    ++rows;
  }
  if (progress.interrupted.load() || !load->Commit()) {
    return Failure(progress.interrupted.load() ? "interrupted" : load->error());
  }
  Advance(progress, count, count, reported);
  LoadOutcome outcome;
  outcome.state = LoadOutcome::State::kLoaded;
  outcome.rows = rows;
  outcome.losses = cells.losses();
  return outcome;
}

}  // namespace orvane::tool
