// Column shapes and stored values for `import`. Numbers are plain decimals
// ("-12.50"); a number with a leading zero such as a postal code "007" stays
// text. Dates are YYYY-MM-DD or YYYYMMDD; logicals true/false, t/f, yes/no,
// y/n in any case. Empty values fit every type.
#include "import_columns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace orvane::tool {
namespace {

// Character fields hold at most 254 bytes; numbers may be 254 wide under kLayoutDbase2 and 19
// under the other layouts; names have at most 10 characters.
constexpr size_t kMaxCharacterLength = 254;
constexpr size_t kMaxNumberLength3 = 19;
constexpr size_t kMaxNumberLength2 = 254;
constexpr size_t kMaxNameLength = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number's parts: sign, digits before and after the point.
struct NumberParts {
  bool negative = false;
  std::string_view integer;
  std::string_view fraction;
};
// A number with a leading zero ("007") is one only when `leading_zero_ok`:
// inference keeps such columns as text, a field given as N takes them.
std::optional<NumberParts> SplitNumber(std::string_view text, bool leading_zero_ok) {
  NumberParts parts;
  // Only '-' is taken as a sign: "+5" is refused, and so is "-" alone because its integer part is
  // empty.
  if (!text.empty() && text.front() == '-') {
    parts.negative = true;
    text.remove_prefix(1);
  }
  // The text splits at the first point, so "1.2.3" fails the digit test on "2.3"; ".5" and "12."
  // are refused, "0.5" is accepted since a lone zero is no leading zero.
  const size_t point = text.find('.');
  parts.integer = text.substr(0, point);
  parts.fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const bool digits = std::all_of(parts.integer.begin(), parts.integer.end(), IsDigit) &&
                      std::all_of(parts.fraction.begin(), parts.fraction.end(), IsDigit);
  const bool leading_zero =
      !leading_zero_ok && parts.integer.size() > 1 && parts.integer.front() == '0';
  if (!digits || parts.integer.empty() || leading_zero ||
      (point != std::string_view::npos && parts.fraction.empty())) {
    return std::nullopt;
  }
  return parts;
}

// YYYYMMDD from YYYY-MM-DD or YYYYMMDD, when it is a real date.
std::optional<std::string> DateDigits(std::string_view text) {
  std::string digits;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    digits.assign(text.substr(0, 4)).append(text.substr(5, 2)).append(text.substr(8, 2));
  } else if (text.size() == 8) {
    digits.assign(text);
  } else {
    return std::nullopt;
  }
  // The digit test runs before stoi, so stoi only sees digits; year_month_day::ok then refuses
  // month 13 or day 30 of February.
  if (!std::all_of(digits.begin(), digits.end(), IsDigit)) return std::nullopt;
  const int year = std::stoi(digits.substr(0, 4));
  const auto month = static_cast<unsigned>(std::stoi(digits.substr(4, 2)));
  const auto day = static_cast<unsigned>(std::stoi(digits.substr(6, 2)));
  if (!std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month),
                                   std::chrono::day(day))
           .ok()) {
    return std::nullopt;
  }
  return digits;
}

struct LogicalWord {
  std::string_view word;
  char stored;
};
constexpr LogicalWord kLogicalWords[] = {
    {"TRUE", 'T'},  {"T", 'T'}, {"YES", 'T'}, {"Y", 'T'},
    {"FALSE", 'F'}, {"F", 'F'}, {"NO", 'F'},  {"N", 'F'},
};
// Case is folded for ASCII letters only and the whole word must match: "Yes" gives 'T', "1" or
// "yes!" give nothing.
std::optional<char> LogicalLetter(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (const LogicalWord& entry : kLogicalWords) {
    if (entry.word == upper) return entry.stored;
  }
  return std::nullopt;
}

// resize would cut longer text, so callers check the length first.
std::string Padded(std::string_view text, size_t length) {
  std::string stored(text);
  stored.resize(length, ' ');
  return stored;
}

