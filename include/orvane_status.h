// Orvane: the meaning of a status as text, one table for every program and
// binding that reports a status to a person ("not a table or header
// inconsistent" for 115).
//
// An addition beside the seventeen calls: it keeps no state and changes
// nothing the calls do.
#ifndef ORVANE_ORVANE_STATUS_H_
#define ORVANE_ORVANE_STATUS_H_

#include <cstdint>
#include <string_view>

namespace orvane {

// The meaning of `status`: every code of orvane.h, the other file-system
// codes the DOS layer passes through, "success" for 0, and
// "unknown status" for any number with no meaning. The text is lower case,
// has no final full stop and lives as long as the program.
std::string_view StatusText(int16_t status);

}  // namespace orvane

#endif  // ORVANE_ORVANE_STATUS_H_
