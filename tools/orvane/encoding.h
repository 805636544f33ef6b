// Text of a code page to and from UTF-8, through iconv, for what the tool
// writes into tables (import) and shows of expression results (eval); the
// code page named as the library names them (orvane::CodePageName).
#ifndef ORVANE_TOOLS_ORVANE_ENCODING_H_
#define ORVANE_TOOLS_ORVANE_ENCODING_H_

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

namespace orvane::tool {

// The names --encoding accepts, for help texts.
inline constexpr const char* kEncodingNames =
    "any name iconv knows (utf-8, cp437, cp1252, iso-8859-2, ...) or a code page number "
    "(1250, 850)";

class Converter {
 public:
  enum class Direction { kToUtf8, kFromUtf8 };
  // nullopt, reported as a usage error, when `name` names no code page.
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
