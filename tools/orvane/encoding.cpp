// Code-page conversion through glibc's iconv, with a pass-through for plain
// ASCII, which every accepted code page shares with UTF-8.
#include "encoding.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "orvane_reader.h"
#include "report.h"

namespace orvane::tool {
namespace {

// iconv_open's failure value; it also marks a moved-from Converter, so neither the destructor nor
// move assignment closes its handle.
const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<Converter> Converter::Make(std::string_view name, Direction direction) {
  const std::string page = CodePageName(name);
  if (page.empty()) {
    ReportUsage("unknown encoding " + std::string(name) + "; use " + kEncodingNames);
    return std::nullopt;
  }
  // The direction decides which side of iconv is UTF-8: import converts from UTF-8, eval to it.
  const iconv_t handle = direction == Direction::kToUtf8 ? ::iconv_open("UTF-8", page.c_str())
                                                         : ::iconv_open(page.c_str(), "UTF-8");
  if (handle == kNoHandle) {
    ReportUsage("this system's iconv has no " + page);
    return std::nullopt;
  }
  return Converter(handle);
}

// The moved-from converter keeps kNoHandle, so only one object ever closes a given handle.
Converter::Converter(Converter&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)) {}

Converter& Converter::operator=(Converter&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNoHandle) ::iconv_close(handle_);
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

Converter::~Converter() {
  if (handle_ != kNoHandle) ::iconv_close(handle_);
}

bool Converter::Convert(std::string_view in, std::string& out) {
  // Pure ASCII is copied as it is, with no iconv call, since it reads the same in every accepted
  // page.
  if (IsAscii(in)) {
    out.assign(in);
    return true;
  }
  // A UTF-8 character takes at most three bytes for a character of these pages.
  out.resize(in.size() * 4);
  char* from = const_cast<char*>(in.data());
  size_t from_left = in.size();
  char* to = out.data();
  size_t to_left = out.size();
  ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
  const size_t done = ::iconv(handle_, &from, &from_left, &to, &to_left);
  // Trims `out` to the bytes iconv actually wrote.
  out.resize(out.size() - to_left);
  // false on an iconv error or on input left unconsumed; `out` still holds what was converted
  // before the stop.
  return done != static_cast<size_t>(-1) && from_left == 0;
}

}  // namespace orvane::tool
