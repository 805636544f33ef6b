// Parsing a table's header: the fixed part, the field descriptors up
// to their terminator, and the plan for decoding each field. Every count and
// length is checked against the header length and the file's size here, so
// the rest of the reader can trust what it is given.
#ifndef ORVANE_READER_HEADER_H_
#define ORVANE_READER_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table_kinds.h"
#include "reader_layout.h"
#include "orvane_reader.h"

namespace orvane::reader {

// How a field's bytes become a value.
enum class Decoding : uint8_t {
  kText,        // C and unknown letters: the bytes as stored
  kNumber,      // N, F: digits as text
  kLogical,     // L
  kDate,        // D: YYYYMMDD
  kInteger,     // I: 32-bit little-endian
  kCurrency,    // Y: 64-bit little-endian, four implied decimals
  kDouble,      // B in Visual FoxPro: 64-bit IEEE double
  kDateTime,    // T: Julian day and milliseconds, 32-bit each
  kMemoText,    // M: a pointer into the memo file
  kMemoBinary,  // G, P, W, and dBASE's B: a pointer into the memo file
  kVarText,     // V: text whose length may be in its last byte
  kVarBinary,   // Q: bytes whose length may be in their last byte
};

// A field's place and decoding. Bits name bits of the _NullFlags field, -1
// when the field has none.
struct FieldPlan {
  Decoding decoding = Decoding::kText;
  int null_bit = -1;       // set: the value is null
  int varlength_bit = -1;  // set: the value is shorter than the field; its length is its last byte
};

struct ParsedHeader {
  const KindFacts* facts = nullptr;
  uint32_t declared_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  uint8_t year = 0, month = 0, day = 0;
  uint8_t language_driver = 0;
  std::vector<Field> fields;  // user fields only
  std::vector<FieldPlan> plans;      // parallel to `fields`
  uint32_t null_flags_offset = 0;    // where _NullFlags lies in the record (0: none)
  uint16_t null_flags_length = 0;
  bool has_memo_fields = false;
  // The byte that ended the field list: 0x0D, 0x0A after a line-end
  // conversion, or something else (0 at the header's end) when the writer
  // left the terminator out.
  uint8_t terminator = 0;
  // Where the descriptors end (the terminator's offset, or the header's
  // length when the list runs to it), and the bytes of a record the
  // descriptors cover, deletion flag and _NullFlags included.
  uint16_t field_list_end = 0;
  uint32_t field_bytes = 0;
};

// Reads the fixed header from `prefix` (its first kFixedHeaderSize bytes, zeros
// past the file's end): the kind,
// the lengths and the count. kBadType with `error` set when the version byte
// is unknown, kNotATable when the lengths cannot be right for a file of
// `file_size`.
[[nodiscard]] Status ParsePrefix(const uint8_t* prefix, uint64_t file_size, ParsedHeader& header,
                                 std::string& error);

// Reads the field descriptors from the whole header (`header.header_length`
// bytes at `bytes`) and plans each field.
[[nodiscard]] Status ParseFields(const uint8_t* bytes, ParsedHeader& header, std::string& error);

// Whether two names are the same, letter case ignored (ASCII).
bool SameLetters(std::string_view a, std::string_view b);

}  // namespace orvane::reader

#endif  // ORVANE_READER_HEADER_H_
