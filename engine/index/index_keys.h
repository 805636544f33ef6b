// Index keys: turning a caller's text into a key and a key back into text,
// and the key comparison, for character keys and for the numeric keys of
// both layouts (doubles in the dBASE III layout, packed decimal numbers in
// the dBASE II layout). The byte layouts are in index_layout.h; where a key
// is kept during a call is index_control_block.h's business.
#ifndef ORVANE_ENGINE_INDEX_INDEX_KEYS_H_
#define ORVANE_ENGINE_INDEX_INDEX_KEYS_H_

#include <cstdint>
#include <string>

namespace orvane::index {

constexpr uint16_t kPackedSize = 6;

// What a key looks like in one index.
struct KeyShape {
  bool dbase3 = true;
  bool numeric = false;
  uint8_t key_length = 0;  // bytes of key in an entry (8 or 6 for numeric keys)
  uint8_t key_type = 0;    // 0 character; else numeric (dBASE II: the display width)
};

// Makes the key of `text` in `key` (kMaxKeyLength bytes, zero-filled past
// the key) and gives its own compare length: the text's length (at most
// kMaxKeyLength) for a character key, 8 or 6 for a numeric key.
uint8_t KeyFromText(const KeyShape& shape, const std::string& text, uint8_t* key);
// Writes the shape.key_length bytes of an entry's key for `text` at `key`:
// the bytes KeyFromText makes, without filling the rest of a work area.
void EntryKeyFromText(const KeyShape& shape, const std::string& text, uint8_t* key);
// Writes the caller's text of an entry's key into `text` through the host's
// string services (the number text for a dBASE III numeric key).
void TextFromKey(const KeyShape& shape, const uint8_t* key, std::string& text);
// The same text as a new string.
std::string TextFromKey(const KeyShape& shape, const uint8_t* key);

// Compares the search key over `length` bytes with an entry's key: below 0
// when the search key is less, 0 when equal, above 0 when greater.
int CompareKeys(const KeyShape& shape, const uint8_t* search, uint8_t length, const uint8_t* entry);

// A number whose order agrees with CompareKeys over a whole entry key: for a
// numeric key it decides the order alone; for a character key it is the
// first eight bytes (0 past the key), and equal numbers leave the bytes
// after the eighth to decide.
uint64_t KeyOrder(const KeyShape& shape, const uint8_t* key);

// The packed decimal number of a text, and the text of W characters of a
// packed decimal number.
void PackDecimal(const std::string& text, uint8_t* packed);
std::string PackedText(const uint8_t* packed, uint8_t width);

}  // namespace orvane::index

#endif  // ORVANE_ENGINE_INDEX_INDEX_KEYS_H_
