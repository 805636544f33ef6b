// Turning one field's bytes into a FieldValue, for every decoding that
// needs nothing but the field's own bytes, and reading memo pointers. Bytes
// that do not hold a value of their type (a number of asterisks, a date of
// letters) come back null and marked unreadable, never as an invented value.
// Text comes back as stored; the record decodes it from the code page.
#ifndef ORVANE_READER_VALUES_H_
#define ORVANE_READER_VALUES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "header_parse.h"
#include "orvane_reader.h"

namespace orvane::reader {

// Decodes `field` (its bytes) by `decoding`, which is neither memo decoding.
// `short_length` is the varchar length bit's state for kVarText/kVarBinary.
void DecodeValue(Decoding decoding, std::string_view field, bool short_length,
                 FieldValue& value);

// Reads a memo pointer (four bytes binary, or ten digits): true with `block`
// set (0 = no memo), false when the bytes are no block number.
bool MemoBlock(std::string_view field, uint64_t& block);

}  // namespace orvane::reader

#endif  // ORVANE_READER_VALUES_H_
