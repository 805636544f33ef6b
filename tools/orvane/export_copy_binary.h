// Rows in the binary form of PostgreSQL's COPY, which the server takes
// without parsing text: each value in its type's own binary form (integers
// and doubles big-endian, dates as days and timestamps as microseconds from
// 2000-01-01, numeric as base-10000 digits), chosen by the column's type.
//
//   stream  = signature, flags (int32 0), header extension length (int32 0),
//             rows..., trailer (int16 -1)
//   row     = field count (int16), then per field: length (int32; -1 for
//             NULL) and that many bytes
#ifndef ORVANE_TOOLS_ORVANE_EXPORT_COPY_BINARY_H_
#define ORVANE_TOOLS_ORVANE_EXPORT_COPY_BINARY_H_

#include <string>
#include <vector>

#include "export_cells.h"
#include "export_columns.h"

namespace orvane::tool {

// The stream's start and end.
void AppendBinaryHeader(std::string& out);
void AppendBinaryTrailer(std::string& out);

// Appends one row of `cells` for the columns of `plan`. false, with `error`
// saying which column and value, when a cell is no value of its column's
// type (text where an integer column expects digits, say); `out` then holds
// part of a row, and the load must end.
bool AppendBinaryRow(const TablePlan& plan, const std::vector<SqlCell>& cells, std::string& out,
                     std::string& error);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_EXPORT_COPY_BINARY_H_
