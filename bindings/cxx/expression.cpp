// Expression: compiling an expression through CompEXP (or over a description
// of fields) and evaluating the compiled program through EvalEXP.
#include "orvane.hpp"
#include "orvane_compile.h"

namespace orvane {

// With no table, CompEXP receives handle 0, so the text is compiled without any table's fields.
Result<Expression> Expression::Compile(const std::string& text, const Table* table) {
  int16_t status = 0;
  const int16_t handle = table == nullptr ? int16_t{0} : table->handle();
  std::string code, type;
  CompEXP(handle, status, text, code, type);
  if (status != kOk) return StatusValue(status);
  // When the compiler reports an empty result type, the expression's type falls back to 'O'.
  return Expression(text, std::move(code), type.empty() ? 'O' : type[0]);
}

// Compiles against a field description alone, so no open table handle is needed.
Result<Expression> Expression::Compile(const std::string& text, const std::vector<Field>& fields) {
  std::string code, type;
  const Status status = CompileOver(text, fields, code, type);
  if (status != kOk) return StatusValue(status);
  return Expression(text, std::move(code), type.empty() ? 'O' : type[0]);
}

Result<std::string> Expression::Evaluate(const Record& record) const {
  int16_t status = 0;
  std::string result;
  EvalEXP(status, code_, record.number(), record.bytes(), result);
  if (status != kOk) return StatusValue(status);
  return result;
}

// Evaluates against a default-constructed Record.
Result<std::string> Expression::Evaluate() const { return Evaluate(Record()); }

// True only when the result text is exactly "T"; any other text, including "F", gives false. An
// evaluation failure passes its status through instead.
Result<bool> Expression::Test(const Record& record) const {
  Result<std::string> result = Evaluate(record);
  if (!result) return result.status();
  return *result == "T";
}

}  // namespace orvane
