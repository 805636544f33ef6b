// Orvane: the text the library's host gives for a number, for programs that
// print numbers beside the library's own results and must print them alike.
//
// An addition beside the seventeen calls: it keeps no state and changes
// nothing the calls do.
#ifndef ORVANE_ORVANE_TEXT_H_
#define ORVANE_ORVANE_TEXT_H_

#include <string>

namespace orvane {

// `value` as the host's number-to-text service writes it, which is also how
// STR and the expression language turn numbers into text: a leading blank for
// zero and positive values or "-" for negative ones, then the shortest digits
// that read back as the same double, positional for the usual magnitudes
// (" .00001", " 1000000000000000") and with an exponent beyond them.
std::string NumberText(double value);

}  // namespace orvane

#endif  // ORVANE_ORVANE_TEXT_H_
