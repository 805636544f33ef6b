// What `check` and `repair` do with a directory: every table under it
// (files named *.dbf in any letter case, found recursively, in name order),
// one summary line per table and a total.
#ifndef ORVANE_TOOLS_ORVANE_TABLE_WALK_H_
#define ORVANE_TOOLS_ORVANE_TABLE_WALK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::tool {

// Whether `target` names a directory.
bool IsDirectory(const std::string& target);

// The tables under the directory `directory`; nullopt, with the reason on
// stderr, when it cannot be read.
std::optional<std::vector<std::string>> TablesUnder(const std::string& directory);

// The tally of a walk, by the exit status of each table.
struct WalkTotal {
  uint64_t ok = 0;        // exit status 0
  uint64_t flagged = 0;   // exit status 1
  uint64_t failed = 0;    // exit status 2
  void Add(int exit_status);
  // The walk's exit status: the worst of its tables'.
  int ExitStatus() const;
};

// "N tables: A ok, B with problems, C could not be checked" (the words for
// B and C given by the command).
void PrintTotal(const WalkTotal& total, const char* flagged, const char* failed);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_TABLE_WALK_H_
