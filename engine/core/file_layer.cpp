// File names and positioned reads and writes through the DOS services.
#include "engine/core/file_layer.h"

#include <cstring>

#include "engine/core/pool.h"
#include "engine/platform/dos.h"
#include "engine/platform/dos_names.h"

namespace orvane::core {
namespace {

// Default extensions: a dot, three letters and a NUL each.
constexpr char kExtensions[][5] = {".DBF", ".NDX"};
// A name of this many characters or more has no room for an extension.
constexpr size_t kNoRoomForExtension = 123;

}  // namespace

Status NormaliseName(const std::string& name, Extension extension, NormalName& normal) {
  char* out = normal.text.data();
  if (name.empty() || name.size() > kMaxNameLength) return kBadFileName;
  if (name.find('\0') != std::string::npos) return kBadFileName;
  const std::string form = dos::DosForm(name);
  const size_t length = form.size();
  std::memcpy(out, form.data(), length);
  out[length] = '\0';
  if (std::memchr(out, '.', length) != nullptr) return kOk;
  if (length >= kNoRoomForExtension) return kBadFileName;
  std::memcpy(out + length, kExtensions[static_cast<int>(extension)], 5);
  return kOk;
}

Status ReadAt(uint8_t handle, uint32_t offset, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (Status s = DosCall([&] { return dos::Seek(handle, offset); }); s != kOk) return s;
  return DosCall([&] { return dos::Read(handle, buffer, count, done); });
}

Status WriteAt(uint8_t handle, uint32_t offset, const void* buffer, uint16_t count) {
  if (Status s = DosCall([&] { return dos::Seek(handle, offset); }); s != kOk) return s;
  uint16_t done = 0;
  return DosCall([&] { return dos::Write(handle, buffer, count, done); });
}

Status CutAt(uint8_t handle, uint32_t length) {
  if (Status s = DosCall([&] { return dos::Seek(handle, length); }); s != kOk) return s;
  uint16_t done = 0;
  return DosCall([&] { return dos::Write(handle, nullptr, 0, done); });
}

Status NameExists(const NormalName& name, bool& exists) {
  uint8_t* saved = dos::GetTransferAddress();
  dos::SetTransferAddress(ThePool().find_buffer());
  uint16_t code = 0;
  const Status found = DosCall([&] { return code = dos::FindFirst(name.c_str(), 0); });
  dos::SetTransferAddress(saved);
  exists = code == dos::kSuccess;
  // "Not found" answers the question; only a failure of the search itself
  // (a planned fault, say) is reported.
  if (code == dos::kSuccess || code == dos::kNoMoreFiles || code == dos::kFileNotFound ||
      code == dos::kPathNotFound) {
    return kOk;
  }
  return found;
}

}  // namespace orvane::core
