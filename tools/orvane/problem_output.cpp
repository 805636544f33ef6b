// Problem lines of `check`, as text or JSON.
#include "problem_output.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace orvane::tool {
namespace {

// A negative number marks a position that does not apply, written as JSON null.
nlohmann::ordered_json Number(int64_t value) {
  return value < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(value);
}

std::string Location(const Problem& p) {
  std::string where;
  // Skips negatives and separates parts by a space; with block 5, entry -1 and record 7 the result
  // is "block 5 record 7: ".
  auto add = [&](const char* what, int64_t value) {
    if (value < 0) return;
    if (!where.empty()) where += ' ';
    where += what;
    where += ' ';
    where += std::to_string(value);
  };
  add("block", p.block);
  add("entry", p.entry);
  add("record", p.record);
  // No position at all gives an empty prefix, not a lone ": ".
  return where.empty() ? "" : where + ": ";
}

void PrintLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

void PrintProblems(const std::string& file, const std::vector<Problem>& problems, bool json) {
  for (const Problem& p : problems) {
    if (json) {
      // ordered_json keeps the keys in the order written here, so every line has file, kind,
      // block, entry, record and message in turn.
      const nlohmann::ordered_json record = {{"file", file},
                                             {"kind", ProblemKindName(p.kind)},
                                             {"block", Number(p.block)},
                                             {"entry", Number(p.entry)},
                                             {"record", Number(p.record)},
                                             {"message", p.message}};
      // One line without indent; the replace handler puts a replacement character for invalid
      // UTF-8 in a file name or message instead of throwing.
      PrintLine(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } else {
      PrintLine(file + ": " + Location(p) + p.message + " [" + ProblemKindName(p.kind) + "]");
    }
  }
}

void PrintNotListed(const std::string& file, uint64_t count, bool json) {
  // Nothing is printed when every problem was listed.
  if (count == 0) return;
  const std::string message = std::to_string(count) + " more problems not listed";
  if (json) {
    const nlohmann::ordered_json record = {{"file", file},      {"kind", "not-listed"},
                                           {"block", nullptr},  {"entry", nullptr},
                                           {"record", nullptr}, {"message", message}};
    PrintLine(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } else {
    PrintLine(file + ": " + message);
  }
}

}  // namespace orvane::tool
