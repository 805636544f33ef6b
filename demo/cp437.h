// The PC character set (code page 437) that the tour's screen is made of.
//
// Screen cells hold code page 437 bytes, as the original text screen did; the
// terminal shows each byte as its Unicode form (177 as U+2592, 205 as U+2550,
// and so on, the control range as the PC's glyphs). Keys typed at the terminal
// come back the other way, so a typed "é" is stored as byte 130.
#ifndef ORVANE_DEMO_CP437_H_
#define ORVANE_DEMO_CP437_H_

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::demo {

// The Unicode code point that shows byte `byte`.
char32_t Cp437ToUnicode(uint8_t byte);

// The byte whose glyph is `code_point`, if code page 437 has one. Printable
// ASCII maps to itself; control characters have no byte (they are keys).
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

// `text` (code page 437 bytes) as UTF-8, for plain-text dumps of the screen.
std::string Cp437ToUtf8(const std::string& text);

}  // namespace orvane::demo

#endif  // ORVANE_DEMO_CP437_H_
