// The names of the kinds of problem the inspection functions report, and
// ResolvePath.
#include <iterator>

#include "engine/core/file_layer.h"
#include "engine/platform/dos_names.h"
#include "orvane_inspect.h"

namespace orvane {
namespace {

// In the order of ProblemKind.
constexpr const char* kNames[] = {
    "index-damaged",       "root-out-of-range", "block-out-of-range", "block-past-end",
    "block-reached-twice", "tree-too-deep",     "count-too-large",    "empty-node",
    "empty-subtree",       "mixed-node",        "key-order",          "duplicate-key",
    "separator",           "table-header",      "records-past-count", "count-past-end",
    "cut-short-record",    "end-mark",          "deletion-flag",      "field-bytes",
    "key-expression",      "missing-key",       "extra-entry",        "no-such-record",
};
// If the table and the enum disagree in length, or kNoSuchRecord is not the last kind, this fails
// to compile.
static_assert(std::size(kNames) == kProblemKindCount);
static_assert(static_cast<int>(ProblemKind::kNoSuchRecord) + 1 == kProblemKindCount);

}  // namespace

// The name is normalised with the default extension for its kind, then resolved; must_exist is
// passed through, and the resolver's code is returned as a Status.
Status ResolvePath(const std::string& name, FileKind kind, bool must_exist, std::string& path) {
  core::NormalName normal;
  const auto extension =
      kind == FileKind::kIndex ? core::Extension::kIndex : core::Extension::kTable;
  if (Status s = core::NormaliseName(name, extension, normal); s != kOk) return s;
  return static_cast<Status>(dos::ResolveName(normal.c_str(), must_exist, path));
}

const char* ProblemKindName(ProblemKind kind) {
  const auto i = static_cast<size_t>(kind);
  // A value past the table gives "unknown" rather than reading beyond kNames.
  return i < std::size(kNames) ? kNames[i] : "unknown";
}

}  // namespace orvane
