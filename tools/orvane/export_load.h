// One table's load: the table read through TableReader, its plan made, its
// records turned into cells and handed to the database, in one transaction.
#ifndef ORVANE_TOOLS_ORVANE_EXPORT_LOAD_H_
#define ORVANE_TOOLS_ORVANE_EXPORT_LOAD_H_

#include <atomic>
#include <cstdint>
#include <string>

#include "export_cells.h"
#include "export_sources.h"
#include "export_target.h"

namespace orvane::tool {

struct LoadSettings {
  std::string encoding;  // --encoding; empty: the table's own code page
  DeletedRows deleted = DeletedRows::kSkip;
  Existing existing = Existing::kRefuse;
};

// How far the loads have come, shared by every load of a run: each table
// counts kUnitsPerTable units in all, spread over its records.
struct LoadProgress {
  static constexpr uint64_t kUnitsPerTable = 1000000;
  std::atomic<uint64_t> units{0};
  std::atomic<bool> interrupted{false};  // stop every load now, committing none
};

struct LoadOutcome {
  enum class State : uint8_t { kNotStarted, kLoaded, kFailed };
  State state = State::kNotStarted;
  uint64_t rows = 0;
  ValueLosses losses;
  std::string error;  // kFailed: what went wrong
};

LoadOutcome LoadTable(const Source& source, Target& target, const LoadSettings& settings,
                      LoadProgress& progress);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_EXPORT_LOAD_H_
