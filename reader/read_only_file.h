// A file opened for reading only, with its size taken once at open and
// positioned reads that never go past it. The reader's one door to the file
// system: it never opens anything for writing.
#ifndef ORVANE_READER_READ_ONLY_FILE_H_
#define ORVANE_READER_READ_ONLY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "orvane.h"

namespace orvane::reader {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // kDosFileNotFound, kDosPathNotFound or kDosAccessDenied when it cannot be
  // opened; kNotATable when `path` is not a regular file.
  [[nodiscard]] Status Open(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  uint64_t size() const { return size_; }

  // Reads `count` bytes at `offset` into `out`; the range must lie inside the
  // file as it was opened (kNotATable otherwise), and a file that shrank
  // since gives kNotATable too.
  [[nodiscard]] Status ReadAt(uint64_t offset, size_t count, uint8_t* out) const;

 private:
  void Close();

  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace orvane::reader

#endif  // ORVANE_READER_READ_ONLY_FILE_H_
