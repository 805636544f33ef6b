// Cells from field values: numbers as plain decimals checked against their
// column, dates checked as days of the calendar, text trimmed as `cat` trims
// it.
#include "export_cells.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace orvane::tool {
namespace {

// An exponent past this cannot fit any column (widths end at 255 places).
constexpr int kMaxExponent = 1000;

// A number's stored text as a plain decimal: digits before the point without
// leading zeros, after it without trailing zeros (views into a scratch string).
struct Decimal {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
};

// Takes what the reader takes as a number: a sign, digits with a point or a
// comma, an exponent. false for anything else (the reader's infinity, NaN).
bool ParseDecimal(std::string_view text, std::string& digits, Decimal& out) {
  size_t at = 0;
  out.negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) out.negative = text[at++] == '-';
  digits.clear();
  long point = -1;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if ((c == '.' || c == ',') && point < 0) {
      point = static_cast<long>(digits.size());
    } else {
      break;
    }
  }
  if (digits.empty()) return false;
  if (point < 0) point = static_cast<long>(digits.size());
  if (at < text.size()) {
    if (text[at] != 'e' && text[at] != 'E') return false;
    if (++at < text.size() && text[at] == '+') ++at;
    int exponent = 0;
    const auto [end, error] =
        std::from_chars(text.data() + at, text.data() + text.size(), exponent);
    if (error != std::errc() || end != text.data() + text.size() ||
        std::abs(exponent) > kMaxExponent) {
      return false;
    }
    point += exponent;
  }
  if (point < 0) {
    digits.insert(0, static_cast<size_t>(-point), '0');
    point = 0;
  }
  if (static_cast<size_t>(point) > digits.size()) digits.resize(static_cast<size_t>(point), '0');
  const std::string_view all(digits);
  out.whole = all.substr(0, static_cast<size_t>(point));
  out.fraction = all.substr(static_cast<size_t>(point));
  out.whole.remove_prefix(std::min(out.whole.find_first_not_of('0'), out.whole.size()));
  while (!out.fraction.empty() && out.fraction.back() == '0') out.fraction.remove_suffix(1);
  if (out.whole.empty() && out.fraction.empty()) out.negative = false;
  return true;
}

void DecimalText(const Decimal& number, std::string& text) {
  text.clear();
  if (number.negative) text += '-';
  text.append(number.whole.empty() ? std::string_view("0") : number.whole);
  if (!number.fraction.empty()) text.append(".").append(number.fraction);
}

