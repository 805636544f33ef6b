// Where the compiler finds the fields an expression names: a description of
// each field's type letter, place in the record string and length, looked up
// by name. The calls describe an open table's fields (CompEXP); additions
// describe any table's (CompileOver). The compiler knows nothing else of
// tables.
#ifndef ORVANE_ENGINE_EXPR_FIELD_SOURCE_H_
#define ORVANE_ENGINE_EXPR_FIELD_SOURCE_H_

#include <cstdint>
#include <string_view>

namespace orvane::expr {

// A field as the compiler uses it.
struct FieldRef {
  char type = 0;          // C, N, L, D or M, as the evaluator reads its bytes
  uint16_t position = 0;  // offset of the field in the record string
  uint8_t length = 0;
};

class FieldSource {
 public:
  virtual ~FieldSource() = default;
  // The field `name` names (upper case, blanks removed, at most ten bytes);
  // false when none does.
  virtual bool Find(std::string_view name, FieldRef& field) const = 0;
};

}  // namespace orvane::expr

#endif  // ORVANE_ENGINE_EXPR_FIELD_SOURCE_H_
