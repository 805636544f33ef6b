// The 33 built-in functions, one handler per Function, and the date
// function of DATE_FORMAT. Each handler pops its arguments (the last one is
// on top) and pushes exactly one result. The evaluator's CALL dispatches here
// by number; the handlers know nothing of the instruction stream beyond the
// one extra operand byte it hands them.
#ifndef ORVANE_ENGINE_EXPR_FUNCTIONS_H_
#define ORVANE_ENGINE_EXPR_FUNCTIONS_H_

#include <string_view>

#include "engine/expr/language.h"
#include "engine/expr/value_stack.h"
#include "orvane.h"

namespace orvane::expr {

// What a function may read besides the stack.
struct CallContext {
  ValueStack& stack;
  std::string_view record;
  double record_number;
  char extra;  // LPAD, RPAD, STRING$: "N" or "C"; INSTR: "2" or "3"; else 0
};

using FunctionHandler = Status (*)(CallContext& call);
extern const FunctionHandler kFunctionHandlers[kFunctionCount];
inline FunctionHandler HandlerOf(Function function) {
  return kFunctionHandlers[static_cast<size_t>(function)];
}

// DATE with `arguments` = "0", "1" or "2".
[[nodiscard]] Status DateFunction(ValueStack& stack, char arguments);

}  // namespace orvane::expr

#endif  // ORVANE_ENGINE_EXPR_FUNCTIONS_H_
