// The index file's two layouts, byte by byte: the header block and the node
// blocks of the dBASE III layout (format 3) and the dBASE II layout (format
// 2), the key work area in the pool, the index's control-block fields and the
// path-stack pages. Byte order: little-endian (engine/core/bytes.h). This file
// owns offsets, sizes and limits only; reading and checking them is the
// business of index_node.h, index_open.cpp and index_control_block.h.
//
// The file is a sequence of 512-byte blocks; block n starts at byte 512 * n.
// Block 0 is the header, every other block one node of the B-tree. Block
// numbers are 16 bits wide everywhere; 0xFFFF is the cache's "no block".
//
// dBASE III layout header (block 0):
//   OFFSET SIZE MEANING
//   0      4    root block (the engine uses the low 16 bits; high word 0)
//   4      4    block count = the next block number to use (same treatment)
//   8      4    reserved, 0
//   12     2    key length: 1..100 (character), 8 (numeric)
//   14     2    keys per node = 509 div entry size
//   16     2    key type: 0 character; otherwise numeric (the display width)
//   18     2    entry size = (key length + 11) with the two low bits cleared
//   20     2    reserved, 0
//   22     1    reserved, written as 0 whenever the header is rewritten
//   23     1    unique: 0xFF no two equal keys; 0 duplicates allowed
//   24     101  key expression text (at most 100 characters), then a 0 byte
//   ..511  -    zero
//
// dBASE II layout header (block 0):
//   OFFSET SIZE MEANING
//   0      2    reserved, 0
//   2      2    root block
//   4      2    block count
//   6      1    key length + 2
//   7      1    entry size = key length + 4
//   8      1    keys per node = 509 div entry size
//   9      1    key type: 0 character; otherwise numeric, the display width
//   10     101  key expression text, then a 0 byte
//   ..511  -    zero
//
// Node (every block but 0):
//   PART              dBASE III                       dBASE II
//   count             bytes 0-3 (only byte 0 used)    byte 0
//   entry i           at 4 + i * entry size           at 1 + i * entry size
//     child block     4 bytes (low 16 bits used)      2 bytes
//     record number   4 bytes                         2 bytes
//     key             key length bytes                key length bytes
//     padding         up to the entry size            up to the entry size
//   trailing pointer  the child field of entry count  the same
// A leaf entry has child block 0. A branch entry's key and record number are
// copies of the last leaf entry of its child's subtree. The trailing pointer
// names the subtree of keys greater than every key of the node (0 in a leaf).
//
// Numeric keys: dBASE III an IEEE 754 double (8 bytes); dBASE II a packed
// decimal number (6 bytes): byte 0 bit 7 the sign, bits 0-6 the exponent E;
// bytes 1-5 the ten digits d1..d10, two per byte, the earlier one high. The
// value is 0.d1..d10 * 10^(E - 63); zero is six 0 bytes.
//
// Key work area (the pool's 128-byte work area, rebuilt by every index call):
//   OFFSET SIZE MEANING
//   0      1    compare length: key bytes that comparisons look at
//   1      100  key; character keys followed by 0 bytes up to 100
//   101    4    record number to insert, delete or find (0 = any)
//   105    2    child block of the entry to insert (0 = leaf entry)
//
// Index control block (the 20-byte slot of an open index):
//   OFFSET SIZE MEANING
//   0      1    file handle (0 free, 0xFF while opening)
//   1      1    flags: bits 6-7 kind 01; bit 0 dBASE III layout; bit 2
//                buffered; bit 3 unique; bit 4 header changed; bit 1
//                changing (a call has begun to change nodes of the tree);
//                bit 5 damaged (a call failed part-way through changing
//                the tree, which may now be inconsistent on disk)
//   2      2    not used by an index (0)
//   4      2    current buffer (the cache's)
//   6      2    path stack: the unit of its top page, 0 = empty
//   8      1    keys per node
//   9      1    key type
//   10     2    root block
//   12     2    block count
//   14     2    current block
//   16     1    current entry; 0xFF before the first key, 0xFE after the last
//   17     2    entry size
//   19     1    key length
//
// Path-stack page (a locked run of one pool unit):
//   OFFSET SIZE  MEANING
//   0      2     unit of the previous page, 0 for the first
//   2      2     number of pairs in this page
//   4      3*169 pairs: 16-bit block number, 8-bit entry number
#ifndef ORVANE_ENGINE_INDEX_INDEX_LAYOUT_H_
#define ORVANE_ENGINE_INDEX_INDEX_LAYOUT_H_

#include <cstdint>

#include "engine/core/pool_layout.h"

