// The default C++ host: strings are std::string, numbers print and read the
// BASIC way, dates and times come from the local clock.
#include "engine/host/cpp_host.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace orvane::host {
namespace {

// Positional notation is used for decimal exponents in this range.
constexpr int kLowestPositionalExponent = -5;
// Decimal exponents -5 to 15 print positionally. So 0.00001 prints as ".00001", while 1e16 prints
// as "1E+16".
constexpr int kHighestPositionalExponent = 15;

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // POSIX localtime_r fills the caller's struct rather than a shared one.
  localtime_r(&now, &parts);
  return parts;
}

// Shortest round-trip digits of |value| and the decimal exponent of the first
// digit: value = 0.d1d2d3... * 10^(exponent + 1).
void ShortestDigits(double value, std::string& digits, int& exponent) {
  // Scientific to_chars without a precision gives the shortest round-trip form. For example,
  // 1234.5 becomes "1.2345e+03", giving digits "12345" and exponent 3. Trailing zeros are then
  // dropped, keeping at least one digit.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  const std::string text(buffer, result.ptr);
  const size_t e = text.find('e');
  digits.clear();
  for (size_t i = 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  exponent = std::atoi(text.c_str() + e + 1);
}

std::string PositionalText(const std::string& digits, int exponent) {
  std::string out;
  if (exponent < 0) {
    // There is no leading zero. For 0.05, digits are "5" with exponent -2, giving "." then one "0"
    // then "5", that is ".05".
    out = "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
    // Whole numbers pad with zeros. For 1200, digits are "12" with exponent 3, giving "1200". For
    // 12.5, digits "125" with exponent 1 take the third branch and give "12.5".
    out = digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
          digits.substr(static_cast<size_t>(exponent) + 1);
  }
  return out;
}

std::string ExponentText(const std::string& digits, int exponent) {
  std::string out = digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  char tail[16];
  // The exponent has a sign and at least two digits: 1e-7 prints as "1E-07" and 1.5e20 as
  // "1.5E+20".
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + tail;
}

}  // namespace

std::string BasicNumberText(double value) {
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : " Inf";
  // Non-negative numbers start with a blank. Negative zero also prints " 0", since the sign needs
  // value != 0.
  const std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  if (value == 0) return " 0";
  std::string digits;
  int exponent = 0;
  ShortestDigits(value, digits, exponent);
  const bool positional =
      exponent >= kLowestPositionalExponent && exponent <= kHighestPositionalExponent;
  return sign + (positional ? PositionalText(digits, exponent) : ExponentText(digits, exponent));
}

// Reading stops at the first character outside the grammar. Text with no digits reads as 0.
double BasicTextToReal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Collect the number's own characters, turning a D exponent into E.
  std::string number;
  auto digits_from = [&](size_t at) {
    size_t j = at;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') number += text[j++];
    return j;
  };
  i = digits_from(i);
  if (i < text.size() && text[i] == '.') {
    number += '.';
    i = digits_from(i + 1);
  }
  if (number.empty() || number == ".") return 0.0;
  // An exponent marker counts only when digits follow it. So "1E" reads as 1, and "  -1.5D3x"
  // reads as -1500.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    const size_t start = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++];
    if (j > start) number += exponent;
  }
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large gives the largest double, too small gives 0.
    const bool huge = number.find('e') != std::string::npos &&
                      number[number.find('e') + 1] != '-';
    value = huge ? DBL_MAX : 0.0;
  }
  return negative ? -value : value;
}

bool CppHost::AllocWorkArea(WorkArea& area, uint16_t n) {
  // Two bytes are needed per word of the largest free block. One word more than asked for is then
  // allocated, zero-filled by make_unique.
  if (LargestFreeBlock() < 2u * n) return false;
  area.word_count = static_cast<size_t>(n) + 1;
  area.storage = std::make_unique<uint16_t[]>(area.word_count);
  area.words = area.storage.get();
  return true;
}

void CppHost::FreeWorkArea(WorkArea& area) {
  area.storage.reset();
  area.words = nullptr;
  area.word_count = 0;
}

void CppHost::DateText(std::string& var) {
  const std::tm now = LocalNow();
  char text[32];
  // The date is MM-DD-YYYY; the year is taken modulo 10000 so it stays four digits and the text
  // exactly 10 characters.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.tm_mon + 1, now.tm_mday,
                (now.tm_year + 1900) % 10000);
  var.assign(text, 10);
}

std::string CppHost::EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // An unset variable and one set to the empty string both give "".
  return value != nullptr ? std::string(value) : std::string();
}

Order CppHost::CompareReals(double a, double b) {
  // The sense runs from b's side: a greater than b gives kBelow. A NaN operand falls through to
  // kEqual.
  if (b < a) return Order::kBelow;
  if (b > a) return Order::kAbove;
  return Order::kEqual;
}

uint32_t CppHost::LargestFreeBlock() { return figures_.largest_block; }

bool CppHost::FreeSpace(uint32_t n) { return figures_.string_space >= n; }

size_t CppHost::FindText(int64_t start, const std::string& text, const std::string& what) {
  // Positions are 1-based, and a start below 1 counts as 1. The result is the 1-based match or 0:
  // FindText(2, "ABCABC", "C") returns 3. An empty `what` matches at the start when the start lies
  // inside the text.
  const size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
  if (from > text.size()) return 0;
  if (what.empty()) return from < text.size() ? from + 1 : 0;
  const size_t at = text.find(what, from);
  return at == std::string::npos ? 0 : at + 1;
}

void CppHost::Substring(const std::string& source, size_t start, size_t length,
                        std::string& var) {
  const size_t from = start < 1 ? 0 : start - 1;
  // A start past the end gives "". Building `piece` before assigning lets `var` and `source` be
  // the same string.
  std::string piece = from < source.size() ? source.substr(from, length) : std::string();
  var = std::move(piece);
}

// Old content is discarded and all n bytes are zero.
void CppHost::SizeString(std::string& var, size_t n) { var.assign(n, '\0'); }

void CppHost::ExtendString(std::string& var, size_t n) { var.append(n, '\0'); }

void CppHost::NumberText(double value, size_t width, std::string& var) {
  const std::string text = BasicNumberText(value);
  if (width == 0) {
    var = text;
    return;
  }
  // Shorter text is right-aligned in blanks: " 12.5" at width 8 gives three blanks then " 12.5".
  // Longer text keeps its first `width` characters.
  var.assign(width, ' ');
  if (text.size() > width) {
    var.replace(0, width, text, 0, width);
  } else {
    var.replace(width - text.size(), text.size(), text);
  }
}

uint32_t CppHost::ReleaseHeap(uint32_t n) {
  // The heap figure never drops below zero; the amount left is returned.
  figures_.far_heap -= std::min(n, figures_.far_heap);
  return figures_.far_heap;
}

void CppHost::TruncateString(std::string& var, size_t n) {
  // This only shortens; a larger n leaves the string as it is.
  if (n < var.size()) var.resize(n);
}

void CppHost::TimeText(std::string& var) {
  const std::tm now = LocalNow();
  char text[32];
  // The time is 24-hour HH:MM:SS, exactly 8 characters.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
  var.assign(text, 8);
}

double CppHost::TextToReal(const std::string& text) { return BasicTextToReal(text); }

}  // namespace orvane::host
