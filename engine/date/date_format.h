// The date function: validating an eight-digit date (YYYYMMDD), decoding a
// format descriptor (national letter, style digit, fixed-width mark), the day
// of the week, and building the text of one of the ten styles. The
// evaluator's DATE_FORMAT instruction drives these; this file never touches
// the value stack or the host.
#ifndef ORVANE_ENGINE_DATE_DATE_FORMAT_H_
#define ORVANE_ENGINE_DATE_DATE_FORMAT_H_

#include <cstddef>
#include <string_view>

#include "engine/date/date_names.h"
#include "orvane.h"

namespace orvane::date {

constexpr size_t kDateDigits = 8;
// The longest text any style builds (style 2, fixed width, German or
// Spanish) is 29 characters; callers hand in a buffer of this size.
constexpr size_t kMaxDateText = 30;

struct DateFormat {
  const Nation* nation;
  int style;           // 0-9
  bool fixed_width;    // names padded to their list's width, day blank-padded
};

// DATE without arguments: letter A, style 7, no fixed width (MM/DD/YY).
DateFormat DefaultFormat();

// True when `text` is eight digits with a year above 0000, a month 01-12 and
// a day 01-31 (the day is not checked against its month).
bool IsValidDate(std::string_view text);

// The host's MM-DD-YYYY as YYYYMMDD into `digits` (8 bytes). kBadDate when
// the host's text is not of that form: the names of a month are only
// reached through a valid month.
[[nodiscard]] Status HostDateToDigits(std::string_view host_text, char* digits);

// Decodes the first three characters of a format descriptor; kBadDateFormat
// when the letter, the style digit or the fixed-width mark is not valid.
[[nodiscard]] Status DecodeFormat(std::string_view descriptor, DateFormat& format);

// 0 = Sunday .. 6 = Saturday, by Zeller's congruence (Gregorian calendar).
int DayOfWeek(int year, int month, int day);

// Writes the text of a valid date (eight digits) in `format` into `out`
// (kMaxDateText bytes) and returns its length.
size_t FormatDate(std::string_view digits, const DateFormat& format, char* out);

}  // namespace orvane::date

#endif  // ORVANE_ENGINE_DATE_DATE_FORMAT_H_
