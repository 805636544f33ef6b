// Conventional memory of the DOS stand-in: the arena chain, allocation
// (first fit, merging free neighbours) and the PSP's place in it, with its
// handle table laid out from the start as a program's loader leaves it.
#include "engine/platform/dos_memory.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/dos.h"
#include "engine/platform/dos_faults.h"

namespace orvane::dos {
namespace {

// Below the first arena header: what DOS itself and the interrupt table use.
constexpr uint16_t kFirstArena = 0x0100;
constexpr uint16_t kPspParagraphs = 16;          // 256 bytes
constexpr uint16_t kProgramParagraphs = 0x0800;  // the host program's own 32 KB

alignas(16) uint8_t g_memory[static_cast<uint32_t>(kMemoryTop) * kParagraph];
uint16_t g_limit = 0xFFFF;
bool g_ready = false;

uint8_t* Arena(uint16_t segment) { return g_memory + static_cast<uint32_t>(segment) * kParagraph; }
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void SetWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void WriteArena(uint16_t segment, uint8_t mark, uint16_t owner, uint16_t size) {
  uint8_t* header = Arena(segment);
  std::memset(header, 0, kParagraph);
  header[kArenaMark] = mark;
  SetWord(header + kArenaOwner, owner);
  SetWord(header + kArenaSize, size);
}

uint16_t Next(uint16_t segment) { return static_cast<uint16_t>(segment + Word(Arena(segment) + kArenaSize) + 1); }
bool IsLast(uint16_t segment) { return Arena(segment)[kArenaMark] == kArenaLast; }
uint16_t Owner(uint16_t segment) { return Word(Arena(segment) + kArenaOwner); }

// Joins free arenas that follow a free arena into it.
void MergeFree(uint16_t segment) {
  while (!IsLast(segment) && Owner(segment) == 0 && Owner(Next(segment)) == 0) {
    const uint16_t next = Next(segment);
    const uint8_t mark = Arena(next)[kArenaMark];
    const uint16_t size = static_cast<uint16_t>(Word(Arena(segment) + kArenaSize) +
                                                Word(Arena(next) + kArenaSize) + 1);
    WriteArena(segment, mark, 0, size);
  }
}

// The PSP's handle table as a new process has it: the built-in 20 entries,
// the standard devices on handles 0 to 4 and the rest closed.
void LayOutHandleTable(uint16_t psp) {
  uint8_t* bytes = Arena(psp);
  std::memset(bytes + kPspHandleTable, kClosedHandle, kDefaultHandleCount);
  for (uint8_t h = 0; h < kStandardHandles; ++h) bytes[kPspHandleTable + h] = h;
  SetWord(bytes + kPspHandleCount, kDefaultHandleCount);
  SetWord(bytes + kPspHandlePointer, kPspHandleTable);
  SetWord(bytes + kPspHandlePointer + 2, psp);
}

// Every service that touches memory or the PSP comes through here first, so
// whichever is the process's first call finds the machine fully laid out.
void EnsureReady() {
  if (!g_ready) ResetMemory();
}

}  // namespace

void ResetMemory() {
  std::memset(g_memory, 0, sizeof g_memory);
  const uint16_t psp = kFirstArena + 1;
  WriteArena(kFirstArena, kArenaMiddle, psp, kPspParagraphs);
  LayOutHandleTable(psp);
  const uint16_t program = static_cast<uint16_t>(psp + kPspParagraphs);
  WriteArena(program, kArenaMiddle, psp, kProgramParagraphs);
  const uint16_t rest = static_cast<uint16_t>(program + kProgramParagraphs + 1);
  WriteArena(rest, kArenaLast, 0, static_cast<uint16_t>(kMemoryTop - rest - 1));
  g_limit = 0xFFFF;
  g_ready = true;
}

uint16_t CurrentPsp() {
  EnsureReady();
  return kFirstArena + 1;
}

uint8_t* SegmentAddress(uint16_t segment) {
  EnsureReady();
  return Arena(segment);
}

void SetMemoryLimit(uint16_t paragraphs) { g_limit = paragraphs; }

uint16_t Allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
  EnsureReady();
  largest = 0;
  if (const uint16_t fault = CheckFault(Service::kAllocate); fault != 0) return fault;
  for (uint16_t at = kFirstArena;; at = Next(at)) {
    MergeFree(at);
    const uint16_t size = Word(Arena(at) + kArenaSize);
    if (Owner(at) == 0) {
      const uint16_t usable = std::min(size, g_limit);
      if (usable >= paragraphs) {
        if (size > paragraphs) {
          const uint16_t rest = static_cast<uint16_t>(at + paragraphs + 1);
          WriteArena(rest, Arena(at)[kArenaMark], 0, static_cast<uint16_t>(size - paragraphs - 1));
          WriteArena(at, kArenaMiddle, CurrentPsp(), paragraphs);
        } else {
          SetWord(Arena(at) + kArenaOwner, CurrentPsp());
        }
        segment = static_cast<uint16_t>(at + 1);
        return kSuccess;
      }
      largest = std::max(largest, usable);
    }
    if (IsLast(at)) return kNotEnoughMemory;
  }
}

uint16_t Free(uint16_t segment) {
  EnsureReady();
  for (uint16_t at = kFirstArena;; at = Next(at)) {
    if (static_cast<uint16_t>(at + 1) == segment && Owner(at) != 0) {
      SetWord(Arena(at) + kArenaOwner, 0);
      return kSuccess;
    }
    if (IsLast(at)) return kInvalidBlock;
  }
}

}  // namespace orvane::dos
