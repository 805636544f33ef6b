// CheckTree: the library's tree check, in the form the index tests compare.
#include "tests/index/index_test_support.h"

#include "orvane_inspect.h"

namespace orvane::testing {

// When the check cannot run, only the error is set. Otherwise the first problem found, if any,
// becomes the error text, yet entries and facts are still copied, so a caller can compare both.
TreeReport CheckTree(const std::filesystem::path& path) {
  TreeReport report;
  IndexTree tree;
  if (const Status s = CheckIndexTree(path.string(), tree); s != kOk) {
    report.error = "cannot check the index (" + std::to_string(s) + ")";
    return report;
  }
  if (!tree.problems.empty()) {
    const Problem& p = tree.problems.front();
    report.error = std::string(ProblemKindName(p.kind)) + ": " + p.message + " at block " +
                   std::to_string(p.block);
  }
  for (const IndexEntry& e : tree.entries) report.entries.emplace_back(e.key, e.record);
  for (const IndexEntry& e : tree.inner_copies) report.inner_copies.emplace_back(e.key, e.record);
  report.root = static_cast<uint16_t>(tree.facts.root);
  report.block_count = static_cast<uint16_t>(tree.facts.block_count);
  report.depth = tree.facts.depth;
  return report;
}

}  // namespace orvane::testing