namespace orvane::index {

constexpr uint32_t kBlockSize = 512;
constexpr uint16_t kHeaderBlock = 0;
constexpr uint16_t kFirstRoot = 1;            // the root of a new or emptied index
constexpr uint16_t kNewIndexBlocks = 2;       // header and an empty root
constexpr uint32_t kBlockLimit = 0xFFFF;      // no node may take this number or beyond
constexpr uint16_t kNodeSpace = 509;          // what keys per node is computed from
constexpr uint16_t kMaxKeyLength = 100;
constexpr uint16_t kMaxExpressionLength = 100;
constexpr uint16_t kExpressionField = kMaxExpressionLength + 1;  // text and its 0 byte

// dBASE III layout header.
constexpr uint16_t kH3Root = 0;
constexpr uint16_t kH3BlockCount = 4;
constexpr uint16_t kH3KeyLength = 12;
constexpr uint16_t kH3KeysPerNode = 14;
constexpr uint16_t kH3KeyType = 16;
constexpr uint16_t kH3EntrySize = 18;
constexpr uint16_t kH3Reserved22 = 22;
constexpr uint16_t kH3Unique = 23;
constexpr uint16_t kH3Expression = 24;
constexpr uint8_t kH3UniqueMark = 0xFF;
constexpr uint16_t kH3EntryOverhead = 8;      // child and record number
constexpr uint16_t kH3NumericKeyLength = 8;
static_assert(kH3Expression + kExpressionField <= kBlockSize);

// dBASE II layout header.
constexpr uint16_t kH2Root = 2;
constexpr uint16_t kH2BlockCount = 4;
constexpr uint16_t kH2KeyLengthPlus2 = 6;
constexpr uint16_t kH2EntrySize = 7;
constexpr uint16_t kH2KeysPerNode = 8;
constexpr uint16_t kH2KeyType = 9;
constexpr uint16_t kH2Expression = 10;
constexpr uint16_t kH2EntryOverhead = 4;
constexpr uint16_t kH2NumericKeyLength = 6;
static_assert(kH2Expression + kExpressionField <= kBlockSize);

// Nodes: widths of the count, of a pointer and of a record number.
struct NodeWidths {
  uint16_t count;
  uint16_t pointer;
  uint16_t record;
};
constexpr NodeWidths kNode3 = {4, 4, 4};
constexpr NodeWidths kNode2 = {1, 2, 2};
static_assert(kNode3.pointer + kNode3.record == kH3EntryOverhead);
static_assert(kNode2.pointer + kNode2.record == kH2EntryOverhead);

// dBASE III entry size of a key length: rounded up to a multiple of 4.
constexpr uint16_t EntrySize3(uint16_t key_length) {
  return static_cast<uint16_t>((key_length + kH3EntryOverhead + 3) & ~3);
}
constexpr uint16_t EntrySize2(uint16_t key_length) {
  return static_cast<uint16_t>(key_length + kH2EntryOverhead);
}
constexpr uint16_t KeysPerNode(uint16_t entry_size) { return kNodeSpace / entry_size; }
static_assert(EntrySize3(10) == 20 && KeysPerNode(20) == 25);
static_assert(EntrySize3(1) == 12 && KeysPerNode(12) == 42);
static_assert(EntrySize3(8) == 16 && KeysPerNode(16) == 31);
static_assert(EntrySize2(10) == 14 && KeysPerNode(14) == 36);
static_assert(EntrySize2(6) == 10 && KeysPerNode(10) == 50);
// Every node this engine creates fits its block with its trailing pointer.
static_assert(kNode3.count + KeysPerNode(EntrySize3(kMaxKeyLength)) * EntrySize3(kMaxKeyLength) +
                  kNode3.pointer <= kBlockSize);
static_assert(kNode3.count + KeysPerNode(12) * 12 + kNode3.pointer <= kBlockSize);
static_assert(kNode2.count + kNodeSpace + kNode2.pointer <= kBlockSize);

// Key work area, within the pool's work area.
constexpr uint16_t kWorkCompareLength = 0;
constexpr uint16_t kWorkKey = 1;
constexpr uint16_t kWorkRecord = kWorkKey + kMaxKeyLength;
constexpr uint16_t kWorkChild = kWorkRecord + 4;
constexpr uint16_t kWorkAreaUsed = kWorkChild + 2;
static_assert(kWorkRecord == 101 && kWorkChild == 105);
static_assert(kWorkAreaUsed <= core::kPoolWorkAreaSize);

// Index control block fields.
constexpr uint16_t kIcbPathStack = 6;
constexpr uint16_t kIcbKeysPerNode = 8;
constexpr uint16_t kIcbKeyType = 9;
constexpr uint16_t kIcbRoot = 10;
constexpr uint16_t kIcbBlockCount = 12;
constexpr uint16_t kIcbCurrentBlock = 14;
constexpr uint16_t kIcbCurrentEntry = 16;
constexpr uint16_t kIcbEntrySize = 17;
constexpr uint16_t kIcbKeyLength = 19;
static_assert(kIcbPathStack == core::kSlotKindFields);
static_assert(kIcbKeyLength + 1 == core::kSlotSize);

constexpr uint8_t kFlagDbase3 = 0x01;
constexpr uint8_t kFlagUnique = 0x08;
constexpr uint8_t kFlagHeaderChanged = 0x10;
constexpr uint8_t kFlagChanging = 0x02;
constexpr uint8_t kFlagDamaged = 0x20;
constexpr uint8_t kBeforeFirst = 0xFF;
constexpr uint8_t kAfterLast = 0xFE;

// Path-stack pages.
constexpr uint16_t kPageLink = 0;
constexpr uint16_t kPageCount = 2;
constexpr uint16_t kPagePairs = 4;
constexpr uint16_t kPairSize = 3;
constexpr uint16_t kPairsPerPage = 169;
static_assert(kPagePairs + kPairsPerPage * kPairSize <= core::kUnitSize);

// No valid tree is deeper than this: a tree grows a level only when its root
// splits, and each level needs at least twice the nodes of the one above, so
// 65535 blocks hold fewer than 17 levels. A deeper descent is a cycle.
constexpr uint16_t kMaxDepth = 32;

}  // namespace orvane::index

#endif  // ORVANE_ENGINE_INDEX_INDEX_LAYOUT_H_
