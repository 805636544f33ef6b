// MemoFile: the three memo layouts. dBASE III text runs to a 0x1A byte (or
// the end of the file); dBASE IV and FoxPro blocks carry their length.
#include "memo_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "reader_layout.h"

namespace orvane::reader {
namespace {

// The bytes a memo header must have for its block size to be read.
constexpr size_t kMemoHeaderNeeded = kDbt4BlockSizeOffset + 2;
// Bytes read at a memo's start: its header and the text of most memos.
constexpr size_t kFirstRead = 512;

Status MemoDamaged(std::string& error, const char* format, unsigned long long a,
                   unsigned long long b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  error = text;
  return kNotATable;
}

}  // namespace

Status MemoFile::Open(const std::string& path, MemoFormat format, std::string& error) {
  format_ = format;
  Status status = file_.Open(path);
  if (status != kOk) {
    error = "the memo file cannot be opened";
    return status;
  }
  if (file_.size() < kMemoHeaderNeeded) {
    return MemoDamaged(error, "the memo file is %llu bytes, too short for its header",
                       file_.size());
  }
  uint8_t header[kMemoHeaderNeeded];
  status = file_.ReadAt(0, sizeof header, header);
  if (status != kOk) return MemoDamaged(error, "the memo file's header cannot be read", 0);
  switch (format) {
    case MemoFormat::kDbt3: block_size_ = kDbt3BlockSize; break;
    case MemoFormat::kDbt4: block_size_ = LoadLe16(header + kDbt4BlockSizeOffset); break;
    case MemoFormat::kFpt: block_size_ = LoadBe16(header + kFptBlockSizeOffset); break;
  }
  if (format == MemoFormat::kDbt4 && block_size_ == 0) block_size_ = kDbt3BlockSize;
  if (block_size_ == 0) return MemoDamaged(error, "the memo file's block size is 0", 0);
  return kOk;
}

Status MemoFile::Read(uint64_t block, std::string& text, std::string& error) const {
  text.clear();
  const uint64_t offset = block * block_size_;  // block < 2^32, block size < 2^16
  if (offset < std::min<uint64_t>(kMemoHeaderSize, file_.size())) {
    return MemoDamaged(error, "memo block %llu lies inside the memo file's header", block);
  }
  if (offset >= file_.size()) {
    MemoDamaged(error, "memo block %llu lies past the end of the memo file (%llu bytes)", block,
                file_.size());
    return kRecordOutOfRange;
  }
  if (format_ == MemoFormat::kDbt3) return ReadDbt3(offset, text);
  static_assert(kFptBlockHeaderSize == kDbt4BlockHeaderSize);
  // The block's header and, for most memos, its whole text in one read.
  uint8_t head[kFirstRead];
  const size_t got = static_cast<size_t>(std::min<uint64_t>(sizeof head, file_.size() - offset));
  if (got < kFptBlockHeaderSize) {
    return MemoDamaged(error, "memo block %llu is cut short by the end of the memo file", block);
  }
  const Status status = file_.ReadAt(offset, got, head);
  if (status != kOk) return status;
  const std::string_view first(reinterpret_cast<const char*>(head), got);
  if (format_ == MemoFormat::kFpt) {
    return ReadCounted(block, offset, LoadBe32(head + kFptLengthOffset), first, text, error);
  }
  if (std::memcmp(head, kDbt4Signature, sizeof kDbt4Signature) != 0) return ReadDbt3(offset, text);
  const uint32_t counted = LoadLe32(head + kDbt4LengthOffset);
  if (counted < kDbt4BlockHeaderSize) {
    return MemoDamaged(error, "memo block %llu gives a length of %llu, less than its own header",
                       block, counted);
  }
  return ReadCounted(block, offset, counted - kDbt4BlockHeaderSize, first, text, error);
}

// Reads 512-byte pieces until one holds the end byte or the file ends.
Status MemoFile::ReadDbt3(uint64_t offset, std::string& text) const {
  uint8_t piece[kDbt3BlockSize];
  while (offset < file_.size()) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(sizeof piece, file_.size() - offset));
    const Status status = file_.ReadAt(offset, count, piece);
    if (status != kOk) return status;
    const uint8_t* end = std::find(piece, piece + count, kDbt3End);
    text.append(reinterpret_cast<const char*>(piece), static_cast<size_t>(end - piece));
    if (end != piece + count) break;
    offset += count;
  }
  return kOk;
}

// `first` holds the block's first bytes, its 8-byte header included.
Status MemoFile::ReadCounted(uint64_t block, uint64_t offset, uint64_t length,
                             std::string_view first, std::string& text, std::string& error) const {
  constexpr size_t kSkip = kFptBlockHeaderSize;
  if (length > file_.size() - offset - kSkip) {
    return MemoDamaged(error, "memo block %llu's length %llu runs past the end of the memo file",
                       block, length);
  }
  if (length <= first.size() - kSkip) {
    text.assign(first.substr(kSkip, static_cast<size_t>(length)));
    return kOk;
  }
  text.resize(static_cast<size_t>(length));
  return file_.ReadAt(offset + kSkip, text.size(), reinterpret_cast<uint8_t*>(text.data()));
}

}  // namespace orvane::reader
