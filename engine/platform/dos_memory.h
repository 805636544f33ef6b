// The DOS stand-in's memory: 640 KB of conventional memory addressed in
// 16-byte paragraphs (segments), handed out in blocks each headed by a
// 16-byte arena header, chained from the header below the process's PSP.
//
// Arena header layout (one paragraph just below each block):
//   OFFSET SIZE MEANING
//   0      1    'M' for a header with a successor, 'Z' for the last one
//   1      2    owner: the PSP segment of the owning process, 0 = free
//   3      2    size of the block in paragraphs (header not counted)
#ifndef ORVANE_ENGINE_PLATFORM_DOS_MEMORY_H_
#define ORVANE_ENGINE_PLATFORM_DOS_MEMORY_H_

#include <cstdint>

namespace orvane::dos {

constexpr uint32_t kParagraph = 16;
constexpr uint16_t kMemoryTop = 0xA000;          // first segment past conventional memory
constexpr uint16_t kArenaMark = 0;               // 'M' or 'Z'
constexpr uint16_t kArenaOwner = 1;
constexpr uint16_t kArenaSize = 3;
constexpr uint8_t kArenaMiddle = 'M';
constexpr uint8_t kArenaLast = 'Z';

// Allocates `paragraphs`; on refusal (8) `largest` is the largest block free.
uint16_t Allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);
// Gives a block back (9 when `segment` heads no block).
uint16_t Free(uint16_t segment);
// The bytes at a segment; `segment` must lie below kMemoryTop.
uint8_t* SegmentAddress(uint16_t segment);
// The process's PSP segment; its arena header lies one paragraph below.
uint16_t CurrentPsp();

// --- For tests -----------------------------------------------------------
// Caps what Allocate can give at `paragraphs` (0xFFFF: no cap).
void SetMemoryLimit(uint16_t paragraphs);
// Lays out memory anew: the PSP with its default handle table, the program's
// own block, the rest free. The first use of memory does this by itself.
void ResetMemory();

}  // namespace orvane::dos

#endif  // ORVANE_ENGINE_PLATFORM_DOS_MEMORY_H_
