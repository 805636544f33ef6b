// Index headers of both layouts: reading and checking block 0, and building
// the header of a new index.
#include "engine/index/index_header.h"

#include <cstring>

#include "engine/core/bytes.h"
#include "engine/index/index_layout.h"

namespace orvane::index {
namespace {

using core::LoadU16;
using core::StoreU16;

// The expression runs up to the first 0 byte inside kExpressionField; a field with no 0 byte fails
// the header. facts.expression points into `text`, so it is only good while those header bytes
// are.
bool FindExpression(const uint8_t* text, HeaderFacts& facts) {
  const void* end = std::memchr(text, 0, kExpressionField);
  if (end == nullptr) return false;
  facts.expression = text;
  facts.expression_length = static_cast<size_t>(static_cast<const uint8_t*>(end) - text);
  return true;
}

// A numeric key must be at least as long as the number it holds, or reading
// it would run past its entry.
bool NumericKeyFits(const HeaderFacts& facts, uint16_t numeric_length) {
  // A key_type of 0 marks a character key, which needs no numeric length.
  return facts.key_type == 0 || facts.key_length >= numeric_length;
}

}  // namespace

bool ReadHeader3(const uint8_t* h, HeaderFacts& facts) {
  const uint16_t key_length = LoadU16(h + kH3KeyLength);
  const uint16_t entry_size = LoadU16(h + kH3EntrySize);
  // facts is filled before any check, so a false return still leaves values in it. The key length
  // is cut to 8 bits here, but the check below tests the full 16-bit value, so a cut value never
  // passes.
  facts = HeaderFacts{true, LoadU16(h + kH3Root), LoadU16(h + kH3BlockCount),
                      static_cast<uint8_t>(key_length), entry_size, 0,
                      LoadU16(h + kH3KeyType), h[kH3Unique] != 0};
  if (!FindExpression(h + kH3Expression, facts)) return false;
  if (key_length < 1 || key_length > kMaxKeyLength) return false;
  if (entry_size < 9 || entry_size > 109) return false;
  // Entry size minus key length must lie in 8..11. For example, key length 100 allows entry sizes
  // 108 and 109.
  if (entry_size - key_length < 8 || entry_size - key_length > 11) return false;
  // The stored keys per node must equal the one derived from the entry size; facts takes the
  // derived value.
  if (LoadU16(h + kH3KeysPerNode) != KeysPerNode(entry_size)) return false;
  facts.keys_per_node = static_cast<uint8_t>(KeysPerNode(entry_size));
  return NumericKeyFits(facts, kH3NumericKeyLength);
}

bool ReadHeader2(const uint8_t* h, HeaderFacts& facts) {
  const uint8_t key_length_plus_2 = h[kH2KeyLengthPlus2];
  const uint8_t entry_size = h[kH2EntrySize];
  // A stored byte below 2 wraps when 2 is subtracted, but the range check below rejects that
  // header.
  facts = HeaderFacts{false, LoadU16(h + kH2Root), LoadU16(h + kH2BlockCount),
                      static_cast<uint8_t>(key_length_plus_2 - 2), entry_size, 0,
                      h[kH2KeyType], false};
  if (!FindExpression(h + kH2Expression, facts)) return false;
  if (key_length_plus_2 < 2 || key_length_plus_2 > kMaxKeyLength + 2) return false;
  if (entry_size < 4 || entry_size > 106) return false;
  // For example, a stored byte of 12 gives key length 10, and only entry sizes 14 and 15 pass.
  if (entry_size - key_length_plus_2 < 2 || entry_size - key_length_plus_2 > 3) return false;
  if (h[kH2KeysPerNode] != KeysPerNode(entry_size)) return false;
  facts.keys_per_node = static_cast<uint8_t>(KeysPerNode(entry_size));
  return NumericKeyFits(facts, kH2NumericKeyLength);
}

bool NamesTree(const HeaderFacts& facts) {
  return facts.root != kHeaderBlock && facts.root < facts.block_count;
}

bool ReadOpenableHeader(const uint8_t* h, HeaderFacts& facts) {
  // The dBASE III layout is tried first, and the dBASE II layout only when that read or NamesTree
  // fails. The second try overwrites facts.
  return (ReadHeader3(h, facts) && NamesTree(facts)) || (ReadHeader2(h, facts) && NamesTree(facts));
}

Status CheckNewIndex(int16_t format, const std::string& expression, int16_t key_length) {
  // The checks run in this order, and the first failure is the status returned.
  if (format != kLayoutDbase2 && format != kLayoutDbase3) return kBadType;
  if (expression.size() > kMaxExpressionLength) return kKeyExpressionTooLong;
  if (key_length <= 0 || key_length > kMaxKeyLength) return kBadKeyLength;
  return kOk;
}

NewKey NewKeyOf(bool dbase3, bool numeric, int16_t key_length) {
  if (!numeric) return NewKey{static_cast<uint8_t>(key_length), 0};
  return NewKey{static_cast<uint8_t>(dbase3 ? kH3NumericKeyLength : kH2NumericKeyLength),
                static_cast<uint8_t>(key_length)};
}

void StoreHeaderTree(uint8_t* h, bool dbase3, uint16_t root, uint16_t block_count) {
  StoreU16(h + (dbase3 ? kH3Root : kH2Root), root);
  StoreU16(h + (dbase3 ? kH3BlockCount : kH2BlockCount), block_count);
}

void BuildHeader(uint8_t* h, bool dbase3, bool unique, const std::string& expression,
                 uint8_t key_length, uint8_t key_type) {
  // Zeroing the whole block leaves unset fields at 0 and ends the copied expression with a 0 byte,
  // as FindExpression requires.
  std::memset(h, 0, kBlockSize);
  if (dbase3) {
    const uint16_t entry_size = EntrySize3(key_length);
    StoreU16(h + kH3KeyLength, key_length);
    StoreU16(h + kH3KeysPerNode, KeysPerNode(entry_size));
    StoreU16(h + kH3KeyType, key_type);
    StoreU16(h + kH3EntrySize, entry_size);
    h[kH3Unique] = unique ? kH3UniqueMark : 0;
    std::memcpy(h + kH3Expression, expression.data(), expression.size());
  } else {
    const uint16_t entry_size = EntrySize2(key_length);
    // This stores the key length plus 2, the form ReadHeader2 subtracts 2 from.
    h[kH2KeyLengthPlus2] = static_cast<uint8_t>(key_length + 2);
    h[kH2EntrySize] = static_cast<uint8_t>(entry_size);
    h[kH2KeysPerNode] = static_cast<uint8_t>(KeysPerNode(entry_size));
    h[kH2KeyType] = key_type;
    std::memcpy(h + kH2Expression, expression.data(), expression.size());
  }
  StoreHeaderTree(h, dbase3, kFirstRoot, kNewIndexBlocks);
}

}  // namespace orvane::index
