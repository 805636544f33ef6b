// Index headers: what block 0 says in either layout, read and checked from
// its bytes, and the header of a new index. The byte layout is in
// index_layout.h; opening files and keeping the header up to date is
// index_open.cpp's business.
#ifndef ORVANE_ENGINE_INDEX_INDEX_HEADER_H_
#define ORVANE_ENGINE_INDEX_INDEX_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "orvane.h"

namespace orvane::index {

// What an index header says, in either layout.
struct HeaderFacts {
  bool dbase3 = true;
  uint16_t root = 0;
  uint16_t block_count = 0;
  uint8_t key_length = 0;
  uint16_t entry_size = 0;
  uint8_t keys_per_node = 0;
  uint16_t key_type = 0;
  bool unique = false;
  const uint8_t* expression = nullptr;  // points into the header's bytes
  size_t expression_length = 0;
};

// Reads a header of the dBASE III layout (ReadHeader3) or of the dBASE II
// layout (ReadHeader2) from the kBlockSize bytes at `h`. True when its key
// length, entry size, keys per node and expression agree with each other;
// the root and the block count are read but not checked.
bool ReadHeader3(const uint8_t* h, HeaderFacts& facts);
bool ReadHeader2(const uint8_t* h, HeaderFacts& facts);
// The header names a tree: a root that is a node block below the block
// count. A root of 0 is the mark of a file whose tree may be half-changed.
bool NamesTree(const HeaderFacts& facts);
// Reads the header as an index that can be opened: either layout, naming a
// tree. False leaves `facts` unspecified.
bool ReadOpenableHeader(const uint8_t* h, HeaderFacts& facts);

// Whether a new index can be made of OpenNDX's format, key expression and
// key length: kBadType, kKeyExpressionTooLong or kBadKeyLength when not.
[[nodiscard]] Status CheckNewIndex(int16_t format, const std::string& expression,
                                   int16_t key_length);

// The key of a new index from OpenNDX's key length and numeric flag: a
// numeric key holds the layout's number, and the key length given is its
// display width, kept as the key type.
struct NewKey {
  uint8_t key_length = 0;
  uint8_t key_type = 0;
};
NewKey NewKeyOf(bool dbase3, bool numeric, int16_t key_length);

// Writes the kBlockSize bytes of a new index's header at `h`: root block 1,
// two blocks, the sizes derived from `key_length`.
void BuildHeader(uint8_t* h, bool dbase3, bool unique, const std::string& expression,
                 uint8_t key_length, uint8_t key_type);
// Writes the root block and the block count into the header at `h`.
void StoreHeaderTree(uint8_t* h, bool dbase3, uint16_t root, uint16_t block_count);

}  // namespace orvane::index

#endif  // ORVANE_ENGINE_INDEX_INDEX_HEADER_H_
