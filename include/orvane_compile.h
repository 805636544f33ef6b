// Orvane: compiling an expression over a description of fields rather than
// over a table the calls have open, so that expressions work over a table of
// any kind (a TableReader's fields) or over a layout a program makes up.
//
// An addition beside the seventeen calls: the compiled program is the one
// CompEXP makes for the same fields, evaluated by EvalEXP (or
// orvane::Expression) over record strings laid out as the description says.
// It keeps no state and changes nothing the calls do.
#ifndef ORVANE_ORVANE_COMPILE_H_
#define ORVANE_ORVANE_COMPILE_H_

#include <string>
#include <vector>

#include "orvane.h"
#include "orvane.hpp"

namespace orvane {

// Compiles `text` as CompEXP does, with the fields of `fields` as the names
// it may use: each field's name (letter case ignored), type letter, offset
// in the record string (the deletion flag is byte 0) and length. Fields the
// expression language reads from their bytes are known: C and D as text, N,
// F and M (a ten-digit memo pointer) as numbers, L as logicals; a field of
// another type, longer than 255 bytes or past the 64 KB a record string's
// offsets reach is not known by name. On success `compiled` holds the
// program and `type` "C", "N", "L" or "O"; otherwise the status CompEXP
// would give (kBadFieldName for an unknown name, ...), `type` "E".
[[nodiscard]] Status CompileOver(const std::string& text, const std::vector<Field>& fields,
                                 std::string& compiled, std::string& type);

}  // namespace orvane

#endif  // ORVANE_ORVANE_COMPILE_H_
