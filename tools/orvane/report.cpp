// Diagnostics on stderr and the exit status they lead to.
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "orvane_status.h"

namespace orvane::tool {
namespace {

void WriteLine(const std::string& line) {
  std::fflush(stdout);  // keep data already written ahead of the message
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
}

// The length of the UTF-8 character that starts with `byte` (1 for a byte
// that starts none).
size_t CharacterLength(unsigned char byte) {
  // Lead bytes 0xF0-0xF7 start four bytes, 0xE0-0xEF three and 0xC0-0xDF two; continuation bytes
  // and 0xF8-0xFF count as one.
  if (byte >= 0xF0 && byte < 0xF8) return 4;
  if (byte >= 0xE0) return byte < 0xF0 ? 3 : 1;
  return byte >= 0xC0 ? 2 : 1;
}

// Other control bytes show as two hex digits, 0x1B as \x1B; bytes from 0x80 up pass through
// unchanged, so UTF-8 text stays readable.
void AppendShown(unsigned char byte, std::string& out) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  if (byte == '\n') {
    out += "\\n";
  } else if (byte == '\t') {
    out += "\\t";
  } else if (byte < 0x20 || byte == 0x7F) {
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  } else {
    out += static_cast<char>(byte);
  }
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  size_t at = 0;
  for (size_t shown = 0; at < text.size() && shown < kQuotedLength; ++shown) {
    // Whole characters are copied, so the cut at kQuotedLength never splits one; min keeps a
    // sequence cut short by the end of text inside it.
    const size_t length = std::min(CharacterLength(static_cast<unsigned char>(text[at])),
                                   text.size() - at);
    for (size_t i = 0; i < length; ++i) AppendShown(static_cast<unsigned char>(text[at + i]), out);
    at += length;
  }
  out += '"';
  // The length is in bytes: 50 ASCII characters show as the first 40 and "... (50 bytes)".
  if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

// Each report gives kExitFailure, so a caller can return its result as the exit status.
int ReportStatus(std::string_view file, std::string_view call, int16_t status) {
  WriteLine("orvane: " + std::string(file) + ": " + std::string(call) + ": " +
            std::string(StatusText(status)) + " (" + std::to_string(status) + ")");
  return kExitFailure;
}

int ReportError(std::string_view file, std::string_view message) {
  WriteLine("orvane: " + std::string(file) + ": " + std::string(message));
  return kExitFailure;
}

int ReportUsage(std::string_view message) {
  WriteLine("orvane: " + std::string(message));
  return kExitFailure;
}

}  // namespace orvane::tool
