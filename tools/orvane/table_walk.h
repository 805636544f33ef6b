// What `check` and `repair` do with a directory: every table under it
// (files named *.dbf in any letter case, found recursively, in name order),
// one run per table and a total.
#ifndef ORVANE_TOOLS_ORVANE_TABLE_WALK_H_
#define ORVANE_TOOLS_ORVANE_TABLE_WALK_H_

#include <functional>
#include <string>

namespace orvane::tool {

// Whether `target` names a directory.
bool IsDirectory(const std::string& target);

// Runs `run` on every table under `directory` and gives the worst exit
// status of the runs (kExitFailure, with the reason on stderr, when the
// directory cannot be read). When `total` is set it ends with the line
// "N tables: A ok, B <flagged>, C <failed>", by the runs' exit statuses.
int ForEachTable(const std::string& directory, const std::function<int(const std::string&)>& run,
                 bool total, const char* flagged, const char* failed);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_TABLE_WALK_H_
