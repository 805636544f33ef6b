// The names of the kinds of finding the inspection functions report and
// whether each is a problem or a note, and ResolvePath.
#include <iterator>

#include "engine/core/file_layer.h"
#include "engine/platform/dos_names.h"
#include "orvane_inspect.h"

namespace orvane {
namespace {

struct KindFacts {
  const char* name;
  Finding finding;
};

constexpr Finding P = Finding::kProblem;
constexpr Finding N = Finding::kNote;

// In the order of ProblemKind.
constexpr KindFacts kKinds[] = {
    {"index-damaged", P},      {"root-out-of-range", P}, {"block-out-of-range", P},
    {"block-past-end", P},     {"block-reached-twice", P}, {"tree-too-deep", P},
    {"count-too-large", P},    {"empty-node", P},        {"empty-subtree", P},
    {"mixed-node", P},         {"key-order", P},         {"duplicate-key", P},
    {"separator", P},          {"table-header", P},      {"records-past-count", P},
    {"count-past-end", P},     {"cut-short-record", P},  {"end-mark", N},
    {"deletion-flag", P},      {"field-bytes", P},       {"key-expression", P},
    {"missing-key", P},        {"extra-entry", P},       {"no-such-record", P},
    {"field-name", P},         {"field-type", P},        {"memo-file-missing", P},
    {"memo-pointer", P},       {"memo-length", P},       {"name-case", N},
    {"name-form", N},          {"field-shape", N},       {"type-for-kind", N},
    {"memo-mark", N},          {"no-fields", N},         {"field-list-end", N},
    {"header-padding", N},     {"record-padding", N},    {"last-update", N},
    {"number-form", N},        {"date-zeros", N},        {"trailing-bytes", N},
};
static_assert(std::size(kKinds) == kProblemKindCount);
static_assert(static_cast<int>(ProblemKind::kTrailingBytes) + 1 == kProblemKindCount);

}  // namespace

Status ResolvePath(const std::string& name, FileKind kind, bool must_exist, std::string& path) {
  core::NormalName normal;
  const auto extension =
      kind == FileKind::kIndex ? core::Extension::kIndex : core::Extension::kTable;
  if (Status s = core::NormaliseName(name, extension, normal); s != kOk) return s;
  return static_cast<Status>(dos::ResolveName(normal.c_str(), must_exist, path));
}

const char* ProblemKindName(ProblemKind kind) {
  const auto i = static_cast<size_t>(kind);
  return i < std::size(kKinds) ? kKinds[i].name : "unknown";
}

Finding FindingOf(ProblemKind kind) {
  const auto i = static_cast<size_t>(kind);
  return i < std::size(kKinds) ? kKinds[i].finding : Finding::kProblem;
}

const char* FindingName(Finding finding) {
  return finding == Finding::kNote ? "note" : "problem";
}

}  // namespace orvane
