// The names of the kinds of problem the inspection functions report.
#include <iterator>

#include "orvane_inspect.h"

namespace orvane {
namespace {

// In the order of ProblemKind.
constexpr const char* kNames[] = {
    "index-damaged",      "root-out-of-range", "block-out-of-range", "block-past-end",
    "block-reached-twice", "tree-too-deep",    "count-too-large",    "empty-node",
    "empty-subtree",      "mixed-node",        "key-order",          "duplicate-key",
    "separator",          "table-header",      "records-past-count", "count-past-end",
    "cut-short-record",   "end-mark",          "deletion-flag",      "field-bytes",
};
static_assert(std::size(kNames) == kProblemKindCount);
static_assert(static_cast<int>(ProblemKind::kFieldBytes) + 1 == kProblemKindCount);

}  // namespace

const char* ProblemKindName(ProblemKind kind) {
  const auto i = static_cast<size_t>(kind);
  return i < std::size(kNames) ? kNames[i] : "unknown";
}

}  // namespace orvane
