// The disk cache below the DOS file services, as DOS systems had one below
// DOS itself: a read is served by copying from 64 KB chunks of the file kept
// in memory, each filled with one pread, instead of a system call per block.
// This file owns the chunks and their bookkeeping; what a read or write means
// (positions, lengths, faults) stays with dos.cpp.
//
//  1. A chunk holds bytes chunk * kChunkSize .. + kChunkSize of one file;
//     its first `valid` bytes are the file's bytes as this process last read
//     or wrote them, the rest unknown. Chunks belong to the file itself
//     (device and inode), so every handle open on it reads the same bytes.
//  2. Writes reach the file first (dos.cpp); what reached it is then copied
//     into the chunks that hold those bytes, so this process always reads
//     what it wrote. A cut shortens the chunks past the new length.
//  3. Memory is bounded: at most kChunkLimit chunks (32 MB) for all files
//     together; a clock picks the chunk to reuse. The last close of a file
//     frees its chunks and gives their memory back, but for 1 MB kept for
//     the next file.
//  4. Another program's changes to an open file are seen only for bytes not
//     yet held: a chunk keeps serving what this process read or wrote until
//     the file is closed or its chunk is reused. A file cut short by another
//     program reads short (a chunk refilled past its end comes back short),
//     never as a failure of this process.
#ifndef ORVANE_ENGINE_PLATFORM_DOS_DISK_CACHE_H_
#define ORVANE_ENGINE_PLATFORM_DOS_DISK_CACHE_H_

#include <cstdint>

namespace orvane::dos {

constexpr uint32_t kChunkSize = 64 * 1024;
constexpr uint32_t kChunkLimit = 512;

// File entry `file` is open on the file (`device`, `inode`), now `size`
// bytes long (a file made afresh over an old one is cut to 0 here).
void ShareFile(int file, uint64_t device, uint64_t inode, uint64_t size);
// Copies up to `count` bytes at `position` of file entry `file` (whose
// descriptor is `descriptor`) into `out`; `done` is how many came: fewer when
// the file ends first. Gives 0 or the errno of a failed pread.
int CachedRead(int file, int descriptor, uint64_t position, uint8_t* out, uint32_t count,
               uint32_t& done);
// `count` bytes now on disk at `position` of file entry `file`.
void WroteThrough(int file, uint64_t position, const uint8_t* bytes, uint32_t count);
// The file of entry `file` now ends at `length`.
void CutThrough(int file, uint64_t length);
// File entry `file` is closed: the file's chunks are freed with its last
// entry.
void ForgetFile(int file);

// --- For tests -----------------------------------------------------------
// At most `chunks` chunks (1..kChunkLimit; 0 restores kChunkLimit); drops
// every chunk held.
void SetChunkLimit(uint32_t chunks);

}  // namespace orvane::dos

#endif  // ORVANE_ENGINE_PLATFORM_DOS_DISK_CACHE_H_
