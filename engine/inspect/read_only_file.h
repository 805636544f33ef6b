// A file opened for reading only, read at given offsets: how the inspection
// functions see the bytes of tables and indexes without going through the
// engine's file handles (which open files for writing too).
#ifndef ORVANE_ENGINE_INSPECT_READ_ONLY_FILE_H_
#define ORVANE_ENGINE_INSPECT_READ_ONLY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "orvane.h"

namespace orvane::inspect {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // Opens `path`; a DOS code when it cannot be opened or is not a regular file.
  [[nodiscard]] Status Open(const std::string& path);
  uint64_t size() const { return size_; }
  // Reads up to `count` bytes at `offset`; `got` is short only at the end
  // of the file.
  [[nodiscard]] Status ReadAt(uint64_t offset, void* buffer, size_t count, size_t& got) const;

 private:
  int descriptor_ = -1;
  uint64_t size_ = 0;
};

}  // namespace orvane::inspect

#endif  // ORVANE_ENGINE_INSPECT_READ_ONLY_FILE_H_
