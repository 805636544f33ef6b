// Turning one field's bytes into a ForeignValue, for every decoding that
// needs nothing but the field's own bytes, and reading memo pointers. Bytes
// that do not hold a value of their type come back as they are (kText for
// text-like types, kBinary for binary ones), never as an invented value.
#ifndef ORVANE_FOREIGN_FOREIGN_VALUES_H_
#define ORVANE_FOREIGN_FOREIGN_VALUES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foreign_header.h"
#include "orvane_foreign.h"

namespace orvane::foreign {

// Decodes `field` (its bytes) by `decoding`, which is neither memo decoding.
// `short_length` is the varchar length bit's state for kVarText/kVarBinary.
void DecodeValue(Decoding decoding, std::string_view field, bool short_length,
                 ForeignValue& value);

// Reads a memo pointer (four bytes binary, or ten digits): true with `block`
// set (0 = no memo), false when the bytes are no block number.
bool MemoBlock(std::string_view field, uint64_t& block);

}  // namespace orvane::foreign

#endif  // ORVANE_FOREIGN_FOREIGN_VALUES_H_
