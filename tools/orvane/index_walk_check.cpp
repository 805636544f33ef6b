// The checks made before an index is walked to list a table: the tree by
// CheckIndexTree, the key expression by compiling it over the table, and a
// numeric prefix by reading it as a number.
#include "index_walk_check.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "orvane_inspect.h"
#include "report.h"

namespace orvane::tool {
namespace {

// "numbers" or "text", for keys numeric or not.
const char* KindOfKeys(bool numeric) { return numeric ? "numbers" : "text"; }

}  // namespace

// The checks run in order and the first failure is the only one reported. Each report uses the
// comma operator to report and then give false.
bool IndexFitsTable(const std::string& index_path, const TableReader& table,
                    const std::string& table_path) {
  IndexTree tree;
  if (const Status s = CheckIndexTree(index_path, tree); s != kOk) {
    return ReportStatus(index_path, "reading the index", s), false;
  }
  // The message names only the first of the tree's problems.
  if (!tree.problems.empty()) {
    return ReportError(index_path, "its tree is damaged (" + tree.problems.front().message +
                                       "): `orvane check` lists what is wrong, `orvane repair` "
                                       "rebuilds it"),
           false;
  }
  const std::string& expression = tree.facts.key_expression;
  Result<Expression> compiled = Expression::Compile(expression, table.fields());
  if (!compiled) {
    return ReportError(index_path, "its key expression " + Quoted(expression) +
                                       " does not compile over the fields of " + table_path +
                                       " (" + std::to_string(compiled.status().code()) +
                                       "): it is the index of another table"),
           false;
  }
  // An expression giving text over a numeric index, or a number over a character index, fails here
  // even though it compiles.
  if ((compiled->type() == 'N') != tree.facts.numeric) {
    return ReportError(index_path, "its keys are " + std::string(KindOfKeys(tree.facts.numeric)) +
                                       "; its key expression " + Quoted(expression) + " gives " +
                                       KindOfKeys(!tree.facts.numeric) + " over the fields of " +
                                       table_path + ": it is the index of another table"),
           false;
  }
  return true;
}

// Character indexes take any prefix. For numeric ones, blanks on both ends and one leading '+' are
// dropped, and what remains must parse whole as a finite number. For example, " +12.5 " passes,
// "12abc" fails because parsing stops early, and an empty or all-blank prefix fails.
bool PrefixFitsIndex(const std::string& index_path, const Index& index, const std::string& prefix) {
  if (index.info().numeric_flag == 0) return true;
  std::string_view text = prefix;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!text.empty() && error == std::errc() && end == text.data() + text.size() &&
      std::isfinite(value)) {
    return true;
  }
  return ReportError(index_path, "its keys are numbers; the prefix " + Quoted(prefix) +
                                     " is not a number"),
         false;
}

}  // namespace orvane::tool
