// CompileOver: the compiler over a caller's description of fields.
#include <cctype>
#include <cstdint>

#include "engine/core/frame.h"
#include "engine/expr/compiler.h"
#include "engine/expr/field_source.h"
#include "engine/expr/work_area_lease.h"
#include "orvane_compile.h"

namespace orvane {
namespace {

// A memo field's pointer the evaluator reads as a number: ten digits.
constexpr int16_t kMemoDigits = 10;

// The evaluator's reading of a field's bytes, by the field's type letter;
// 0 for a field it cannot read (another type, or a binary memo pointer).
char ReadAs(const Field& field) {
  switch (field.type) {
    case 'C': case 'D': case 'L': case 'N': return field.type;
    case 'M': return field.length == kMemoDigits ? 'M' : 0;
    case 'F': return 'N';
    default: return 0;
  }
}

bool SameName(std::string_view stored, std::string_view wanted) {
  if (stored.size() != wanted.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(stored[i])) !=
        std::toupper(static_cast<unsigned char>(wanted[i]))) {
      return false;
    }
  }
  return true;
}

class DescribedFields : public expr::FieldSource {
 public:
  explicit DescribedFields(const std::vector<Field>& fields) : fields_(fields) {}
  bool Find(std::string_view name, expr::FieldRef& ref) const override {
    for (const Field& field : fields_) {
      if (!SameName(field.name, name)) continue;
      const char type = ReadAs(field);
      if (type == 0 || field.length < 1 || field.length > UINT8_MAX || field.offset < 0 ||
          field.offset > UINT16_MAX) {
        return false;
      }
      ref = {type, static_cast<uint16_t>(field.offset), static_cast<uint8_t>(field.length)};
      return true;
    }
    return false;
  }

 private:
  const std::vector<Field>& fields_;
};

}  // namespace

Status CompileOver(const std::string& text, const std::vector<Field>& fields,
                   std::string& compiled, std::string& type) {
  int16_t status = 0;
  core::RunCall(status, core::PoolUse::kNotNeeded, [&]() -> Status {
    expr::WorkAreaLease lease;
    if (!lease.obtained()) return kNoWorkArea;
    const DescribedFields source(fields);
    char letter = 0;
    const Status result = expr::Compile(text, &source, lease.area(), compiled, letter);
    type.assign(1, letter);
    return result;
  });
  return static_cast<Status>(status);
}

}  // namespace orvane