std::string_view TrimRightBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// The number the digits of `text` write; `text` holds digits only.
unsigned DigitsValue(std::string_view text) {
  unsigned value = 0;
  for (char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

// YYYYMMDD as YYYY-MM-DD, when it is a day of the calendar from year 1 on.
bool IsoDate(const std::string& digits, std::string& out) {
  if (digits.size() != 8 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const std::string_view text(digits);
  const int year = static_cast<int>(DigitsValue(text.substr(0, 4)));
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(DigitsValue(text.substr(4, 2))),
                                         std::chrono::day(DigitsValue(text.substr(6, 2)))};
  if (year < 1 || !date.ok()) return false;
  out.assign(digits, 0, 4).append("-").append(digits, 4, 2).append("-").append(digits, 6, 2);
  return true;
}

std::string Where(const Record& record, const SqlColumn& column) {
  return "record " + std::to_string(static_cast<uint64_t>(record.number())) + ", field " +
         column.name + ": ";
}

}  // namespace

bool CellMaker::Make(const Record& record, std::string& error) {
  for (size_t i = 0; i < plan_.columns.size(); ++i) {
    if (!MakeCell(plan_.columns[i], record, cells_[i], error)) {
      error = Where(record, plan_.columns[i]) + error;
      return false;
    }
  }
  return true;
}

bool CellMaker::MakeCell(const SqlColumn& column, const Record& record, SqlCell& cell,
                         std::string& error) {
  cell.kind = SqlCell::Kind::kNull;
  if (column.field == 0) {  // the _deleted column
    cell.kind = SqlCell::Kind::kBoolean;
    cell.logical = record.deleted();
    return true;
  }
  if (!record.Value(column.field, value_, &error).ok()) return false;
  if (value_.replaced) ++losses_.replaced;
  switch (value_.kind) {
    case ValueKind::kNull:
      if (value_.unreadable) ++losses_.unreadable;
      return true;
    case ValueKind::kMemoMissing: ++losses_.memo_missing; return true;
    case ValueKind::kText:
    case ValueKind::kMemo:
      if (value_.kind == ValueKind::kText) value_.text.resize(TrimRightBlanks(value_.text).size());
      if (value_.text.empty()) return true;
      cell.kind = column.type == ColumnType::kBinary ? SqlCell::Kind::kBytes : SqlCell::Kind::kText;
      cell.text.swap(value_.text);
      return true;
    case ValueKind::kNumber: return Number(column, cell, error);
    case ValueKind::kInteger:
      cell.kind = SqlCell::Kind::kInteger;
      cell.integer = value_.integer;
      return true;
    case ValueKind::kCurrency:
    case ValueKind::kDateTime:
      cell.kind = SqlCell::Kind::kText;
      cell.text.swap(value_.text);
      return true;
    case ValueKind::kLogical:
      cell.kind = SqlCell::Kind::kBoolean;
      cell.logical = value_.logical;
      return true;
    case ValueKind::kDate:
      if (IsoDate(value_.text, cell.text)) {
        cell.kind = SqlCell::Kind::kText;
      } else {
        ++losses_.unreadable;
      }
      return true;
    case ValueKind::kBinary:
      cell.kind = value_.text.empty() ? SqlCell::Kind::kNull : SqlCell::Kind::kBytes;
      cell.text.swap(value_.text);
      return true;
  }
  return true;
}

// N and F digits checked against their column: a whole-number column takes
// no fraction, a numeric column no more decimals than its scale nor more
// places before the point than its precision leaves; the database would
// round the one and refuse the other.
bool CellMaker::Number(const SqlColumn& column, SqlCell& cell, std::string& error) {
  if (column.type == ColumnType::kDouble) {
    cell.kind = SqlCell::Kind::kReal;
    cell.real = value_.number;
    return true;
  }
  Decimal number;
  if (!ParseDecimal(value_.text, digits_, number)) {
    ++losses_.unreadable;
    return true;
  }
  if (column.type == ColumnType::kInteger || column.type == ColumnType::kBigint) {
    const uint64_t limit = column.type == ColumnType::kInteger
                               ? static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                               : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    const char* end = number.whole.data() + number.whole.size();
    const bool read =
        number.whole.empty() || std::from_chars(number.whole.data(), end, magnitude).ptr == end;
    if (!number.fraction.empty() || !read || magnitude > limit) return Misfit(column, error);
    cell.kind = SqlCell::Kind::kInteger;
    cell.integer =
        number.negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
  }
  if (number.fraction.size() > static_cast<size_t>(column.scale) ||
      number.whole.size() > static_cast<size_t>(column.precision - column.scale)) {
    return Misfit(column, error);
  }
  cell.kind = SqlCell::Kind::kText;
  DecimalText(number, cell.text);
  return true;
}

bool CellMaker::Misfit(const SqlColumn& column, std::string& error) const {
  error =
      value_.text + " does not fit its " + ColumnTypeName(column, Dialect::kPostgres) + " column";
  return false;
}

std::string DescribeLosses(const ValueLosses& losses) {
  std::string text;
  auto add = [&text](uint64_t count, const char* what) {
    if (count == 0) return;
    text += (text.empty() ? "" : "; ") + std::to_string(count) + " " + what;
  };
  add(losses.unreadable, "values unreadable as their type, stored as NULL");
  add(losses.replaced, "texts with bytes outside the code page, stored with U+FFFD");
  add(losses.memo_missing, "memo texts missing, stored as NULL");
  return text;
}

}  // namespace orvane::tool
