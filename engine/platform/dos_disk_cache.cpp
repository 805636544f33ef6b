// The disk cache's chunks: which file and chunk each holds, filling them,
// copying reads out of them and writes into them, and the clock that picks
// one to reuse.
#include "engine/platform/dos_disk_cache.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace orvane::dos {
namespace {

constexpr int kNoFile = -1;
constexpr uint16_t kNotHeld = 0;  // a file's chunk table entry: slot + 1, or this
constexpr uint32_t kKeptChunks = 16;  // free chunks whose pages are kept: 1 MB
static_assert(kChunkLimit < 0xFFFF);

struct Chunk {
  int owner = kNoFile;  // index into g_files
  uint32_t number = 0;
  uint32_t valid = 0;
  bool referenced = false;
  bool resident = false;  // its pages have been touched and not given back
};

// One file with chunks, shared by every entry open on it.
struct CachedFile {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t users = 0;            // entries open on it; 0 = a free record
  std::vector<uint16_t> slots;   // chunk number -> slot + 1
};

// Every chunk's bytes lie in one range reserved once, chunk i at
// i * kChunkSize: its pages cost memory only once a chunk is filled. When a
// file closes, the pages of its chunks are given back, except for up to
// kKeptChunks free chunks kept for the next file (a program that opens,
// reads and closes small files should not pay for pages each time). Large
// pages are asked for, so that reads spread over many chunks do not wait on
// address translation.
uint8_t* g_region = nullptr;
bool g_region_tried = false;
std::array<Chunk, kChunkLimit> g_chunks;
uint32_t g_chunks_used = 0;  // chunks 0.. have been handed out at least once
std::vector<CachedFile> g_files;
std::vector<int> g_file_of_entry;  // system file entry -> index into g_files
uint32_t g_limit = kChunkLimit;
uint32_t g_hand = 0;

CachedFile* FileOfEntry(int entry) {
  if (entry < 0 || static_cast<size_t>(entry) >= g_file_of_entry.size()) return nullptr;
  const int index = g_file_of_entry[static_cast<size_t>(entry)];
  return index == kNoFile ? nullptr : &g_files[static_cast<size_t>(index)];
}

uint8_t* BytesOf(const Chunk& chunk) {
  return g_region + static_cast<size_t>(&chunk - g_chunks.data()) * kChunkSize;
}

// The reserved range, made on the first read; false when the host will not
// give the address space (reads then go straight to the file).
bool HaveRegion() {
  if (!g_region_tried) {
    g_region_tried = true;
    // Reserved one large page more than needed, to start on a large-page
    // boundary.
    constexpr size_t kLargePage = size_t{2} << 20;
    constexpr size_t kRegion = size_t{kChunkLimit} * kChunkSize;
    void* p = ::mmap(nullptr, kRegion + kLargePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) {
      const auto start = reinterpret_cast<uintptr_t>(p);
      g_region = static_cast<uint8_t*>(p) + ((kLargePage - start % kLargePage) % kLargePage);
      (void)::madvise(g_region, kRegion, MADV_HUGEPAGE);
    }
  }
  return g_region != nullptr;
}

Chunk* Held(const CachedFile& file, uint32_t number) {
  if (number >= file.slots.size() || file.slots[number] == kNotHeld) return nullptr;
  return &g_chunks[file.slots[number] - 1u];
}

void FreeChunk(Chunk& chunk) {
  if (chunk.owner != kNoFile) {
    g_files[static_cast<size_t>(chunk.owner)].slots[chunk.number] = kNotHeld;
  }
  chunk.owner = kNoFile;
  chunk.valid = 0;
  chunk.referenced = false;
}

// A chunk to fill: a free one, a new one below the limit, or the first the
// clock finds unreferenced (every referenced chunk it passes loses its bit,
// so two passes always find one).
size_t TakeSlot() {
  for (size_t i = 0; i < g_chunks_used; ++i) {
    if (g_chunks[i].owner == kNoFile) return i;
  }
  if (g_chunks_used < g_limit) return g_chunks_used++;
  for (;;) {
    if (g_hand >= g_chunks_used) g_hand = 0;
    Chunk& chunk = g_chunks[g_hand++];
    if (!chunk.referenced) {
      FreeChunk(chunk);
      return g_hand - 1u;
    }
    chunk.referenced = false;
  }
}

// Gives a freed chunk's pages back to the host.
void ReleaseBytes(Chunk& chunk) {
  if (g_region != nullptr && chunk.resident) (void)::madvise(BytesOf(chunk), kChunkSize, MADV_DONTNEED);
  chunk.resident = false;
}

// Gives back the pages of free chunks beyond the first kKeptChunks that hold
// some (the lowest are kept: TakeSlot reuses them first).
void TrimFreeChunks() {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < g_chunks_used; ++i) {
    Chunk& chunk = g_chunks[i];
    if (chunk.owner != kNoFile || !chunk.resident) continue;
    if (kept < kKeptChunks) {
      ++kept;
    } else {
      ReleaseBytes(chunk);
    }
  }
}

