// Record input and output: GetREC and PutREC's work once the call frame has
// run. Immediate mode moves each record with one positioned read or write on
// the file; buffered mode copies it through the block cache, one piece per
// 512-byte block it spans.
#ifndef ORVANE_ENGINE_TABLE_TABLE_RECORDS_H_
#define ORVANE_ENGINE_TABLE_TABLE_RECORDS_H_

#include <string>

#include "engine/table/table_control_block.h"
#include "orvane.h"

namespace orvane::table {

// Reads record `number` (1..live count) into `record`, which is made exactly
// the record length first when it is not.
[[nodiscard]] Status ReadRecord(TableControlBlock& table, double number, std::string& record);

// Writes `record` over record `number` (1..count) or appends it (count + 1,
// or 0, which then receives the new number). The live count goes up once an
// appended record is written.
[[nodiscard]] Status WriteRecord(TableControlBlock& table, double& number,
                                 const std::string& record);

}  // namespace orvane::table

#endif  // ORVANE_ENGINE_TABLE_TABLE_RECORDS_H_
