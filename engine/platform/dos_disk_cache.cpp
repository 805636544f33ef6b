// The disk cache's chunks: which file and chunk each holds, filling them,
// copying reads out of them and writes into them, and the clock that picks
// one to reuse.
#include "engine/platform/dos_disk_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace orvane::dos {
namespace {

constexpr int kNoFile = -1;
constexpr uint16_t kNotHeld = 0;  // a file's chunk table entry: slot + 1, or this
static_assert(kChunkLimit < 0xFFFF);

struct Chunk {
  std::unique_ptr<uint8_t[]> bytes;  // kChunkSize bytes; empty while free
  int owner = kNoFile;               // index into g_files
  uint32_t number = 0;
  uint32_t valid = 0;
  bool referenced = false;
};

// One file with chunks, shared by every entry open on it.
struct CachedFile {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t users = 0;            // entries open on it; 0 = a free record
  std::vector<uint16_t> slots;   // chunk number -> slot + 1
};

std::vector<Chunk> g_chunks;
std::vector<CachedFile> g_files;
std::vector<int> g_file_of_entry;  // system file entry -> index into g_files
uint32_t g_limit = kChunkLimit;
uint32_t g_hand = 0;

CachedFile* FileOfEntry(int entry) {
  if (entry < 0 || static_cast<size_t>(entry) >= g_file_of_entry.size()) return nullptr;
  const int index = g_file_of_entry[static_cast<size_t>(entry)];
  return index == kNoFile ? nullptr : &g_files[static_cast<size_t>(index)];
}

Chunk* Held(const CachedFile& file, uint32_t number) {
  if (number >= file.slots.size() || file.slots[number] == kNotHeld) return nullptr;
  return &g_chunks[file.slots[number] - 1u];
}

void FreeChunk(Chunk& chunk) {
  if (chunk.owner != kNoFile) {
    g_files[static_cast<size_t>(chunk.owner)].slots[chunk.number] = kNotHeld;
  }
  chunk.bytes.reset();
  chunk.owner = kNoFile;
  chunk.valid = 0;
  chunk.referenced = false;
}

// A chunk to fill: a free one, a new one below the limit, or the first the
// clock finds unreferenced (every referenced chunk it passes loses its bit,
// so two passes always find one).
size_t TakeSlot() {
  for (size_t i = 0; i < g_chunks.size(); ++i) {
    if (g_chunks[i].owner == kNoFile) return i;
  }
  if (g_chunks.size() < g_limit) {
    g_chunks.emplace_back();
    return g_chunks.size() - 1;
  }
  for (;;) {
    if (g_hand >= g_chunks.size()) g_hand = 0;
    Chunk& chunk = g_chunks[g_hand++];
    if (!chunk.referenced) {
      std::unique_ptr<uint8_t[]> bytes = std::move(chunk.bytes);  // reused, not given back
      FreeChunk(chunk);
      chunk.bytes = std::move(bytes);
      return g_hand - 1u;
    }
    chunk.referenced = false;
  }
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
  if (!chunk->bytes) chunk->bytes = std::make_unique<uint8_t[]>(kChunkSize);
  const auto start = static_cast<off_t>(static_cast<uint64_t>(number) * kChunkSize);
  uint32_t got = 0;
  while (got < kChunkSize) {
    const ssize_t n = ::pread(descriptor, chunk->bytes.get() + got, kChunkSize - got, start + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      FreeChunk(*chunk);
      chunk = nullptr;
      return error;
    }
    if (n == 0) break;
    got += static_cast<uint32_t>(n);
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
    std::memcpy(out + done, chunk->bytes.get() + offset, n);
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
      if (offset > chunk->valid) std::memset(chunk->bytes.get() + chunk->valid, 0, offset - chunk->valid);
      std::memcpy(chunk->bytes.get() + offset, bytes + copied, n);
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
}

void SetChunkLimit(uint32_t chunks) {
  for (Chunk& chunk : g_chunks) FreeChunk(chunk);
  g_chunks.clear();
  g_hand = 0;
  g_limit = chunks == 0 ? kChunkLimit : std::min(chunks, kChunkLimit);
}

}  // namespace orvane::dos
