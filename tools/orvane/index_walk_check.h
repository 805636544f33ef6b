// Before an index lists a table's records in key order (`cat --order`,
// `find`): the index must be one that the table's records can be found
// through, its tree sound and its key expression compiling over the
// table's fields to keys of the index's kind; and a prefix looked up in a
// numeric index must be a number. Without these a cut index, or the index
// of another table, lists some records or the wrong ones, and succeeds.
#ifndef ORVANE_TOOLS_ORVANE_INDEX_WALK_CHECK_H_
#define ORVANE_TOOLS_ORVANE_INDEX_WALK_CHECK_H_

#include <string>

#include "orvane.hpp"
#include "orvane_reader.h"

namespace orvane::tool {

// Whether the index at `index_path` fits `table` (opened from `table_path`).
// Reports, as about the index, and gives false when it does not.
bool IndexFitsTable(const std::string& index_path, const TableReader& table,
                    const std::string& table_path);

// Whether `prefix` can be looked up in `index` (at `index_path`): any text
// for character keys, a number for numeric ones. Reports and gives false
// when it cannot.
bool PrefixFitsIndex(const std::string& index_path, const Index& index, const std::string& prefix);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_INDEX_WALK_CHECK_H_
