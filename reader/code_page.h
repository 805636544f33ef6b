// The code page of a table's text: which one it is (the caller's choice, the
// .cpg file beside the table, the language driver byte, or the text itself),
// and decoding a field's bytes from it into UTF-8. Bytes that do not decode
// become U+FFFD; a character is never cut in two.
#ifndef ORVANE_READER_CODE_PAGE_H_
#define ORVANE_READER_CODE_PAGE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orvane_reader.h"

namespace orvane::reader {

// What the table's text shows: whether it has bytes above 0x7F, and whether
// it is valid UTF-8 with at least one multi-byte sequence.
struct TextEvidence {
  bool high_bytes = false;
  bool valid_utf8 = true;
  bool multibyte_utf8 = false;
  void Add(std::string_view bytes);
};

// What the code page is decided from, in order.
struct CodePageClues {
  std::string option;                 // the caller's name, "" for none
  std::optional<std::string> cpg;     // the .cpg file's text, when there is one
  uint8_t language_driver = 0;        // 0 for none
  // Gathers what the table's text fields show. Called only when the choice
  // turns on it (no label, or a single-byte one the text may contradict), as
  // it reads every record; a status other than kOk ends the choice with it.
  std::function<Status(TextEvidence&)> scan_text;
};

struct CodePageChoice {
  std::string name;  // an iconv name
  CodePageSource source = CodePageSource::kDefault;
  std::string note;  // why a label was not believed or a .cpg file ignored, or ""
};

// Decides the code page. kBadMode, with `error` saying so, when the caller's
// name names none.
[[nodiscard]] Status ChooseCodePage(const CodePageClues& clues, CodePageChoice& choice,
                                    std::string& error);

// Turns a code page's bytes into UTF-8. Single-byte code pages go through a
// table made once; UTF-8 is checked and copied; other pages go through iconv.
class TextDecoder {
 public:
  // kBadMode when iconv knows no such code page.
  [[nodiscard]] Status Open(const std::string& name);
  // Appends the UTF-8 form of `bytes` to `out`; false when some bytes did not
  // decode and became U+FFFD.
  bool Decode(std::string_view bytes, std::string& out) const;
  // Whether `bytes` are all ASCII and this code page gives ASCII as itself,
  // so that their UTF-8 form is the bytes as they are.
  bool AsciiIsItself(std::string_view bytes) const;

 private:
  enum class Mode { kUtf8, kTable, kIconv };
  bool DecodeIconv(std::string_view bytes, std::string& out) const;

  Mode mode_ = Mode::kUtf8;
  bool ascii_same_ = true;  // bytes below 0x80 decode to themselves
  // kIconv: the conversion, reset before each value (shared by copies).
  std::shared_ptr<void> iconv_;
  // kTable: the UTF-8 form of each byte (empty: no character).
  std::shared_ptr<const std::array<std::string, 256>> table_;
};

// Appends `bytes`, valid UTF-8 sequences copied and every other byte as
// U+FFFD; false when some were replaced.
bool CopyUtf8(std::string_view bytes, std::string& out);

}  // namespace orvane::reader

#endif  // ORVANE_READER_CODE_PAGE_H_
