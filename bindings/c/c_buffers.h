// The buffer rules of orvane_c.h, shared by every file of the C interface:
// a caller's output text (what fits is stored, what does not changes nothing
// but its length), input texts, and the guard that keeps C++ exceptions
// from reaching C.
#ifndef ORVANE_BINDINGS_C_C_BUFFERS_H_
#define ORVANE_BINDINGS_C_C_BUFFERS_H_

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "orvane.h"
#include "orvane_c.h"

namespace orvane::c_interface {

// A caller's output buffer: bytes, capacity, and where the length goes.
struct OutText {
  char* data;
  size_t capacity;
  size_t* length;

  // True when the pointers the buffer needs are there: a length variable,
  // and bytes unless the capacity is 0.
  bool valid() const { return length != nullptr && (data != nullptr || capacity == 0); }
  bool fits(const std::string& text) const { return text.size() <= capacity; }
  // The text and, with room for it, a NUL after it.
  void Store(const std::string& text) const {
    if (!text.empty()) std::memcpy(data, text.data(), text.size());
    if (text.size() < capacity) data[text.size()] = '\0';
    *length = text.size();
  }
};

// An in-out buffer's current text when the call reads it (`reads`): its
// first *length bytes, within capacity. False for a buffer that is not valid.
inline bool ReadInOut(const OutText& buffer, bool reads, std::string& text) {
  if (!buffer.valid()) return false;
  if (!reads) return true;
  if (*buffer.length > buffer.capacity) return false;
  text.assign(buffer.data == nullptr ? "" : buffer.data, *buffer.length);
  return true;
}

inline bool ValidIn(const char* data, size_t length) { return data != nullptr || length == 0; }
inline std::string InText(const char* data, size_t length) {
  return length == 0 ? std::string() : std::string(data, length);
}

// For each (buffer, text) pair whose text does not fit its buffer, writes the
// length the text needs and nothing else. Returns ORVANE_BUFFER_TOO_SMALL if
// any did not fit, ORVANE_OK otherwise.
template <typename... Pairs>
int CheckFits(const Pairs&... pairs) {
  const bool all_fit = (pairs.first.fits(*pairs.second) && ...);
  if (all_fit) return ORVANE_OK;
  ((pairs.first.fits(*pairs.second) ? void() : void(*pairs.first.length = pairs.second->size())),
   ...);
  return ORVANE_BUFFER_TOO_SMALL;
}
inline std::pair<OutText, const std::string*> Out(const OutText& buffer, const std::string& text) {
  return {buffer, &text};
}

// Runs `work`, which returns a status; an allocation that fails while the
// C++ strings are made gives kNoRoom, as inside a call, and nothing else
// escapes to C.
template <typename Work>
int Guard(Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return orvane::kNoRoom;
  } catch (...) {
    return orvane::kInternalBuffer;
  }
}

}  // namespace orvane::c_interface

#endif  // ORVANE_BINDINGS_C_C_BUFFERS_H_
