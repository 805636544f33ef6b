// Text of DOS code pages to and from UTF-8, through iconv: the code pages a
// table's text may be in (CP437, CP850, CP1252, Latin-1).
#ifndef ORVANE_TOOLS_ORVANE_ENCODING_H_
#define ORVANE_TOOLS_ORVANE_ENCODING_H_

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace orvane::tool {

// The names --encoding accepts, for help texts.
inline constexpr const char* kEncodingNames = "cp437 (default), cp850, cp1252, latin1";

class Converter {
 public:
  enum class Direction { kToUtf8, kFromUtf8 };
  // nullopt, reported as a usage error, when `name` is not one of
  // kEncodingNames.
  static std::optional<Converter> Make(std::string_view name, Direction direction);
  Converter(Converter&& other) noexcept;
  Converter& operator=(Converter&& other) noexcept;
  Converter(const Converter&) = delete;
  ~Converter();

  // Converts `in` into `out`; false when a character has no form in the
  // other encoding (or the input is not valid UTF-8).
  bool Convert(std::string_view in, std::string& out);

 private:
  explicit Converter(iconv_t handle) : handle_(handle) {}
  iconv_t handle_;
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_ENCODING_H_
