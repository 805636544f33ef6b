// Field access: selecting a field of a table by number or by the caller's
// name, and GetFLD and PutFLD's work of moving field bytes between the
// caller's record string and a field variable, unconverted. Also the one way
// the table calls hand a text back in a caller's string.
#ifndef ORVANE_ENGINE_TABLE_TABLE_FIELDS_H_
#define ORVANE_ENGINE_TABLE_TABLE_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/table/table_control_block.h"
#include "orvane.h"

namespace orvane::table {

// Selects a field: by `number` when it is not 0 (taken unsigned; beyond the
// last field gives kNoSuchField), else by `name`: 1 to 10 characters counted
// before blanks are dropped (else kBadFieldName), blanks dropped and a-z
// upper-cased, compared with each stored name and its NUL in order
// (kNoSuchField when none is equal).
[[nodiscard]] Status SelectField(const TableControlBlock& table, int16_t number,
                                 const std::string& name, FieldInfo& field);

// Makes `var` exactly `count` bytes long (through the host, only when its
// length differs) and copies `bytes` into it.
void SetCallerString(std::string& var, const void* bytes, size_t count);

// GetFLD: the selected field's bytes from `record` into `data`; `number`
// and `name` receive the field's number and stored name.
[[nodiscard]] Status GetField(const TableControlBlock& table, int16_t& number, std::string& name,
                              std::string& data, const std::string& record);
// PutFLD: `data` into the selected field of `record`. `number` and `name`
// are set also when `data` has the wrong length (kBadFieldLength).
[[nodiscard]] Status PutField(const TableControlBlock& table, int16_t& number, std::string& name,
                              const std::string& data, std::string& record);

}  // namespace orvane::table

#endif  // ORVANE_ENGINE_TABLE_TABLE_FIELDS_H_
