// One field's value as a database column takes it (a SqlCell), made from the
// reader's FieldValue by the column's type. Values reach a database only as
// cells: bound one by one (SQLite) or in a COPY stream (PostgreSQL, the SQL
// script), never pasted into SQL.
#ifndef ORVANE_TOOLS_ORVANE_EXPORT_CELLS_H_
#define ORVANE_TOOLS_ORVANE_EXPORT_CELLS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "export_columns.h"
#include "orvane_reader.h"

namespace orvane::tool {

struct SqlCell {
  enum class Kind : uint8_t {
    kNull,
    kText,     // `text`: UTF-8 text, a plain decimal number, a date or timestamp in ISO form
    kInteger,  // `integer`
    kReal,     // `real`, a double as the table stores it
    kBoolean,  // `logical`
    kBytes,    // `text`: bytes as stored
  };
  Kind kind = Kind::kNull;
  std::string text;
  int64_t integer = 0;
  double real = 0;
  bool logical = false;
};

// What a table's values lost on the way, counted as they are met: each
// stored as NULL or with U+FFFD, and said in the table's summary.
struct ValueLosses {
  uint64_t unreadable = 0;    // bytes that were no value of their type: NULL
  uint64_t replaced = 0;      // text with bytes outside its code page: U+FFFD
  uint64_t memo_missing = 0;  // memo blocks past the memo file or without one: NULL
};

// The losses in words ("3 values unreadable as their type, stored as NULL;
// ..."), or "" when there were none.
std::string DescribeLosses(const ValueLosses& losses);

// Turns one record's values into cells for a table plan.
class CellMaker {
 public:
  explicit CellMaker(const TablePlan& plan) : plan_(plan), cells_(plan.columns.size()) {}

  // Fills cells() from `record`. false, with `error` saying which record and
  // field and why, when a value would not reach the database as it is (a
  // number with more decimals than its column keeps, a fraction in a whole-number
  // column) or the record cannot be decoded.
  bool Make(const Record& record, std::string& error);
  const std::vector<SqlCell>& cells() const { return cells_; }
  const ValueLosses& losses() const { return losses_; }

 private:
  bool MakeCell(const SqlColumn& column, const Record& record, SqlCell& cell, std::string& error);
  bool Number(const SqlColumn& column, SqlCell& cell, std::string& error);
  bool Misfit(const SqlColumn& column, std::string& error) const;

  const TablePlan& plan_;
  std::vector<SqlCell> cells_;
  FieldValue value_;
  std::string digits_;  // a number's digits, reused from value to value
  ValueLosses losses_;
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_EXPORT_CELLS_H_
