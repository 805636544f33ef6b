// COPY's binary form: each cell encoded by its column's type.
#include "export_copy_binary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace orvane::tool {
namespace {

// sizeof kSignature counts the terminating NUL, and the COPY signature includes that byte, so it
// is appended with it.
constexpr char kSignature[] = "PGCOPY\n\377\r\n";  // 11 bytes with its NUL
// A length of -1 in place of a field's length marks NULL, and no bytes follow it.
constexpr int32_t kNullLength = -1;
constexpr int16_t kTrailer = -1;
// Numeric's binary form: base-10000 digits, and the sign word.
constexpr size_t kDigitsPerGroup = 4;
// These are the sign words of the numeric form; a zero is always written with the positive one,
// even from "-0".
constexpr uint16_t kNumericPositive = 0x0000;
constexpr uint16_t kNumericNegative = 0x4000;
// Groups enough for any column's digits: numeric(p,s) of up to 1000 digits.
constexpr size_t kMaxGroups = 1000 / kDigitsPerGroup + 2;
constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kSecondsPerDay = 86400;
// Dates and timestamps count from this day, so it is day 0 and microsecond 0.
constexpr std::chrono::sys_days kEpoch =
    std::chrono::sys_days(std::chrono::year(2000) / std::chrono::January / 1);

// Writes `value` most significant byte first: the bytes are filled from the last one back while
// the unsigned copy shifts right 8 bits at a time. An int16 -1 gives two 0xFF bytes and an int32 4
// gives 00 00 00 04. The cast back to the unsigned type is needed because a shift promotes 16-bit
// values to int.
template <typename T>
void PutBig(std::string& out, T value) {
  auto bits = static_cast<std::make_unsigned_t<T>>(value);
  char bytes[sizeof(T)];
  for (size_t i = sizeof(T); i-- > 0; bits = static_cast<decltype(bits)>(bits >> 8)) {
    bytes[i] = static_cast<char>(bits & 0xFF);
  }
  out.append(bytes, sizeof(T));
}

// Reads the digits of `text` as a number; false for anything else.
template <typename T>
bool Digits(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // A text is accepted only when it is non-empty, from_chars used every character and reported no
  // error, so "12a", "" and a value too big for T all fail.
  return !text.empty() && stop == end && error == std::errc();
}

// YYYY-MM-DD as days from 2000-01-01.
bool DaysOf(std::string_view text, int32_t& days) {
  int year = 0;
  unsigned month = 0, day = 0;
  // The year, month and day are read from fixed places (0–3, 5–6, 8–9); characters past the tenth
  // are not looked at, so a timestamp's text passes too.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !Digits(text.substr(0, 4), year) ||
      !Digits(text.substr(5, 2), month) || !Digits(text.substr(8, 2), day)) {
    return false;
  }
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                         std::chrono::day(day)};
  // ok() rejects months outside 1 to 12 and days past the month's end, such as a 30th of February.
  if (!date.ok()) return false;
  // Days before the epoch come out negative: the day before it gives -1.
  days = static_cast<int32_t>((std::chrono::sys_days(date) - kEpoch).count());
  return true;
}

// YYYY-MM-DDTHH:MM:SS, with .mmm or not, as microseconds from 2000-01-01.
bool MicrosecondsOf(std::string_view text, int64_t& microseconds) {
  int32_t days = 0;
  int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
  // The date part goes through DaysOf, and the hours, minutes and seconds sit at offsets 11, 14
  // and 17.
  if (text.size() < 19 || !DaysOf(text, days) || !Digits(text.substr(11, 2), hours) ||
      !Digits(text.substr(14, 2), minutes) || !Digits(text.substr(17, 2), seconds)) {
    return false;
  }
  // Anything after the seconds must be a point followed by digits, which are read as a whole count
  // of milliseconds.
  if (text.size() > 19 && (text[19] != '.' || !Digits(text.substr(20), milliseconds))) return false;
  const int64_t in_day = (hours * 3600 + minutes * 60 + seconds) * kMicrosecondsPerSecond;
  // Day 1 at 00:00:01.250 gives 86400000000 + 1000000 + 250000 = 87401250000 microseconds. The
  // int64 constants widen `days` before it is multiplied.
  microseconds = days * kSecondsPerDay * kMicrosecondsPerSecond + in_day + milliseconds * 1000;
  return true;
}