// A read without the cache: pread until `count` bytes or the end.
int DirectRead(int descriptor, uint64_t position, uint8_t* out, uint32_t count, uint32_t& done) {
  while (done < count) {
    const ssize_t n = ::pread(descriptor, out + done, count - done, static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return 0;
}

// Fills chunk `number` of `file` from `descriptor` with one pread (more only
// when interrupted or short of the chunk). Gives 0 or the pread's errno; a
// chunk that could not be filled is freed.
int Fill(int owner, int descriptor, uint32_t number, Chunk*& chunk) {
  CachedFile& file = g_files[static_cast<size_t>(owner)];
  if (chunk == nullptr) {
    const size_t slot = TakeSlot();
    if (file.slots.size() <= number) file.slots.resize(number + 1u, kNotHeld);
    file.slots[number] = static_cast<uint16_t>(slot + 1u);
    chunk = &g_chunks[slot];
    chunk->owner = owner;
    chunk->number = number;
  }
  chunk->resident = true;  // the read touches its pages, even one that fails
  uint32_t got = 0;
  const int error = DirectRead(descriptor, static_cast<uint64_t>(number) * kChunkSize,
                               BytesOf(*chunk), kChunkSize, got);
  if (error != 0) {
    FreeChunk(*chunk);
    chunk = nullptr;
    return error;
  }
  chunk->valid = got;
  return 0;
}

}  // namespace

void ShareFile(int file, uint64_t device, uint64_t inode, uint64_t size) {
  if (file < 0) return;
  if (g_file_of_entry.size() <= static_cast<size_t>(file)) {
    g_file_of_entry.resize(static_cast<size_t>(file) + 1u, kNoFile);
  }
  int index = kNoFile;
  int free_record = kNoFile;
  for (size_t i = 0; i < g_files.size(); ++i) {
    const CachedFile& f = g_files[i];
    if (f.users != 0 && f.device == device && f.inode == inode) index = static_cast<int>(i);
    if (f.users == 0 && free_record == kNoFile) free_record = static_cast<int>(i);
  }
  if (index == kNoFile) {
    if (free_record == kNoFile) {
      g_files.emplace_back();
      free_record = static_cast<int>(g_files.size() - 1);
    }
    index = free_record;
    g_files[static_cast<size_t>(index)] = CachedFile{device, inode, 0, {}};
  }
  ++g_files[static_cast<size_t>(index)].users;
  g_file_of_entry[static_cast<size_t>(file)] = index;
  CutThrough(file, size);
}

int CachedRead(int file, int descriptor, uint64_t position, uint8_t* out, uint32_t count,
               uint32_t& done) {
  done = 0;
  CachedFile* cached = FileOfEntry(file);
  if (cached == nullptr) return EBADF;
  if (!HaveRegion()) return DirectRead(descriptor, position, out, count, done);
  const int owner = g_file_of_entry[static_cast<size_t>(file)];
  while (done < count) {
    const uint64_t at = position + done;
    const auto number = static_cast<uint32_t>(at / kChunkSize);
    const auto offset = static_cast<uint32_t>(at % kChunkSize);
    Chunk* chunk = Held(*cached, number);
    // A chunk that ends before the bytes wanted is filled again: the file may
    // have grown there (a hole this process made past the end).
    if (chunk == nullptr || chunk->valid <= offset) {
      if (const int error = Fill(owner, descriptor, number, chunk); error != 0) return error;
      if (chunk->valid <= offset) break;  // the file really ends here
    }
    const uint32_t n = std::min(count - done, chunk->valid - offset);
    std::memcpy(out + done, BytesOf(*chunk) + offset, n);
    chunk->referenced = true;
    done += n;
  }
  return 0;
}

void WroteThrough(int file, uint64_t position, const uint8_t* bytes, uint32_t count) {
  CachedFile* cached = FileOfEntry(file);
  if (cached == nullptr) return;
  for (uint32_t copied = 0; copied < count;) {
    const uint64_t at = position + copied;
    const auto offset = static_cast<uint32_t>(at % kChunkSize);
    const uint32_t n = std::min(count - copied, kChunkSize - offset);
    if (Chunk* chunk = Held(*cached, static_cast<uint32_t>(at / kChunkSize)); chunk != nullptr) {
      // Bytes between what the chunk knew and this write are a hole: zeros.
      if (offset > chunk->valid) std::memset(BytesOf(*chunk) + chunk->valid, 0, offset - chunk->valid);
      std::memcpy(BytesOf(*chunk) + offset, bytes + copied, n);
      chunk->valid = std::max(chunk->valid, offset + n);
    }
    copied += n;
  }
}

void CutThrough(int file, uint64_t length) {
  CachedFile* cached = FileOfEntry(file);
  if (cached == nullptr) return;
  for (uint32_t number = static_cast<uint32_t>(length / kChunkSize);
       number < cached->slots.size(); ++number) {
    Chunk* chunk = Held(*cached, number);
    if (chunk == nullptr) continue;
    const uint64_t start = static_cast<uint64_t>(number) * kChunkSize;
    const uint64_t keep = length > start ? length - start : 0;
    chunk->valid = static_cast<uint32_t>(std::min<uint64_t>(chunk->valid, keep));
  }
}

void ForgetFile(int file) {
  CachedFile* cached = FileOfEntry(file);
  if (cached == nullptr) return;
  g_file_of_entry[static_cast<size_t>(file)] = kNoFile;
  if (--cached->users != 0) return;
  for (uint16_t slot : cached->slots) {
    if (slot != kNotHeld) FreeChunk(g_chunks[slot - 1u]);
  }
  cached->slots = {};
  TrimFreeChunks();
}

void SetChunkLimit(uint32_t chunks) {
  for (uint32_t i = 0; i < g_chunks_used; ++i) {
    ReleaseBytes(g_chunks[i]);
    FreeChunk(g_chunks[i]);
  }
  g_chunks_used = 0;
  g_hand = 0;
  g_limit = chunks == 0 ? kChunkLimit : std::min(chunks, kChunkLimit);
}

}  // namespace orvane::dos
