// Orvane: a readable listing of a compiled expression, for people who want
// to see what CompEXP made of their expression.
//
// An addition beside the seventeen calls: it keeps no state and changes
// nothing the calls do.
#ifndef ORVANE_ORVANE_PROGRAM_H_
#define ORVANE_ORVANE_PROGRAM_H_

#include <string>
#include <string_view>

namespace orvane {

// One line per instruction of `compiled` (as CompEXP returns it): the
// instruction's offset, its name and its operands, for example
//   0000 PUSH_FIELD 1 12
//   0004 PUSH_TEXT 'ANNE'
//   0011 EQ_LOOSE
//   0012 END L
// Text operands are quoted, with bytes outside printable ASCII as \xNN; a
// CALL names the function by its number. Bytes that are not a complete
// instruction end the listing with a line "nnnn ?? XX". An empty string
// gives an empty listing.
std::string ProgramListing(std::string_view compiled);

}  // namespace orvane

#endif  // ORVANE_ORVANE_PROGRAM_H_
