// How the checking subcommands print problems: one line each, as text
// ("FILE: block 5 entry 3 record 7: message [kind]") or as one JSON object
// with the stable keys file, kind, block, entry, record, message (null where
// a number does not apply).
#ifndef ORVANE_TOOLS_ORVANE_PROBLEM_OUTPUT_H_
#define ORVANE_TOOLS_ORVANE_PROBLEM_OUTPUT_H_

#include <string>
#include <vector>

#include "orvane_inspect.h"

namespace orvane::tool {

void PrintProblems(const std::string& file, const std::vector<Problem>& problems, bool json);
// The line for problems found but not listed.
void PrintNotListed(const std::string& file, uint64_t count, bool json);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_PROBLEM_OUTPUT_H_