// Missing decimals are filled with zeros, extra ones are refused, never rounded: for N(8,2),
// "-12.5" is stored as "  -12.50", while "3.0" in an N field with 0 decimals is refused.
std::optional<std::string> StoredNumber(const Field& field, std::string_view text,
                                        std::string& why) {
  const std::optional<NumberParts> parts = SplitNumber(text, true);
  if (!parts) {
    why = "is not a number";
    return std::nullopt;
  }
  const auto decimals = static_cast<size_t>(field.decimals);
  if (parts->fraction.size() > decimals) {
    why = "has more than " + std::to_string(decimals) + " decimals";
    return std::nullopt;
  }
  std::string number(parts->negative ? "-" : "");
  number.append(parts->integer);
  if (decimals > 0) {
    number.append(".").append(parts->fraction).append(decimals - parts->fraction.size(), '0');
  }
  const auto length = static_cast<size_t>(field.length);
  if (number.size() > length) {
    why = "needs " + std::to_string(number.size()) + " characters, the field has " +
          std::to_string(length);
    return std::nullopt;
  }
  return std::string(length - number.size(), ' ') + number;
}

}  // namespace

// Leading spaces are dropped and a leading non-letter gets an F before it; other characters that
// are not letters or digits, bytes outside ASCII included, become _. "2nd total" gives F2ND_TOTAL;
// an empty or all-space heading gives F. The prefix can only be added when the name is empty, so
// it never passes 10.
std::string FieldNameFor(std::string_view heading) {
  std::string name;
  for (char c : heading) {
    if (name.size() == kMaxNameLength) break;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool letter = c >= 'A' && c <= 'Z';
    if (name.empty() && !letter) {
      if (c == ' ') continue;
      name += 'F';
    }
    name += letter || IsDigit(c) ? c : '_';
  }
  return name.empty() ? "F" : name;
}

// Empty values count toward the length only and rule out no type; once a value rules a type out it
// stays out.
void ColumnShape::Add(std::string_view text) {
  longest_ = std::max(longest_, text.size());
  if (text.empty()) return;
  any_ = true;
  if (numbers_) {
    const std::optional<NumberParts> parts = SplitNumber(text, false);
    numbers_ = parts.has_value();
    if (parts) {
      integer_digits_ = std::max(integer_digits_, parts->integer.size());
      decimals_ = std::max(decimals_, parts->fraction.size());
      negative_ = negative_ || parts->negative;
    }
  }
  dates_ = dates_ && DateDigits(text).has_value();
  logicals_ = logicals_ && LogicalLetter(text).has_value();
}

// N is tried first, so a column of only "0" and "1" becomes N(1,0), not logical. With "12" and
// "-3.25" the length is 1 sign + 2 digits + 1 point + 2 decimals = 6, giving N(6,2). D is given
// only in the dBASE III layout; an all-empty column becomes C(1), and values longer than 254 give
// C(254) and are then refused by StoredValue.
FieldSpec ColumnShape::Field(const std::string& name, int16_t layout) const {
  const size_t number_length =
      (negative_ ? 1 : 0) + integer_digits_ + (decimals_ > 0 ? decimals_ + 1 : 0);
  const size_t number_limit = layout == kLayoutDbase2 ? kMaxNumberLength2 : kMaxNumberLength3;
  if (any_ && numbers_ && number_length <= number_limit) {
    return {name, 'N', static_cast<int16_t>(number_length), static_cast<int16_t>(decimals_)};
  }
  if (any_ && dates_ && layout == kLayoutDbase3) return {name, 'D', 8, 0};
  if (any_ && logicals_) return {name, 'L', 1, 0};
  const size_t length = std::clamp<size_t>(longest_, 1, kMaxCharacterLength);
  return {name, 'C', static_cast<int16_t>(length), 0};
}

std::optional<std::string> StoredValue(const Field& field, std::string_view text,
                                       std::string& why) {
  const auto length = static_cast<size_t>(field.length);
  // An empty value is the field's length in spaces for every type.
  if (text.empty()) return std::string(length, ' ');
  switch (field.type) {
    case 'N':
      return StoredNumber(field, text, why);
    case 'D': {
      std::optional<std::string> digits = DateDigits(text);
      if (!digits) why = "is not a date (YYYY-MM-DD)";
      return digits;
    }
    case 'L': {
      const std::optional<char> letter = LogicalLetter(text);
      if (!letter) {
        why = "is not true or false";
        return std::nullopt;
      }
      return std::string(1, *letter);
    }
    // Every type but N, D and L is stored as padded text, refused when longer than the field.
    default:
      break;
  }
  if (text.size() > length) {
    why = "is " + std::to_string(text.size()) + " characters long, the field holds " +
          std::to_string(length);
    return std::nullopt;
  }
  return Padded(text, length);
}

}  // namespace orvane::tool
