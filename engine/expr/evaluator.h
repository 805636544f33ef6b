// The expression evaluator: the stack machine that runs a compiled
// expression against one record string and leaves the value as text in the
// caller's result string. Its external interface is just Evaluate; the call
// frame is expr_api.cpp's.
//
// A compiled string is untrusted: every operand is read inside it, a
// truncated instruction or an unknown code gives kBadCompiledExpression,
// and so does a jump that does not lead forward, since the compiler only
// ever jumps forward; the program counter therefore only grows and every
// evaluation ends.
#ifndef ORVANE_ENGINE_EXPR_EVALUATOR_H_
#define ORVANE_ENGINE_EXPR_EVALUATOR_H_

#include <string>
#include <string_view>

#include "orvane.h"

namespace orvane::expr {

// Runs `code` against `record`; `result` receives the value's text on
// success and is left as the stack's scratch on failure (the caller empties
// it). `code` and `record` must not lie in `result`.
[[nodiscard]] Status Evaluate(std::string_view code, double record_number,
                              std::string_view record, std::string& result);

}  // namespace orvane::expr

#endif  // ORVANE_ENGINE_EXPR_EVALUATOR_H_
