// What a table becomes in a database: its name there, and one column per
// field with the SQL type a careful person would choose for it (text of the
// field's width, whole numbers as integer or bigint, decimals as numeric of
// the field's width and decimals and never a float, dates, timestamps,
// booleans, bytes), plus `_deleted` when deleted records go along. The type
// names of PostgreSQL and SQLite are one table of data here; the writers
// and the SQL script take them from it.
#ifndef ORVANE_TOOLS_ORVANE_EXPORT_COLUMNS_H_
#define ORVANE_TOOLS_ORVANE_EXPORT_COLUMNS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orvane_reader.h"

namespace orvane::tool {

enum class ColumnType : uint8_t {
  kVarchar,    // C, V: text of at most the field's width
  kText,       // M and letters of no other meaning
  kInteger,    // I, and N/F of at most 9 places without decimals
  kBigint,     // N/F of 10 to 18 places without decimals
  kNumeric,    // N/F with decimals or wider, Y: exact decimals
  kDate,       // D
  kTimestamp,  // T
  kBoolean,    // L, and the _deleted column
  kDouble,     // B of Visual FoxPro: a double as stored
  kBinary,     // G, P, W, Q, and dBASE's binary memo B
  kCount,
};

enum class Dialect : uint8_t { kPostgres, kSqlite };

struct SqlColumn {
  std::string name;  // UTF-8, letters in lower case
  ColumnType type = ColumnType::kText;
  int16_t field = 0;  // field number from 1; 0 for the _deleted column
  int precision = 0;  // kVarchar: the width; kNumeric: the digits
  int scale = 0;      // kNumeric: the digits after the point
};

// What --deleted asked for: deleted records left out, or kept with a
// _deleted column saying which they are.
enum class DeletedRows : uint8_t { kSkip, kInclude };

struct TablePlan {
  std::string name;  // the database table's name, unquoted
  std::vector<SqlColumn> columns;
  DeletedRows deleted = DeletedRows::kSkip;
};

// The database table name for a table file: its name without the directory
// and the .dbf ending, in lower case.
std::string TableNameFor(std::string_view path);

// The plan for `table`: one column per field, in field order, named by the
// field's name in lower case (decoded from the table's code page), and the
// _deleted column last when `deleted` is kInclude.
TablePlan PlanTable(const TableReader& table, std::string name, DeletedRows deleted);

// The column's SQL type in `dialect` ("varchar(20)", "numeric(10,2)"). In
// SQLite, decimals of more than 15 digits are text: its numbers would round them.
std::string ColumnTypeName(const SqlColumn& column, Dialect dialect);

// `name` as a quoted SQL identifier: in double quotes, each double quote
// doubled (the standard form; SQLite and psql scripts read it).
std::string QuoteIdentifier(std::string_view name);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_EXPORT_COLUMNS_H_
