// The reader object of orvane_c.h (orvane_reader) and what the files of the
// C interface's reading functions share: the table read, the condition of
// orvane_reader_where, and the thread's last failure sentence.
#ifndef ORVANE_BINDINGS_C_C_READER_H_
#define ORVANE_BINDINGS_C_C_READER_H_

#include <string>

#include "orvane_c.h"
#include "orvane_reader.h"

struct orvane_reader {
  orvane::TableReader table;
  std::string where;  // the compiled condition; empty: every record
};

namespace orvane::c_interface {

// Forgets the thread's last failure, as a call that may fail begins.
void Begin();
// Keeps `sentence` as the thread's last failure and returns `status`.
int Fail(int status, std::string sentence);

// Compiles the condition `text` over the fields of `table` into `code`
// (a logical expression). Returns the compiler's status; `error` says why on
// failure.
[[nodiscard]] int CompileWhere(const TableReader& table, const std::string& text,
                               std::string& code, std::string& error);

// The rows of orvane_reader_columns: see orvane_c.h.
[[nodiscard]] int FillColumns(orvane_reader& reader, double first_record, size_t count,
                              int16_t deleted, const char* records, size_t records_length,
                              orvane_column* columns, size_t column_count,
                              int64_t* record_numbers, int8_t* deleted_flags, size_t& rows,
                              double& next_record);

}  // namespace orvane::c_interface

#endif  // ORVANE_BINDINGS_C_C_READER_H_
