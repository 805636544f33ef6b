// The file layer: how the engine calls the DOS services for its files, and
// how a caller's file name becomes the name handed to DOS.
//
// Under DOS some calls ran with the engine's own critical-error handler in
// force (turning a drive-not-ready prompt into an error code). This system
// has no critical errors, so every DOS call is made the same way: DosCall.
#ifndef ORVANE_ENGINE_CORE_FILE_LAYER_H_
#define ORVANE_ENGINE_CORE_FILE_LAYER_H_

#include <array>
#include <cstdint>
#include <string>

#include "orvane.h"
#include "orvane_files.h"

namespace orvane::core {

// A DOS service's result as a status: 0 or the DOS error code itself.
inline Status FromDos(uint16_t code) { return static_cast<Status>(code); }

// Runs one DOS service and gives its result as a status.
template <typename Service>
[[nodiscard]] Status DosCall(Service&& service) {
  return FromDos(service());
}

// The default extensions.
enum class Extension { kTable, kIndex };

// A file name as the engine hands it to DOS, NUL-terminated.
constexpr size_t kMaxNameLength = kMaxFileNameLength;
constexpr size_t kNormalNameSize = kMaxNameLength + 1;
struct NormalName {
  std::array<char, kNormalNameSize> text{};
  const char* c_str() const { return text.data(); }
};

// Normalises `name` into `out`: blanks dropped, bytes of 0x61 and above with
// bit 5 cleared, the default extension added when the name has no dot.
// kBadFileName when empty, 128 or more bytes, holding a NUL, or too long to
// take the extension.
[[nodiscard]] Status NormaliseName(const std::string& name, Extension extension, NormalName& out);

// Seeks to `offset` and reads up to `count` bytes; `done` is how many came
// (fewer at the end of the file).
[[nodiscard]] Status ReadAt(uint8_t handle, uint32_t offset, void* buffer, uint16_t count,
                            uint16_t& done);
// Seeks to `offset` and writes `count` bytes; anything short is a failure.
[[nodiscard]] Status WriteAt(uint8_t handle, uint32_t offset, const void* buffer,
                             uint16_t count);
// Cuts (or extends) the file to `length` bytes: a seek and a write of 0 bytes.
[[nodiscard]] Status CutAt(uint8_t handle, uint32_t length);
// Whether a normal file of the name exists (find first, with the transfer
// address pointed at the pool's find buffer and then restored).
[[nodiscard]] Status NameExists(const NormalName& name, bool& exists);

}  // namespace orvane::core

#endif  // ORVANE_ENGINE_CORE_FILE_LAYER_H_
