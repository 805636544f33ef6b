// The expression compiler: one pass of recursive descent over the tokens of
// an expression, emitting the instructions of instructions.h in postfix
// order straight into the caller's compiled string. Its external interface
// is just Compile; the call frame, the work area and the fields' description
// are its callers'.
#ifndef ORVANE_ENGINE_EXPR_COMPILER_H_
#define ORVANE_ENGINE_EXPR_COMPILER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/host/host_services.h"
#include "engine/expr/field_source.h"
#include "orvane.h"

namespace orvane::expr {

// The compiler's private work area: 512 words. The type stack fills it from
// the start (4 bytes an entry) and the parser's nesting is charged from the
// end, so that nesting too deep fails with kNoRoom instead of exhausting the
// process stack.
constexpr uint16_t kWorkAreaWords = 512;
constexpr uint32_t kWorkAreaBytes = 2 * kWorkAreaWords;

// Compiles `text` over the fields `fields` describes (null: none) into
// `compiled`, which is overwritten from offset 0 and cut to the code's
// length. On success the code ends with END and `type` is "C", "N", "L" or
// "O" (empty expression); after a failure in the expression it ends with BAD
// after whatever was emitted before, `type` is "E", and the first failure's
// code is returned. `area` must hold kWorkAreaWords words.
[[nodiscard]] Status Compile(std::string_view text, const FieldSource* fields,
                             host::WorkArea& area, std::string& compiled, char& type);

}  // namespace orvane::expr

#endif  // ORVANE_ENGINE_EXPR_COMPILER_H_
