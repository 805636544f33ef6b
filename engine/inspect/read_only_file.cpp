// Read-only files for the inspection functions.
#include "engine/inspect/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/platform/dos.h"
#include "orvane_inspect.h"

namespace orvane::inspect {

// Only a descriptor that open returned is closed.
ReadOnlyFile::~ReadOnlyFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

Status ReadOnlyFile::Open(const std::string& name, FileKind kind) {
  if (Status s = ResolvePath(name, kind, true, path_); s != kOk) return s;
  return OpenPath(path_);
}

// path_ is set first, so path() names the file even when opening fails. A directory or device is
// refused with access denied; its descriptor stays open until the destructor.
Status ReadOnlyFile::OpenPath(const std::string& path) {
  path_ = path;
  descriptor_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) return static_cast<Status>(dos::FromErrno(errno));
  struct stat info {};
  if (::fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode)) {
    return static_cast<Status>(dos::kAccessDenied);
  }
  size_ = static_cast<uint64_t>(info.st_size);
  return kOk;
}

Status ReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t count, size_t& got) const {
  got = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  // pread may return fewer bytes than asked for, so it loops. EINTR is retried, and 0 is the end
  // of file. Reading 100 bytes at offset 950 of a 1000-byte file gives got 50 and kOk.
  while (got < count) {
    const ssize_t n =
        ::pread(descriptor_, bytes + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return static_cast<Status>(dos::FromErrno(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return kOk;
}

}  // namespace orvane::inspect
