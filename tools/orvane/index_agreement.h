// Whether an index agrees with its table: every record's key, computed from
// the index's own key expression, present exactly once with its record
// number, and no entry naming a record the table does not have.
#ifndef ORVANE_TOOLS_ORVANE_INDEX_AGREEMENT_H_
#define ORVANE_TOOLS_ORVANE_INDEX_AGREEMENT_H_

#include <vector>

#include "index_builder.h"
#include "orvane.hpp"
#include "orvane_inspect.h"

namespace orvane::tool {

// The key that rebuilds an index with the facts it has now.
KeySpec SpecOf(const IndexFacts& facts);

// Adds to `problems` what keeps `tree` from agreeing with `table`, the table
// file `file` open. A unique index holds the first record of each key only,
// as AddKEY leaves it.
void CheckAgreement(const std::string& file, const Table& table, const IndexTree& tree,
                    std::vector<Problem>& problems);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_INDEX_AGREEMENT_H_
