// Opening, creating, closing and reporting on tables: OpenDBF, CloseDBF and
// StatusDBF's work once the call frame has run. Defining a new table's
// structure is table_define.h's; records and fields are table_records.h's
// and table_fields.h's.
#ifndef ORVANE_ENGINE_TABLE_TABLE_OPEN_H_
#define ORVANE_ENGINE_TABLE_TABLE_OPEN_H_

#include <cstdint>
#include <string>

#include "engine/core/file_layer.h"
#include "engine/table/table_control_block.h"
#include "orvane.h"

namespace orvane::table {

// Opens (mode action 0) or creates (1..3) the table of the normalised name
// `name`. `handle` receives the new handle once a slot is
// claimed, and 0 again when a later step fails; on failure every resource
// taken is given back (slot, header-copy run, file). `table_type` is read on
// create and written on a successful open.
[[nodiscard]] Status OpenTable(const core::NormalName& name, int16_t& handle,
                               int16_t& table_type, int16_t open_mode);

// Writes back the table's cached blocks, brings the header, date and end
// mark up to date when the table was changed (unless `close_mode` is 2),
// closes the file and frees the slot; `handle` becomes 0. With close mode 0
// a header that cannot be written leaves the table open and gives the DOS
// code. Any other failure on the way is reported too, once the table is
// closed.
[[nodiscard]] Status CloseTable(TableControlBlock& table, int16_t close_mode, int16_t& handle);

// StatusDBF's outputs, from the header copy.
struct TableReport {
  int16_t table_type = 0;
  int16_t memo_flag = 0;
  uint32_t record_count = 0;
  int16_t field_count = 0;
  int16_t record_length = 0;
  char last_update[8] = {};  // MM/DD/YY
};
TableReport ReportTable(const TableControlBlock& table);

}  // namespace orvane::table

#endif  // ORVANE_ENGINE_TABLE_TABLE_OPEN_H_
