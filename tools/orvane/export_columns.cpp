// The column plan of a table: each field's SQL type by its letter, width and
// decimals, the column names, and the type names of both databases.
#include "export_columns.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <memory>

namespace orvane::tool {
namespace {

// The SQL type of each column type; %d stands for the precision (and scale).
struct TypeName {
  ColumnType type;
  const char* postgres;
  const char* sqlite;
};
// type                   PostgreSQL           SQLite
constexpr TypeName kTypeNames[] = {
    {ColumnType::kVarchar,   "varchar(%d)",       "text"},
    {ColumnType::kText,      "text",              "text"},
    {ColumnType::kInteger,   "integer",           "integer"},
    {ColumnType::kBigint,    "bigint",            "integer"},
    {ColumnType::kNumeric,   "numeric(%d,%d)",    "numeric(%d,%d)"},
    {ColumnType::kDate,      "date",              "date"},
    {ColumnType::kTimestamp, "timestamp",         "timestamp"},
    {ColumnType::kBoolean,   "boolean",           "boolean"},
    {ColumnType::kDouble,    "double precision",  "real"},
    {ColumnType::kBinary,    "bytea",             "blob"},
};
static_assert(std::size(kTypeNames) == static_cast<size_t>(ColumnType::kCount));

// The column type of each field letter; letters not listed are text.
// N and F are decided by width and decimals (NumberColumn); B is a double
// only in Visual FoxPro tables, elsewhere dBASE's binary memo.
struct LetterType {
  char letter;
  ColumnType type;
};
// letter  type
constexpr LetterType kLetterTypes[] = {
    {'C', ColumnType::kVarchar},   {'V', ColumnType::kVarchar},
    {'M', ColumnType::kText},      {'D', ColumnType::kDate},
    {'T', ColumnType::kTimestamp}, {'L', ColumnType::kBoolean},
    {'I', ColumnType::kInteger},   {'Y', ColumnType::kNumeric},
    {'N', ColumnType::kNumeric},   {'F', ColumnType::kNumeric},
    {'G', ColumnType::kBinary},    {'P', ColumnType::kBinary},
    {'W', ColumnType::kBinary},    {'Q', ColumnType::kBinary},
    {'B', ColumnType::kBinary},
};

// Whole numbers of up to 9 places always fit a 32-bit integer, of up to 18
// places a 64-bit one.
constexpr int kIntegerPlaces = 9;
constexpr int kBigintPlaces = 18;
// Visual FoxPro's currency: 64 bits in ten-thousandths.
constexpr int kCurrencyPrecision = 19;
constexpr int kCurrencyScale = 4;
constexpr int16_t kDoubleLength = 8;
// SQLite keeps a numeric column's numbers as doubles, exact to 15 digits; a
// wider decimal goes into a text column there, digit for digit.
constexpr int kSqliteExactDigits = 15;

bool IsVisualFoxPro(TableKind kind) {
  return kind == TableKind::kVisualFoxPro || kind == TableKind::kVisualFoxProAutoinc ||
         kind == TableKind::kVisualFoxProVarchar;
}

void NumberColumn(const Field& field, SqlColumn& column) {
  column.precision = std::max<int>(field.length, field.decimals + 1);
  column.scale = field.decimals;
  if (field.decimals > 0 || field.length > kBigintPlaces) return;
  column.type = field.length <= kIntegerPlaces ? ColumnType::kInteger : ColumnType::kBigint;
}

SqlColumn FieldColumn(const Field& field, TableKind kind) {
  SqlColumn column;
  column.field = field.number;
  const auto* found = std::find_if(std::begin(kLetterTypes), std::end(kLetterTypes),
                                   [&](const LetterType& l) { return l.letter == field.type; });
  column.type = found == std::end(kLetterTypes) ? ColumnType::kText : found->type;
  if (field.type == 'B' && IsVisualFoxPro(kind) && field.length == kDoubleLength) {
    column.type = ColumnType::kDouble;
  } else if (field.type == 'Y') {
    column.precision = kCurrencyPrecision;
    column.scale = kCurrencyScale;
  } else if (field.type == 'N' || field.type == 'F') {
    NumberColumn(field, column);
  } else if (column.type == ColumnType::kVarchar) {
    column.precision = std::max<int>(field.length, 1);
  }
  return column;
}

// A field name as a column name: ASCII letters in lower case; a byte outside
// ASCII (no dBASE writer puts one there) becomes '_'.
std::string ColumnName(const Field& field) {
  std::string name;
  for (char c : field.name) {
    const auto byte = static_cast<unsigned char>(c);
    name += byte >= 0x80 ? '_' : static_cast<char>(std::tolower(byte));
  }
  return name.empty() ? "field_" + std::to_string(field.number) : name;
}

}  // namespace

std::string TableNameFor(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (const size_t dot = base.find_last_of('.'); dot != std::string_view::npos && dot > 0) {
    base = base.substr(0, dot);
  }
  std::string name(base);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

TablePlan PlanTable(const TableReader& table, std::string name, DeletedRows deleted) {
  TablePlan plan;
  plan.name = std::move(name);
  plan.deleted = deleted;
  for (const Field& field : table.fields()) {
    SqlColumn column = FieldColumn(field, table.kind());
    column.name = ColumnName(field);
    plan.columns.push_back(std::move(column));
  }
  if (deleted == DeletedRows::kInclude) {
    plan.columns.push_back(SqlColumn{"_deleted", ColumnType::kBoolean, 0, 0, 0});
  }
  return plan;
}

std::string ColumnTypeName(const SqlColumn& column, Dialect dialect) {
  const TypeName& names = kTypeNames[static_cast<size_t>(column.type)];
  const char* format = dialect == Dialect::kPostgres ? names.postgres : names.sqlite;
  if (dialect == Dialect::kSqlite && column.type == ColumnType::kNumeric &&
      column.precision > kSqliteExactDigits) {
    format = "text";
  }
  char text[48];
  std::snprintf(text, sizeof text, format, column.precision, column.scale);
  return text;
}

std::string QuoteIdentifier(std::string_view name) {
  const std::string plain(name);
  const std::unique_ptr<char, decltype(&sqlite3_free)> quoted(
      sqlite3_mprintf("\"%w\"", plain.c_str()), &sqlite3_free);
  return quoted ? std::string(quoted.get()) : std::string();
}

}  // namespace orvane::tool
