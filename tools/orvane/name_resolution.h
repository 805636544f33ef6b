// The names a command is given, resolved once, the way the calls resolve
// them (ResolvePath: blanks dropped, matched without regard to case, .DBF or
// .NDX added to a name without a dot), so that the command and the calls
// work on one file from then on. Two files that answer to one name (a.dbf
// and A.DBF) are an error naming both: the calls would take one of them, a
// person may well mean the other.
#ifndef ORVANE_TOOLS_ORVANE_NAME_RESOLUTION_H_
#define ORVANE_TOOLS_ORVANE_NAME_RESOLUTION_H_

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "orvane_inspect.h"

namespace orvane::tool {

enum class Existence { kMustExist, kMayBeNew };

// The path `name` stands for: the existing file's, or (kMayBeNew) the one
// the calls would create. Reports, as about `name`, a name the calls refuse
// (naming their limit), one no file answers to, or one two files answer to;
// gives nullopt then.
std::optional<std::string> ResolveName(const std::string& name, FileKind kind,
                                       Existence existence);

// For the file options of the commands that only read: each name becomes
// the path of the existing file it stands for (a table, else an index, for
// `kind` nullopt), and a name two files answer to is refused there. A name
// that resolves to no file is kept, for the command to report as it opens it.
CLI::Validator ResolvedName(std::optional<FileKind> kind);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_NAME_RESOLUTION_H_
