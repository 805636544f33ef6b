// Defining a new table's structure: DefineSTR, CommitSTR and ReturnSTR's
// work once the call frame has run. While a table is being defined its
// header copy is the definition area: the empty header of its layout and the
// descriptors defined so far, from the first descriptor offset (kept in the
// header-length field) to the end (kept in the block-offset field), with no
// terminator until ReturnSTR or CommitSTR writes one.
#ifndef ORVANE_ENGINE_TABLE_TABLE_DEFINE_H_
#define ORVANE_ENGINE_TABLE_TABLE_DEFINE_H_

#include <cstdint>
#include <string>

#include "engine/table/table_control_block.h"
#include "orvane.h"

namespace orvane::table {

// A descriptor's type, length and decimals as they will be stored.
struct FieldShape {
  char type;
  uint8_t length;
  uint8_t decimals;
};

// The 11-byte name a field definition stores for `name`: blanks dropped,
// a-z upper-cased, only A-Z, 0-9 and the layout's extra character, starting
// at or above "A", NUL-padded; kBadFieldName otherwise.
[[nodiscard]] Status BuildName(const std::string& name, const Layout& layout,
                               uint8_t (&out)[kFieldNameSize]);
// The type letter (upper-cased), length and decimals a definition stores,
// checked against the layout's rules (kBadType, kBadFieldLength, kBadDecimals).
[[nodiscard]] Status BuildShape(const std::string& type, int16_t length, int16_t decimals,
                                const Layout& layout, FieldShape& shape);

// Adds (number 0, or the number after the last) or replaces field `number`;
// `number` receives the field's number. Nothing changes on a failure.
[[nodiscard]] Status DefineField(TableControlBlock& table, int16_t& number,
                                 const std::string& name, const std::string& type, int16_t length,
                                 int16_t decimals);

// Completes the header (record length, memo mark, terminator, end mark),
// writes it unless the header is deferred to the close, and opens the table
// for records. On a failure the table stays in definition.
[[nodiscard]] Status CommitStructure(TableControlBlock& table);

// Reports field `number`, or the field named `name` when `number` is 0.
// Outputs are written only on success.
[[nodiscard]] Status ReturnField(TableControlBlock& table, int16_t& number, std::string& name,
                                 std::string& type, int16_t& length, int16_t& decimals);

}  // namespace orvane::table

#endif  // ORVANE_ENGINE_TABLE_TABLE_DEFINE_H_
