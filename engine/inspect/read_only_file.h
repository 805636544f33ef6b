// A file opened for reading only, read at given offsets: how the inspection
// functions see the bytes of tables and indexes without going through the
// engine's file handles (which open files for writing too).
#ifndef ORVANE_ENGINE_INSPECT_READ_ONLY_FILE_H_
#define ORVANE_ENGINE_INSPECT_READ_ONLY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "orvane_inspect.h"

namespace orvane::inspect {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // Opens the file `name` names as the calls name files (blanks dropped,
  // matched without regard to case, the default extension added when there
  // is no dot). kBadFileName for a name the calls refuse; a DOS code when
  // the file cannot be opened or is not a regular file.
  [[nodiscard]] Status Open(const std::string& name, FileKind kind);
  // Opens the file at `path` itself, as another part (the reader) resolved it.
  [[nodiscard]] Status OpenPath(const std::string& path);
  // The path the name resolved to.
  const std::string& path() const { return path_; }
  uint64_t size() const { return size_; }
  // Reads up to `count` bytes at `offset`; `got` is short only at the end
  // of the file.
  [[nodiscard]] Status ReadAt(uint64_t offset, void* buffer, size_t count, size_t& got) const;

 private:
  std::string path_;
  int descriptor_ = -1;
  uint64_t size_ = 0;
};

}  // namespace orvane::inspect

#endif  // ORVANE_ENGINE_INSPECT_READ_ONLY_FILE_H_
