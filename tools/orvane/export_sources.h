// The tables one `export` loads: the tables named, and every table in the
// directories named, each with the database table name it becomes.
#ifndef ORVANE_TOOLS_ORVANE_EXPORT_SOURCES_H_
#define ORVANE_TOOLS_ORVANE_EXPORT_SOURCES_H_

#include <string>
#include <vector>

namespace orvane::tool {

struct Source {
  std::string path;  // as named, or found in a directory
  std::string name;  // the database table's name
};

// Expands `inputs`: a directory gives every file in it and below it whose
// name ends in .dbf in any letter case, in name order; anything else is a
// table's name. `table_name`, when given, names the one table there must
// be. false, reported, when a directory cannot be read or holds no table,
// or two tables would get the same name.
bool FindSources(const std::vector<std::string>& inputs, const std::string& table_name,
                 std::vector<Source>& sources);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_EXPORT_SOURCES_H_
