// How the checking subcommands print findings: one line each, as text
// ("FILE: block 5 entry 3 record 7: message [kind]", notes marked "note:")
// or as one JSON object with the stable keys file, finding ("problem" or
// "note"), kind, block, entry, record, message (null where a number does not
// apply).
#ifndef ORVANE_TOOLS_ORVANE_PROBLEM_OUTPUT_H_
#define ORVANE_TOOLS_ORVANE_PROBLEM_OUTPUT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "orvane_inspect.h"

namespace orvane::tool {

// How findings are shown and judged.
struct FindingView {
  bool json = false;
  bool notes = false;   // notes are shown
  bool strict = false;  // notes are shown, and count as problems
  bool lines = true;    // one line per finding (else only counted)
};

// What a list of findings held, as the view judges them: how many of each,
// and the names of their kinds, each once, in the order first met.
struct FindingCount {
  uint64_t problems = 0;
  uint64_t notes = 0;
  std::vector<std::string> problem_kinds;
  std::vector<std::string> note_kinds;
};

// Prints the problems, and the notes when the view shows them, when the
// view prints lines; counts both.
FindingCount PrintFindings(const std::string& file, const std::vector<Problem>& findings,
                           const FindingView& view);
// The line for findings found but not listed.
void PrintNotListed(const std::string& file, uint64_t count, bool json);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_PROBLEM_OUTPUT_H_
