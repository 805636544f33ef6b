// An expression of the library's language over a table of any kind, for
// --where and `eval`: compiled over a description of the table's fields
// (orvane_compile.h), with I fields shown to the expression as numbers of
// eleven digits placed after the record, and evaluated on each record the
// reader hands out. No file is made or opened for it.
#ifndef ORVANE_TOOLS_ORVANE_TABLE_EXPRESSION_H_
#define ORVANE_TOOLS_ORVANE_TABLE_EXPRESSION_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvane.hpp"
#include "orvane_reader.h"

namespace orvane::tool {

class TableExpression {
 public:
  // Compiles `text` over `table`'s fields; reports the problem as about
  // `path` and gives nullptr when it cannot. With `logical`, an expression
  // of another type is refused too (as --where needs).
  static std::unique_ptr<TableExpression> Make(const std::string& path, const TableReader& table,
                                               const std::string& text, bool logical);

  const Expression& expression() const { return *expression_; }
  // The result for `record` as EvalEXP gives it; nullopt after a failure,
  // which it has reported.
  std::optional<std::string> Evaluate(const Record& record);
  // Whether `record` passes (a logical expression); nullopt after a failure.
  std::optional<bool> Test(const Record& record);

 private:
  TableExpression(std::string path, Expression expression, std::vector<int16_t> integers,
                  size_t record_length)
      : path_(std::move(path)),
        expression_(std::move(expression)),
        integers_(std::move(integers)),
        record_length_(record_length) {}
  // The record as the expression reads it: the record itself, or a copy
  // with the I fields' digits after it.
  const Record& View(const Record& record);

  std::string path_;
  std::optional<Expression> expression_;
  std::vector<int16_t> integers_;  // the I fields' numbers, in the order their digits follow
  size_t record_length_;
  Record extended_;
  FieldValue value_;
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_TABLE_EXPRESSION_H_
