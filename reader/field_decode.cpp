// DecodeValue and MemoBlock: one small decoder per decoding.
#include "field_decode.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "reader_layout.h"

namespace orvane::reader {
namespace {

// Currency is stored as an integer count of ten-thousandths, so a stored 123456 means 12.3456.
constexpr int64_t kCurrencyScale = 10000;
constexpr uint32_t kMillisecondsPerDay = 86400000;
constexpr uint32_t kFirstJulianDay = 1721426;  // 0001-01-01
constexpr uint32_t kLastJulianDay = 5373484;   // 9999-12-31
constexpr uint32_t kBlankPointer = 0x20202020;  // four blanks where a pointer would be

// Strips spaces and NULs from both ends; kBlank is given an explicit length of 2 so that the NUL
// is part of the set, which a plain literal would cut off. A field of only blanks gives an empty
// view, which callers leave as null.
std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlank(" \0", 2);
  const size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

bool AllOf(std::string_view text, char c) { return text.find_first_not_of(c) == std::string_view::npos; }

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

const uint8_t* Bytes(std::string_view field) { return reinterpret_cast<const uint8_t*>(field.data()); }

void AsText(std::string_view field, ValueKind kind, FieldValue& value) {
  value.kind = kind;
  value.text.assign(field);
}

// A value of the wrong form for its type: null, and marked so.
void Unreadable(FieldValue& value) {
  value.kind = ValueKind::kNull;
  value.text.clear();
  value.unreadable = true;
}

void DecodeNumber(std::string_view field, FieldValue& value) {
  const std::string_view digits = Trim(field);
  if (digits.empty()) return;
  // from_chars takes no leading '+', so it is dropped, and commas become points so that "3,5"
  // reads as 3.5. The stored text keeps the trimmed field as written.
  std::string clean(digits.substr(digits[0] == '+' ? 1 : 0));
  for (char& c : clean) {
    if (c == ',') c = '.';
  }
  const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value.number);
  // Anything from_chars does not consume, such as "***" or "12a", makes the value null and
  // unreadable rather than a partial number.
  if (error != std::errc() || end != clean.data() + clean.size()) return Unreadable(value);
  value.kind = ValueKind::kNumber;
  value.text.assign(digits);
}

// One letter per logical value; blanks and "?" are unknown (null).
void DecodeLogical(std::string_view field, FieldValue& value) {
  const std::string_view letter = Trim(field);
  // Returning here keeps the null that DecodeValue set before dispatching.
  if (letter.empty() || letter == "?") return;
  if (letter.size() == 1 && std::string_view("TtYyFfNn").find(letter[0]) != std::string_view::npos) {
    value.kind = ValueKind::kLogical;
    value.logical = std::string_view("TtYy").find(letter[0]) != std::string_view::npos;
    return;
  }
  Unreadable(value);
}

void DecodeDate(std::string_view field, FieldValue& value) {
  const std::string_view digits = Trim(field);
  // A blank or all-zero date such as "00000000" is no date. Eight digits are kept as text and are
  // not checked as a calendar date.
  if (digits.empty() || AllOf(digits, '0')) return;
  if (digits.size() == 8 && AllDigits(digits)) return AsText(digits, ValueKind::kDate, value);
  Unreadable(value);
}

void DecodeCurrency(std::string_view field, FieldValue& value) {
  value.kind = ValueKind::kCurrency;
  // ParseFields plans kCurrency only for 8-byte fields, so eight bytes are there to load.
  value.integer = static_cast<int64_t>(LoadLe64(Bytes(field)));
  // The magnitude is taken in unsigned arithmetic so that INT64_MIN negates without overflow. For
  // example, -123450 prints "-12.3450" and is trimmed to "-12.345", and 0 prints "0.0000" and ends
  // as "0".
  const uint64_t magnitude = value.integer < 0 ? 0 - static_cast<uint64_t>(value.integer)
                                               : static_cast<uint64_t>(value.integer);
  const uint64_t scale = static_cast<uint64_t>(kCurrencyScale);
  char text[32];
  std::snprintf(text, sizeof text, "%s%llu.%04llu", value.integer < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / scale),
                static_cast<unsigned long long>(magnitude % scale));
  value.text = text;
  while (value.text.back() == '0') value.text.pop_back();
  if (value.text.back() == '.') value.text.pop_back();
  value.number = static_cast<double>(value.integer) / static_cast<double>(kCurrencyScale);
}

