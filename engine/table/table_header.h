// The table header as the engine works on it: accepting a header read from a
// file, the facts kept in it (record count, record length, last-update
// date), the field positions of the header copy, and writing the header back.
// Opening and closing the file around these steps is table_open.h's.
#ifndef ORVANE_ENGINE_TABLE_TABLE_HEADER_H_
#define ORVANE_ENGINE_TABLE_TABLE_HEADER_H_

#include <cstdint>

#include "engine/core/file_layer.h"
#include "engine/platform/dos.h"
#include "engine/table/table_control_block.h"
#include "orvane.h"

namespace orvane::table {

// The layout a version byte names (bits 4 and 7 cleared: 2 or 3), or
// kNotATable.
[[nodiscard]] Status KindOfVersion(uint8_t version, uint8_t& kind);

// Checks the first `length` bytes of a header of `layout` (all of it, as
// read from the file) by the acceptance rules: record length within the
// layout's limit, a terminator within the field limit and inside the
// header, known type letters, and field lengths that add up to the record
// length. kNotATable when any rule is broken. Reads nothing past `length`.
[[nodiscard]] Status AcceptHeader(const uint8_t* header, uint32_t length, const Layout& layout);

// The header length a dBASE III layout header states (from its first 32 bytes).
uint16_t StatedHeaderLength(const uint8_t* header);

// Facts kept in the header bytes.
uint32_t HeaderRecordCount(const uint8_t* header, const Layout& layout);
void SetHeaderRecordCount(uint8_t* header, const Layout& layout, uint32_t count);
uint16_t HeaderRecordLength(const uint8_t* header, const Layout& layout);
void StampDate(uint8_t* header, const Layout& layout, const dos::Date& date);

// Fills the field-position word of every descriptor of an open table's
// header copy: 1 for the first field, then each field's position plus its
// length.
void ComputeFieldPositions(TableControlBlock& table);

// Writes the first `count` bytes of the header copy at offset 0 with every
// field-position word 0 in the bytes written; the positions in memory are
// the same afterwards, whatever the outcome.
[[nodiscard]] Status WriteHeader(TableControlBlock& table, uint16_t count);

}  // namespace orvane::table

#endif  // ORVANE_ENGINE_TABLE_TABLE_HEADER_H_
