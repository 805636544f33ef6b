// ReadOnlyFile: POSIX open, fstat and pread, retried on interruption.
#include "read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace orvane::reader {
namespace {

// Maps the errno left by open to a reader status. A missing file and a missing directory in the
// path each get their own code; every other error reads as access denied.
Status StatusOfErrno(int error) {
  switch (error) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    default: return kDosAccessDenied;
  }
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() { Close(); }

// A moved-from file is left closed, with fd -1 and size 0, so its destructor's Close does nothing.
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    // Closes this object's own descriptor before taking over `other`'s, so it is not leaked.
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void ReadOnlyFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

Status ReadOnlyFile::Open(const std::string& path) {
  // Any file already open here is closed first, so calling Open again replaces it.
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return StatusOfErrno(errno);
  struct stat facts {};
  // Directories and devices are refused as kNotATable. The size is taken only here, so every later
  // ReadAt is bounded by the size the file had at open.
  if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    ::close(fd);
    return kNotATable;
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(facts.st_size);
  return kOk;
}

Status ReadOnlyFile::ReadAt(uint64_t offset, size_t count, uint8_t* out) const {
  // The test is written as count > size_ - offset rather than offset + count > size_, so a huge
  // offset or count cannot overflow. With size 100, offset 90 and count 20, it fails because 20 >
  // 10.
  if (fd_ < 0 || offset > size_ || count > size_ - offset) return kNotATable;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
    // A read interrupted by a signal is retried. A short read loops on for the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kDosAccessDenied;
    if (n == 0) return kNotATable;  // the file shrank under us
    done += static_cast<size_t>(n);
  }
  return kOk;
}

}  // namespace orvane::reader
