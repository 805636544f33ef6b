// Creating, finding and checking the memory pool.
#include "engine/core/pool.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/host/host_services.h"
#include "engine/platform/dos.h"
#include "engine/platform/dos_memory.h"

namespace orvane::core {
namespace {

// The engine's one static datum: the pool's segment, 0 while there is none.
uint16_t g_pool_segment = 0;

// Largest D (units of header and tables) that leaves room below kOwnerLimit
// for at least one control block.
constexpr uint32_t kMaxHeaderUnits = (kOwnerLimit - kSlotSize) / kUnitSize;

bool HasSignature(const uint8_t* p) { return std::memcmp(p, kSignature, kPoolSignatureSize) == 0; }

// A whole-number environment value, or nothing when absent or empty.
bool EnvironmentNumber(const char* name, uint32_t& value) {
  host::HostServices& h = host::Host();
  const std::string text = h.EnvironmentValue(name);
  if (text.empty()) return false;
  value = host::RealToLong(h.TextToReal(text));
  return true;
}

// The pool size in KB from DBHEAP, DBPOOL and the host's memory figures.
uint32_t PoolSizeKb() {
  host::HostServices& h = host::Host();
  uint32_t reserve = 0;
  if (EnvironmentNumber("DBHEAP", reserve)) reserve = (reserve & 0xFFFF) * 1024;
  const uint32_t heap = h.ReleaseHeap(0);
  reserve = std::min(reserve, heap);
  const uint32_t room = heap - reserve;
  const uint32_t largest = h.LargestFreeBlock();
  const uint32_t upper = std::min(largest, room) / 1024;
  uint32_t wish = kDefaultPoolKb;
  if (uint32_t value = 0; EnvironmentNumber("DBPOOL", value)) {
    wish = value > 0xFFFF ? largest / 1024 : std::max(value, kMinPoolKb);
  }
  return std::max(std::min(wish, upper), kMinPoolKb);
}

// Gets the pool's memory from DOS; false when not even 8 KB can be had.
bool ObtainMemory(uint32_t size_kb, uint16_t& segment, uint16_t& units) {
  host::Host().ReleaseHeap(size_kb * 1024 + 16);
  uint32_t paragraphs = std::min<uint32_t>(size_kb * 64, 0xFFFF);
  uint16_t largest = 0;
  if (dos::Allocate(static_cast<uint16_t>(paragraphs), segment, largest) != dos::kSuccess) {
    paragraphs = largest - largest % kParagraphsPerUnit;
    if (paragraphs < kMinPoolKb * 64) return false;
    if (dos::Allocate(static_cast<uint16_t>(paragraphs), segment, largest) != dos::kSuccess) {
      return false;
    }
  }
  units = static_cast<uint16_t>(paragraphs / kParagraphsPerUnit);
  return true;
}

// Sets up the process's file handles from DBFILES; gives F, the number of
// process handles, and where the state table starts.
uint16_t SetUpHandles(uint8_t* pool, uint16_t own_segment, uint16_t& state_offset) {
  state_offset = kPoolHandleTable;
  if ((dos::GetVersion() & 0xFF) < 3) return 15 + dos::kStandardHandles;
  uint8_t* psp = dos::SegmentAddress(dos::CurrentPsp());
  const uint16_t current = LoadU16(psp + dos::kPspHandleCount);
  uint32_t wanted = 0;
  if (!EnvironmentNumber("DBFILES", wanted) || wanted < 6 || wanted > 255) wanted = current;
  if (wanted > current) {
    const uint8_t* old_table = dos::SegmentAddress(LoadU16(psp + dos::kPspHandlePointer + 2)) +
                               LoadU16(psp + dos::kPspHandlePointer);
    uint8_t* table = pool + kPoolHandleTable;
    std::memcpy(table, old_table, current);
    std::memset(table + current, dos::kClosedHandle, wanted - current);
    StoreU16(psp + dos::kPspHandlePointer, kPoolHandleTable);
    StoreU16(psp + dos::kPspHandlePointer + 2, own_segment);
    StoreU16(psp + dos::kPspHandleCount, static_cast<uint16_t>(wanted));
    state_offset = static_cast<uint16_t>(kPoolHandleTable + wanted);
  }
  return static_cast<uint16_t>(wanted);
}

uint32_t HeaderUnits(uint32_t state_offset, uint32_t units) {
  return (state_offset + 4 * units + kUnitSize - 1) / kUnitSize;
}

// Lays out a new pool of `units` units at `segment`.
void LayOut(uint16_t segment, uint16_t units) {
  uint8_t* base = dos::SegmentAddress(segment);
  std::memcpy(base + kPoolSignature, kSignature, kPoolSignatureSize);
  std::memset(base + kPoolClockHand, 0, kPoolHandleTable - kPoolClockHand);
  uint16_t state_offset = 0;
  const uint16_t files = SetUpHandles(base, segment, state_offset);
  // Owners have 13 bits: keep every control block below kOwnerLimit, first by
  // using fewer units, then by offering fewer slots.
  while (units > 1 && HeaderUnits(state_offset, units) > kMaxHeaderUnits) --units;
  const uint32_t header_units = HeaderUnits(state_offset, units);
  const uint32_t slots = std::min<uint32_t>(files - dos::kStandardHandles,
                                            (kOwnerLimit - kUnitSize * header_units) / kSlotSize);
  StoreU16(base + kPoolOwnSegment, segment);
  StoreU16(base + kPoolEndSegment, static_cast<uint16_t>(segment + kParagraphsPerUnit * units));
  StoreU16(base + kPoolUnitCount, units);
  StoreU16(base + kPoolSlotCount, static_cast<uint16_t>(slots));
  StoreU16(base + kPoolStateTable, state_offset);
  StoreU16(base + kPoolBlockTable, static_cast<uint16_t>(state_offset + 2 * units));
  StoreU16(base + kPoolClockHand, state_offset);
  Pool pool(base);
  for (uint32_t u = 0; u < units; ++u) {
    pool.set_state(u, 0);
    pool.set_block(u, kNoBlock);
  }
  pool.MarkLockedRun(0, header_units);
  const uint32_t slot_units = (kSlotSize * slots + kUnitSize - 1) / kUnitSize;
  pool.MarkLockedRun(header_units, slot_units);
  std::memset(pool.unit_bytes(header_units), 0, kUnitSize * slot_units);
  StoreU16(base + kPoolControlTable, static_cast<uint16_t>(kUnitSize * header_units));
}

// Walks the arena chain from the header below the PSP for a pool this
// process made earlier.
uint16_t FindExistingPool() {
  const uint16_t psp = dos::CurrentPsp();
  uint16_t header = static_cast<uint16_t>(psp - 1);
  for (;;) {
    const uint8_t* arena = dos::SegmentAddress(header);
    const uint16_t size = LoadU16(arena + dos::kArenaSize);
    const auto block = static_cast<uint16_t>(header + 1);
    if (LoadU16(arena + dos::kArenaOwner) == psp && size >= kParagraphsPerUnit) {
      const uint8_t* p = dos::SegmentAddress(block);
      if (HasSignature(p) && LoadU16(p + kPoolOwnSegment) == block &&
          LoadU16(p + kPoolEndSegment) ==
              static_cast<uint16_t>(block + kParagraphsPerUnit * LoadU16(p + kPoolUnitCount))) {
        return block;
      }
    }
    if (arena[dos::kArenaMark] == dos::kArenaLast) return 0;
    const uint32_t next = static_cast<uint32_t>(header) + size + 1;
    if (next >= dos::kMemoryTop) return 0;
    header = static_cast<uint16_t>(next);
  }
}

}  // namespace

Status EnsurePool() {
  if (g_pool_segment != 0) {
    return HasSignature(dos::SegmentAddress(g_pool_segment)) ? kOk : kPoolDamaged;
  }
  if (const uint16_t found = FindExistingPool(); found != 0) {
    g_pool_segment = found;
    return kOk;
  }
  uint16_t segment = 0;
  uint16_t units = 0;
  if (!ObtainMemory(PoolSizeKb(), segment, units)) return kPoolDamaged;
  LayOut(segment, units);
  g_pool_segment = segment;
  return kOk;
}

Pool ThePool() { return Pool(dos::SegmentAddress(g_pool_segment)); }

void ForgetPoolReference() { g_pool_segment = 0; }

void DiscardPool() {
  g_pool_segment = 0;
  dos::ResetMachine();
}

}  // namespace orvane::core