// Julian day number to the Gregorian calendar (Fliegel and Van Flandern).
void CivilFromJulian(int64_t julian, int64_t& year, int64_t& month, int64_t& day) {
  // This uses integer division only, with each step truncating. For example, 2451545 gives n 68, i
  // 99, j 11, l 1, and so the date 2000-01-01.
  int64_t l = julian + 68569;
  const int64_t n = 4 * l / 146097;
  l -= (146097 * n + 3) / 4;
  const int64_t i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const int64_t j = 80 * l / 2447;
  day = l - 2447 * j / 80;
  l = j / 11;
  month = j + 2 - 12 * l;
  year = 100 * (n - 49) + i + l;
}

void DecodeDateTime(std::string_view field, FieldValue& value) {
  // A field of all blanks or all NULs is null, as is a day and time that are both 0.
  if (AllOf(field, ' ') || AllOf(field, '\0')) return;
  const uint32_t julian = LoadLe32(Bytes(field));
  const uint32_t milliseconds = LoadLe32(Bytes(field) + 4);
  if (julian == 0 && milliseconds == 0) return;
  // The day bounds keep the year to four digits for the %04lld format, and a time of a full day or
  // more is refused.
  if (julian < kFirstJulianDay || julian > kLastJulianDay || milliseconds >= kMillisecondsPerDay) {
    return Unreadable(value);
  }
  int64_t year = 0, month = 0, day = 0;
  CivilFromJulian(julian, year, month, day);
  // For example, 45296789 ms is 45296 seconds, which prints as 12:34:56, and the remainder adds
  // ".789".
  const uint32_t seconds = milliseconds / 1000;
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02u:%02u:%02u", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  value.kind = ValueKind::kDateTime;
  value.text = text;
  if (milliseconds % 1000 != 0) {
    std::snprintf(text, sizeof text, ".%03u", milliseconds % 1000);
    value.text += text;
  }
}

// A varchar's length, when shorter than the field, is its last byte.
std::string_view VarPart(std::string_view field, bool short_length) {
  // For example, a 10-byte field whose last byte is 3 gives its first 3 bytes. A last byte equal
  // to or larger than the field's size keeps the whole field.
  if (!short_length || field.empty()) return field;
  const size_t length = static_cast<uint8_t>(field.back());
  return length < field.size() ? field.substr(0, length) : field;
}

}  // namespace

// Every member is reset first, so a reused FieldValue carries nothing over, and a decoder that
// returns early leaves the value null.
void DecodeValue(Decoding decoding, std::string_view field, bool short_length,
                 FieldValue& value) {
  value.kind = ValueKind::kNull;
  value.text.clear();
  value.number = 0;
  value.integer = 0;
  value.logical = false;
  value.replaced = false;
  value.unreadable = false;
  switch (decoding) {
    case Decoding::kText: return AsText(field, ValueKind::kText, value);
    case Decoding::kNumber: return DecodeNumber(field, value);
    case Decoding::kLogical: return DecodeLogical(field, value);
    case Decoding::kDate: return DecodeDate(field, value);
    case Decoding::kInteger:
      value.kind = ValueKind::kInteger;
      // The 32-bit value is reinterpreted as signed, so 0xFFFFFFFF reads as -1.
      value.integer = static_cast<int32_t>(LoadLe32(Bytes(field)));
      value.number = static_cast<double>(value.integer);
      return;
    case Decoding::kCurrency: return DecodeCurrency(field, value);
    case Decoding::kDouble:
      value.kind = ValueKind::kNumber;
      value.number = LoadLeDouble(Bytes(field));
      return;
    case Decoding::kDateTime: return DecodeDateTime(field, value);
    case Decoding::kVarText: return AsText(VarPart(field, short_length), ValueKind::kText, value);
    case Decoding::kVarBinary: return AsText(VarPart(field, short_length), ValueKind::kBinary, value);
    case Decoding::kMemoText:
    case Decoding::kMemoBinary: return AsText(field, ValueKind::kText, value);
  }
}

// A 4-byte field is a binary pointer, where four blanks mean no memo. Any other length is read as
// trimmed decimal digits, where blank means 0. Numbers above UINT32_MAX, or too large for
// from_chars, return false.
bool MemoBlock(std::string_view field, uint64_t& block) {
  block = 0;
  if (field.size() == 4) {
    const uint32_t binary = LoadLe32(Bytes(field));
    block = binary == kBlankPointer ? 0 : binary;
    return true;
  }
  const std::string_view digits = Trim(field);
  if (digits.empty()) return true;
  if (!AllDigits(digits)) return false;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), block);
  return error == std::errc() && block <= UINT32_MAX;
}

}  // namespace orvane::reader