// A plain decimal ([-]digits[.digits]) in numeric's binary form: the digits
// in groups of four aligned on the point, without leading or trailing zero
// groups; the weight is the first group's power of 10000.
bool PutNumeric(std::string_view text, std::string& out) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // When there is no '.', `point` is the text's size, so the whole text is the whole part and the
  // fraction is empty.
  const size_t point = std::min(text.find('.'), text.size());
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point < text.size() ? text.substr(point + 1) : std::string_view();
  constexpr std::string_view kDigits = "0123456789";
  if (whole.find_first_not_of(kDigits) != std::string_view::npos ||
      fraction.find_first_not_of(kDigits) != std::string_view::npos ||
      whole.size() + fraction.size() == 0) {
    // Fails on any character but digits after an optional leading '-', and on a text with no
    // digits at all, such as "" or ".".
    return false;
  }
  // Digit i of the whole and fraction written one after the other, with
  // `lead` zeros before them and zeros after them.
  const size_t lead = (kDigitsPerGroup - whole.size() % kDigitsPerGroup) % kDigitsPerGroup;
  auto digit = [&](size_t i) -> uint16_t {
    if (i < lead) return 0;
    i -= lead;
    if (i < whole.size()) return static_cast<uint16_t>(whole[i] - '0');
    i -= whole.size();
    return i < fraction.size() ? static_cast<uint16_t>(fraction[i] - '0') : 0;
  };
  std::array<uint16_t, kMaxGroups> groups{};
  // `count` covers every padded digit, and the last group is filled with trailing zeros: "123.45"
  // gives (1+3+2+3)/4 = 2 groups, 123 and 4500.
  const size_t count =
      (lead + whole.size() + fraction.size() + kDigitsPerGroup - 1) / kDigitsPerGroup;
  // A text longer than kMaxGroups groups (252) fails rather than overrun the array.
  if (count > kMaxGroups) return false;
  for (size_t g = 0; g < count; ++g) {
    for (size_t k = 0; k < kDigitsPerGroup; ++k) {
      groups[g] = static_cast<uint16_t>(groups[g] * 10 + digit(g * kDigitsPerGroup + k));
    }
  }
  // The weight is the number of groups before the point, less one: 0 for "123.45", so the value is
  // 123 + 4500/10000.
  int weight = static_cast<int>((lead + whole.size()) / kDigitsPerGroup) - 1;
  size_t first = 0, last = count;
  while (first < last && groups[first] == 0) ++first, --weight;
  while (last > first && groups[last - 1] == 0) --last;
  // Leading zero groups drop off, each one lowering the weight, so "0.05" (groups 0 and 500)
  // becomes one group 500 of weight -1. An all-zero value keeps no groups and gets weight 0.
  if (first == last) weight = 0;
  // The length counts the four int16 header words (8 bytes) and two bytes per group; the display
  // scale written after them is the fraction's digit count as given.
  PutBig<int32_t>(out, static_cast<int32_t>(8 + 2 * (last - first)));
  PutBig<int16_t>(out, static_cast<int16_t>(last - first));
  PutBig<int16_t>(out, static_cast<int16_t>(weight));
  PutBig<uint16_t>(out, negative && last > first ? kNumericNegative : kNumericPositive);
  PutBig<int16_t>(out, static_cast<int16_t>(fraction.size()));
  for (size_t g = first; g < last; ++g) PutBig<uint16_t>(out, groups[g]);
  return true;
}

// Integer columns take integer cells, or text cells of plain digits. A bigint goes as 8 bytes and
// an integer as 4, and a value outside int32 fails.
bool PutInteger(const SqlColumn& column, const SqlCell& cell, std::string& out) {
  int64_t value = cell.integer;
  // Text is parsed first so that `value` holds its number; any kind other than integer or text
  // fails on the next line.
  if (cell.kind == SqlCell::Kind::kText && !Digits(cell.text, value)) return false;
  if (cell.kind != SqlCell::Kind::kInteger && cell.kind != SqlCell::Kind::kText) return false;
  if (column.type == ColumnType::kBigint) {
    PutBig<int32_t>(out, 8);
    PutBig<int64_t>(out, value);
    return true;
  }
  if (value < INT32_MIN || value > INT32_MAX) return false;
  PutBig<int32_t>(out, 4);
  PutBig<int32_t>(out, static_cast<int32_t>(value));
  return true;
}

