// Rewriting files safely: a temporary name beside a file, the rename that
// puts a finished file in place, and backup copies.
#ifndef ORVANE_TOOLS_ORVANE_FILE_SWAP_H_
#define ORVANE_TOOLS_ORVANE_FILE_SWAP_H_

#include <optional>
#include <string>

#include "orvane_inspect.h"

namespace orvane::tool {

// The path the calls take `name` to mean (the existing file, or the one they
// would create); reports and gives nullopt when the name cannot be resolved.
std::optional<std::string> ResolveOrReport(const std::string& name, FileKind kind, bool must_exist);

// A name for a new file in the directory of `path` (a resolved path), one
// the calls keep as it is: "ORV", the process number, then `suffix` (such
// as "I.TMP").
std::string TemporaryBeside(const std::string& path, const char* suffix);

// Renames `from` over `to`; reports and gives false on failure.
bool MoveInPlace(const std::string& from, const std::string& to);

// Copies `path` to `path` + ".bak"; reports and gives nullopt on failure.
std::optional<std::string> BackUp(const std::string& path);

// Removes a temporary file, quietly.
void Discard(const std::string& path);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_FILE_SWAP_H_
