// The SQLite writer of `export`: a table's rows inserted through one
// prepared statement, its values bound one by one, in one transaction.
#ifndef ORVANE_TOOLS_ORVANE_EXPORT_SQLITE_H_
#define ORVANE_TOOLS_ORVANE_EXPORT_SQLITE_H_

#include <memory>
#include <string>

#include "export_target.h"

namespace orvane::tool {

// The SQLite file at `path`, made when missing. A SQLite file takes one
// writer at a time: loads started from several threads take turns, each
// holding the file from Begin to its end.
std::unique_ptr<Target> MakeSqliteTarget(const std::string& path, std::string& error);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_EXPORT_SQLITE_H_
