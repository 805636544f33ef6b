// The memory pool's layout: units, the pool header, the state words, and the
// 20-byte control-block slots. Byte order: little-endian (see bytes.h).
//
// The pool is N units of 512 bytes; unit k is bytes 512*k .. 512*k+511.
//
// Pool header (unit 0):
//   OFFSET SIZE   MEANING
//   0      4      signature "POOL"
//   4      2      the pool's own segment (16-byte paragraphs)
//   6      2      the segment just past the pool: own + 32 * N
//   8      2      N, the number of units
//   10     2      clock hand: pool offset of a state-table word
//   12     2      pool offset of the control-block table
//   14     2      H, the number of control-block slots
//   16     2      pool offset of the block-number table
//   18     2      pool offset of the state table
//   20     128    work area of one call: a normalised file name, a field
//                 name being looked up, or the index key work area
//   148    43     find buffer (DOS transfer area of an existence test; its
//                 first byte also receives a table's version byte)
//   191    85     zero
//   276    H+5    the process's enlarged file-handle table, when there is one
//   then   2*N    state table: one 16-bit state word per unit
//   then   2*N    block-number table: the file block each unit holds, or 0xFFFF
//
// The header and both tables fill units 0..D-1; the control-block table (H
// slots of 20 bytes) fills the next C units; the rest are buffers and runs.
//
// State word of a unit:
//   bit 15     locked: part of a locked run
//   bit 14     referenced (buffers): used since the clock hand last passed
//   bit 13     dirty (buffers): content not yet written to the file
//   bits 0-12  buffers: owner, the pool offset of the file's control block;
//              first unit of a locked run: the run's length (1..255);
//              other units of a locked run: 0
//   A state word of 0 is a free unit.
//
// Control-block slot (20 bytes, zero when free):
//   OFFSET SIZE MEANING
//   0      1    file handle: 0 = free, 0xFF = taken, file not yet open
//   1      1    flags: bits 6-7 kind (0 table, 1 index); bit 2 buffered;
//                      the other bits belong to the kind
//   2      2    kind-specific word
//   4      2    current buffer: the unit holding the block in use, 0 = none
//   6      14   kind-specific fields
#ifndef ORVANE_ENGINE_CORE_POOL_LAYOUT_H_
#define ORVANE_ENGINE_CORE_POOL_LAYOUT_H_

#include <cstdint>

namespace orvane::core {

constexpr uint32_t kUnitSize = 512;
constexpr uint32_t kParagraphsPerUnit = 32;

constexpr uint16_t kPoolSignature = 0;
constexpr uint16_t kPoolSignatureSize = 4;
constexpr uint16_t kPoolOwnSegment = 4;
constexpr uint16_t kPoolEndSegment = 6;
constexpr uint16_t kPoolUnitCount = 8;
constexpr uint16_t kPoolClockHand = 10;
constexpr uint16_t kPoolControlTable = 12;
constexpr uint16_t kPoolSlotCount = 14;
constexpr uint16_t kPoolBlockTable = 16;
constexpr uint16_t kPoolStateTable = 18;
constexpr uint16_t kPoolWorkArea = 20;
constexpr uint16_t kPoolWorkAreaSize = 128;
constexpr uint16_t kPoolFindBuffer = kPoolWorkArea + kPoolWorkAreaSize;
constexpr uint16_t kPoolFindBufferSize = 43;
constexpr uint16_t kPoolZeroArea = kPoolFindBuffer + kPoolFindBufferSize;
constexpr uint16_t kPoolHandleTable = 276;
static_assert(kPoolFindBuffer == 148 && kPoolZeroArea == 191);
static_assert(kPoolZeroArea + 85 == kPoolHandleTable);

constexpr char kSignature[] = "POOL";

constexpr uint16_t kStateLocked = 0x8000;
constexpr uint16_t kStateReferenced = 0x4000;
constexpr uint16_t kStateDirty = 0x2000;
constexpr uint16_t kStateOwnerMask = 0x1FFF;
constexpr uint16_t kStateRunLengthMask = 0x00FF;
constexpr uint16_t kNoBlock = 0xFFFF;
constexpr uint16_t kMaxRunLength = 255;
// Every control block must lie below this offset: owners have 13 bits.
constexpr uint32_t kOwnerLimit = 8192;

constexpr uint16_t kSlotSize = 20;
constexpr uint16_t kSlotFileHandle = 0;
constexpr uint16_t kSlotFlags = 1;
constexpr uint16_t kSlotKindWord = 2;
constexpr uint16_t kSlotCurrentBuffer = 4;
constexpr uint16_t kSlotKindFields = 6;
constexpr uint8_t kSlotFree = 0x00;
constexpr uint8_t kSlotTaken = 0xFF;
constexpr uint8_t kFlagKindMask = 0xC0;
constexpr uint8_t kFlagKindTable = 0x00;
constexpr uint8_t kFlagKindIndex = 0x40;
constexpr uint8_t kFlagBuffered = 0x04;

// Pool sizes in KB: the smallest pool and the default wish.
constexpr uint32_t kMinPoolKb = 8;
constexpr uint32_t kDefaultPoolKb = 64;

}  // namespace orvane::core

#endif  // ORVANE_ENGINE_CORE_POOL_LAYOUT_H_