// Text, varchar and bytea share this form: the length, then the bytes as they are.
bool PutBytes(std::string_view bytes, std::string& out) {
  PutBig<int32_t>(out, static_cast<int32_t>(bytes.size()));
  out.append(bytes);
  return true;
}

// One cell by its column's type; false when it is no value of that type.
bool PutCell(const SqlColumn& column, const SqlCell& cell, std::string& out) {
  // NULL is written the same way for every column type, before the type is looked at.
  if (cell.kind == SqlCell::Kind::kNull) {
    PutBig<int32_t>(out, kNullLength);
    return true;
  }
  switch (column.type) {
    case ColumnType::kVarchar:
    case ColumnType::kText:
    case ColumnType::kBinary:
      // All three types accept both text and byte cells, and each is sent as raw bytes.
      return (cell.kind == SqlCell::Kind::kText || cell.kind == SqlCell::Kind::kBytes) &&
             PutBytes(cell.text, out);
    case ColumnType::kInteger:
    case ColumnType::kBigint: return PutInteger(column, cell, out);
    case ColumnType::kNumeric: return cell.kind == SqlCell::Kind::kText && PutNumeric(cell.text, out);
    case ColumnType::kDate: {
      int32_t days = 0;
      // DaysOf alone would accept a longer text, so a date cell must be exactly ten characters.
      if (cell.kind != SqlCell::Kind::kText || !DaysOf(cell.text, days) || cell.text.size() != 10) {
        return false;
      }
      PutBig<int32_t>(out, 4);
      PutBig<int32_t>(out, days);
      return true;
    }
    case ColumnType::kTimestamp: {
      int64_t microseconds = 0;
      if (cell.kind != SqlCell::Kind::kText || !MicrosecondsOf(cell.text, microseconds)) return false;
      PutBig<int32_t>(out, 8);
      PutBig<int64_t>(out, microseconds);
      return true;
    }
    case ColumnType::kBoolean:
      if (cell.kind != SqlCell::Kind::kBoolean) return false;
      PutBig<int32_t>(out, 1);
      // One byte: 1 for true and 0 for false.
      out += cell.logical ? '\1' : '\0';
      return true;
    case ColumnType::kDouble:
      if (cell.kind != SqlCell::Kind::kReal) return false;
      PutBig<int32_t>(out, 8);
      // The double's bit pattern goes out as a big-endian 64-bit integer, which is float8's binary
      // form.
      PutBig<uint64_t>(out, std::bit_cast<uint64_t>(cell.real));
      return true;
    // kCount is no column type; it falls through to failure.
    case ColumnType::kCount: break;
  }
  return false;
}

}  // namespace

void AppendBinaryHeader(std::string& out) {
  out.append(kSignature, sizeof kSignature);
  PutBig<int32_t>(out, 0);
  PutBig<int32_t>(out, 0);
}

void AppendBinaryTrailer(std::string& out) { PutBig<int16_t>(out, kTrailer); }

bool AppendBinaryRow(const TablePlan& plan, const std::vector<SqlCell>& cells, std::string& out,
                     std::string& error) {
  // The field count comes from `cells`, and each cell i is encoded by plan.columns[i], so `cells`
  // must have one entry per planned column.
  PutBig<int16_t>(out, static_cast<int16_t>(cells.size()));
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!PutCell(plan.columns[i], cells[i], out)) {
      // Only text cells show their value in the message; others are named "the value". The type is
      // named in PostgreSQL's spelling, as in the table that was made.
      error = "field " + plan.columns[i].name + ": " +
              (cells[i].kind == SqlCell::Kind::kText ? cells[i].text : std::string("the value")) +
              " is no " + ColumnTypeName(plan.columns[i], Dialect::kPostgres);
      return false;
    }
  }
  return true;
}

}  // namespace orvane::tool
