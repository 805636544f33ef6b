// What `repair` leaves alone in a table, said before it changes anything.
#ifndef ORVANE_TOOLS_ORVANE_REPAIR_SCOPE_H_
#define ORVANE_TOOLS_ORVANE_REPAIR_SCOPE_H_

#include <string>

#include "orvane_inspect.h"

namespace orvane::tool {

// For a table the calls do not open (FoxPro, Visual FoxPro, dBASE IV, ...)
// prints "FILE: KIND table: repair mends the record count and end mark
// only; ..." and gives false, with the reason on stderr, when indexes are
// named for it (they are rebuilt through the calls). True otherwise.
bool SayWhatRepairLeaves(const std::string& file, const TableFacts& facts, bool indexes);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_REPAIR_SCOPE_H_
