// TableExpression: the fields' description, and each record as the
// expression reads it.
#include "table_expression.h"

#include <cstdio>

#include "report.h"

namespace orvane::tool {
namespace {

constexpr int16_t kIntegerWidth = 11;  // -2147483648

}  // namespace

std::unique_ptr<TableExpression> TableExpression::Make(const std::string& path,
                                                       const TableReader& table,
                                                       const std::string& text, bool logical) {
  std::vector<Field> described;
  std::vector<int16_t> integers;
  int32_t after = table.record_length();
  for (const Field& field : table.fields()) {
    if (field.type != 'I') {
      described.push_back(field);  // the compiler knows the types it can read
    } else if (field.length == 4) {
      Field number = field;
      number.type = 'N';
      number.length = kIntegerWidth;
      number.decimals = 0;
      number.offset = after;
      after += kIntegerWidth;
      described.push_back(number);
      integers.push_back(field.number);
    }
  }
  Result<Expression> compiled = Expression::Compile(text, described);
  if (!compiled) {
    ReportStatus(path, "CompEXP", compiled.status().code());
    // An unknown name may be a field left out of the description, hence the hint.
    if (compiled.status().code() == kBadFieldName) {
      ReportError(path, "expressions know fields of types C, N, F, L, D and I");
    }
    return nullptr;
  }
  if (logical && compiled->type() != 'L') {
    ReportError(path, "--where needs a logical expression; \"" + text + "\" gives type " +
                          std::string(1, compiled->type()));
    return nullptr;
  }
  return std::unique_ptr<TableExpression>(new TableExpression(
      path, std::move(compiled).value(), std::move(integers), table.record_length()));
}

const Record& TableExpression::View(const Record& record) {
  if (integers_.empty()) return record;
  std::string& bytes = extended_.bytes();
  // The copy is cut or space-padded to exactly record_length_ so that the digits land at the
  // offsets Make gave them.
  bytes.assign(record.bytes(), 0, record_length_);
  bytes.resize(record_length_, ' ');
  extended_.set_number(record.number());
  for (const int16_t number : integers_) {
    // A value that cannot be read or is not an integer leaves eleven spaces, a blank number.
    char digits[kIntegerWidth + 1] = "           ";
    if (record.Value(number, value_).ok() && value_.kind == ValueKind::kInteger) {
      // The buffer holds eleven columns plus the NUL; snprintf right-aligns the value and
      // truncates anything wider.
      std::snprintf(digits, sizeof digits, "%11lld", static_cast<long long>(value_.integer));
    }
    bytes.append(digits, kIntegerWidth);
  }
  return extended_;
}

std::optional<std::string> TableExpression::Evaluate(const Record& record) {
  Result<std::string> result = expression_->Evaluate(View(record));
  if (!result) {
    ReportStatus(path_, "EvalEXP", result.status().code());
    return std::nullopt;
  }
  return std::move(result).value();
}

std::optional<bool> TableExpression::Test(const Record& record) {
  const std::optional<std::string> result = Evaluate(record);
  if (!result) return std::nullopt;
  // Only the exact text "T" passes; "F" or any other text fails.
  return *result == "T";
}

}  // namespace orvane::tool
