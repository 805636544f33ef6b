// WriteDurably: open, write, fsync, close, with errno as a DOS code.
#include "engine/inspect/durable_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/platform/dos.h"

namespace orvane::inspect {
namespace {

Status FromErrno() { return static_cast<Status>(dos::FromErrno(errno)); }

}  // namespace

Status WriteDurably(const std::string& path, const std::function<bool(int)>& write) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return FromErrno();
  Status s = kOk;
  if (!write(fd) || ::fsync(fd) != 0) s = FromErrno();
  if (::close(fd) != 0 && s == kOk) s = FromErrno();
  return s;
}

}  // namespace orvane::inspect
