// Choosing a table's code page and decoding its text into UTF-8.
#include "code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <cstdio>

#include "table_kinds.h"

namespace orvane::reader {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kDefaultPage = "CP437";

// What map software and people write for a code page, beyond iconv's names.
struct Alias {
  const char* written;  // upper case, blanks, hyphens and underscores removed
  const char* name;
};
// written      iconv name
constexpr Alias kAliases[] = {
    {"UTF8",     "UTF-8"},      {"65001",    "UTF-8"},
    {"OEM",      "CP437"},      {"DOS",      "CP437"},
    {"ANSI",     "CP1252"},     {"LATIN1",   "ISO-8859-1"},
    {"88591",    "ISO-8859-1"}, {"88592",    "ISO-8859-2"},
    {"88593",    "ISO-8859-3"}, {"88594",    "ISO-8859-4"},
    {"88595",    "ISO-8859-5"}, {"88596",    "ISO-8859-6"},
    {"88597",    "ISO-8859-7"}, {"88598",    "ISO-8859-8"},
    {"88599",    "ISO-8859-9"}, {"885915",   "ISO-8859-15"},
    {"SJIS",     "CP932"},      {"SHIFTJIS", "CP932"},
    {"BIG5",     "CP950"},      {"GBK",      "CP936"},
    {"GB2312",   "CP936"},      {"EUCKR",    "CP949"},
    {"KOI8R",    "KOI8-R"},     {"20866",    "KOI8-R"},
    {"28591",    "ISO-8859-1"}, {"28592",    "ISO-8859-2"},
    {"28595",    "ISO-8859-5"}, {"28605",    "ISO-8859-15"},
    {"10000",    "MACINTOSH"},
};

bool IconvKnows(const std::string& name) {
  const iconv_t handle = iconv_open(kUtf8, name.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(handle);
  return true;
}

// Upper case, with blanks, hyphens and underscores dropped.
std::string Squeezed(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t') continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// Without the byte order mark some editors start a file with, and without
// blanks and line ends around the name.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  constexpr std::string_view kBlank(" \t\r\n\0", 5);
  const size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// "ANSI 1251", "CP1250", "WINDOWS-1252", "1250": the number after a prefix.
std::string NumberedPage(const std::string& squeezed) {
  constexpr std::string_view kPrefixes[] = {"ANSI", "WINDOWS", "CP", "IBM", "OEM", "MS", ""};
  for (const std::string_view prefix : kPrefixes) {
    if (squeezed.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string_view digits = std::string_view(squeezed).substr(prefix.size());
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) continue;
    return "CP" + std::to_string(number);
  }
  return "";
}

// `text` for a message: at most 32 bytes, in quotes, bytes that are not
// printable ASCII as '?'.
std::string Quoted(std::string_view text) {
  constexpr size_t kMostShown = 32;
  text = Trimmed(text);
  std::string out = "\"";
  for (const char c : text.substr(0, kMostShown)) out += c >= 0x20 && c < 0x7F ? c : '?';
  return out + (text.size() > kMostShown ? "...\"" : "\"");
}

bool IsUtf8(const std::string& name) { return Squeezed(name) == "UTF8"; }

// How many bytes from `p` (of `left`) are ASCII, eight at a time.
size_t AsciiRun(const unsigned char* p, size_t left) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  size_t at = 0;
  for (; at + 8 <= left; at += 8) {
    uint64_t word;
    std::memcpy(&word, p + at, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (at < left && p[at] < 0x80) ++at;
  return at;
}

// The length of the valid UTF-8 sequence at `p` (of `left` bytes), or 0.
size_t Utf8Length(const unsigned char* p, size_t left) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

using IconvHandle = std::shared_ptr<void>;

IconvHandle OpenIconv(const std::string& from) {
  const iconv_t handle = iconv_open(kUtf8, from.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return IconvHandle(handle, [](void* h) { iconv_close(static_cast<iconv_t>(h)); });
}

// Converts `bytes` through `handle` into `out`, each byte that does not
// convert as U+FFFD; false when some did not.
bool Convert(iconv_t handle, std::string_view bytes, std::string& out) {
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  bool clean = true;
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char buffer[1024];
  while (in_left > 0) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    const size_t done = iconv(handle, &in, &in_left, &to, &to_left);
    out.append(buffer, static_cast<size_t>(to - buffer));
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ: a byte that names no character; EINVAL: a character cut off
    // by the end of the value.
    clean = false;
    out += kReplacement;
    ++in;
    --in_left;
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
  }
  char* to = buffer;  // what a stateful page held back to the end
  size_t to_left = sizeof buffer;
  iconv(handle, nullptr, nullptr, &to, &to_left);
  out.append(buffer, static_cast<size_t>(to - buffer));
  return clean;
}

// The UTF-8 form of each byte of a single-byte code page, or nullptr when the
// page has characters of more than one byte.
std::shared_ptr<const std::array<std::string, 256>> ByteTable(const std::string& name) {
  const IconvHandle handle = OpenIconv(name);
  if (handle == nullptr) return nullptr;
  auto table = std::make_shared<std::array<std::string, 256>>();
  for (unsigned byte = 0; byte < 256; ++byte) {
    char in_byte = static_cast<char>(byte);
    char* in = &in_byte;
    size_t in_left = 1;
    char buffer[16];
    char* to = buffer;
    size_t to_left = sizeof buffer;
    iconv(static_cast<iconv_t>(handle.get()), nullptr, nullptr, nullptr, nullptr);
    if (iconv(static_cast<iconv_t>(handle.get()), &in, &in_left, &to, &to_left) ==
        static_cast<size_t>(-1)) {
      if (errno == EINVAL) return nullptr;  // a lead byte: a multi-byte page
      continue;                             // no character: stays empty
    }
    // Pages with combining marks (CP1255, CP1258) hold a letter back until
    // they know whether a mark follows: ask for it.
    iconv(static_cast<iconv_t>(handle.get()), nullptr, nullptr, &to, &to_left);
    (*table)[byte].assign(buffer, static_cast<size_t>(to - buffer));
  }
  return table;
}

}  // namespace

}  // namespace orvane::reader

namespace orvane {

using reader::Alias;
using reader::IconvKnows;
using reader::kAliases;
using reader::NumberedPage;
using reader::Squeezed;
using reader::Trimmed;

std::string CodePageName(std::string_view name) {
  const std::string written(Trimmed(name));
  if (written.empty()) return "";
  const std::string squeezed = Squeezed(written);
  for (const Alias& alias : kAliases) {
    if (squeezed == alias.written) return alias.name;
  }
  if (const std::string numbered = NumberedPage(squeezed); !numbered.empty()) {
    return IconvKnows(numbered) ? numbered : "";
  }
  if (written.find('/') != std::string::npos) return "";  // iconv's //TRANSLIT and the like
  std::string upper;
  for (const char c : written) {
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return IconvKnows(upper) ? upper : "";
}

}  // namespace orvane

namespace orvane::reader {

void TextEvidence::Add(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    if (const size_t ascii = AsciiRun(p, left); ascii > 0) {
      p += ascii;
      left -= ascii;
      continue;
    }
    high_bytes = true;
    const size_t length = Utf8Length(p, left);
    if (length == 0) {
      valid_utf8 = false;
      return;
    }
    multibyte_utf8 = true;
    p += length;
    left -= length;
  }
}

Status ChooseCodePage(const CodePageClues& clues, CodePageChoice& choice, std::string& error) {
  choice = CodePageChoice{};
  if (!clues.option.empty()) {
    choice.name = CodePageName(clues.option);
    choice.source = CodePageSource::kOption;
    if (choice.name.empty()) {
      error = "\"" + clues.option + "\" names no code page this system knows";
      return kBadMode;
    }
    return kOk;
  }
  TextEvidence evidence;
  bool scanned = false;
  const auto scan = [&]() -> Status {
    if (scanned || !clues.scan_text) return kOk;
    scanned = true;
    return clues.scan_text(evidence);
  };
  // A single-byte label stands unless the text is UTF-8 with multi-byte sequences.
  const auto labelled = [&](std::string name, CodePageSource source,
                            const std::string& label) -> Status {
    if (!IsUtf8(name) && ByteTable(name) != nullptr) {
      const Status status = scan();
      if (status != kOk) return status;
      if (evidence.valid_utf8 && evidence.multibyte_utf8) {
        choice.note = "the text is UTF-8, although " + label + " names " + name;
        name = kUtf8;
        source = CodePageSource::kContent;
      }
    }
    choice.name = std::move(name);
    choice.source = source;
    return kOk;
  };
  std::string ignored;  // what is said of a .cpg file naming no code page
  if (clues.cpg) {
    std::string name = CodePageName(*clues.cpg);
    if (!name.empty()) return labelled(std::move(name), CodePageSource::kCpgFile, "the .cpg file");
    ignored = "the .cpg file's text " + Quoted(*clues.cpg) + " names no code page; ignored";
  }
  Status status = kOk;
  if (const char* page = CodePageOf(clues.language_driver); *page != '\0') {
    char label[48];
    std::snprintf(label, sizeof label, "the language driver 0x%02X", clues.language_driver);
    status = labelled(page, CodePageSource::kLanguageDriver, label);
  } else {
    status = scan();
    choice.source = evidence.valid_utf8 ? CodePageSource::kContent : CodePageSource::kDefault;
    choice.name = evidence.valid_utf8 ? kUtf8 : kDefaultPage;
  }
  if (!ignored.empty()) choice.note = choice.note.empty() ? ignored : ignored + "; " + choice.note;
  return status;
}

Status TextDecoder::Open(const std::string& name) {
  table_ = nullptr;
  iconv_ = nullptr;
  if (IsUtf8(name)) {
    mode_ = Mode::kUtf8;
    ascii_same_ = true;
    return kOk;
  }
  iconv_ = OpenIconv(name);
  if (iconv_ == nullptr) return kBadMode;
  table_ = ByteTable(name);
  mode_ = table_ != nullptr ? Mode::kTable : Mode::kIconv;
  if (mode_ == Mode::kTable) iconv_ = nullptr;
  ascii_same_ = mode_ == Mode::kUtf8;
  if (mode_ == Mode::kTable) {
    ascii_same_ = true;
    for (unsigned byte = 0; byte < 0x80; ++byte) {
      const std::string& form = (*table_)[byte];
      ascii_same_ = ascii_same_ && form.size() == 1 && static_cast<unsigned char>(form[0]) == byte;
    }
  }
  return kOk;
}

bool TextDecoder::AsciiIsItself(std::string_view bytes) const {
  return ascii_same_ &&
         AsciiRun(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) ==
             bytes.size();
}

bool TextDecoder::Decode(std::string_view bytes, std::string& out) const {
  switch (mode_) {
    case Mode::kUtf8: return CopyUtf8(bytes, out);
    case Mode::kIconv: return DecodeIconv(bytes, out);
    case Mode::kTable: break;
  }
  bool clean = true;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (ascii_same_) {
      const size_t ascii = AsciiRun(p + at, bytes.size() - at);
      out.append(bytes.data() + at, ascii);
      at += ascii;
      if (at == bytes.size()) break;
    }
    const std::string& form = (*table_)[p[at]];
    if (form.empty()) {
      out += kReplacement;
      clean = false;
    } else {
      out += form;
    }
  }
  return clean;
}

bool TextDecoder::DecodeIconv(std::string_view bytes, std::string& out) const {
  return Convert(static_cast<iconv_t>(iconv_.get()), bytes, out);
}

bool CopyUtf8(std::string_view bytes, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  bool clean = true;
  while (left > 0) {
    if (const size_t ascii = AsciiRun(p, left); ascii > 0) {
      out.append(reinterpret_cast<const char*>(p), ascii);
      p += ascii;
      left -= ascii;
      continue;
    }
    const size_t length = Utf8Length(p, left);
    if (length == 0) {
      out += kReplacement;
      clean = false;
      ++p;
      --left;
      continue;
    }
    out.append(reinterpret_cast<const char*>(p), length);
    p += length;
    left -= length;
  }
  return clean;
}

}  // namespace orvane::reader

namespace orvane {

const char* CodePageSourceName(CodePageSource source) {
  // Indexed by CodePageSource.
  static constexpr const char* kNames[] = {"option", "cpg file", "language driver", "content",
                                           "default"};
  static_assert(std::size(kNames) == static_cast<size_t>(CodePageSource::kDefault) + 1);
  return kNames[static_cast<size_t>(source)];
}

}  // namespace orvane
