// Builds the texts of the date function from a valid YYYYMMDD date.
#include "engine/date/date_format.h"

#include <cstring>

namespace orvane::date {
namespace {

// Zeller's constants: the month factor, its divisor and the week.
constexpr int kZeller[3] = {26, 10, 7};

// The parts of each style, in order: 8 the eight digits, W day name,
// M month name, S short month, D day, Y year without leading zeros, m d y
// the two digits of month, day and year, / the nation's separator; any
// other character stands for itself.
constexpr std::string_view kStylePatterns[10] = {
    "8",         // 0  19880901
    "M D, Y",    // 1  September 1, 1988
    "W M D, Y",  // 2  Thursday September 1, 1988
    "W M D",     // 3  Thursday September 1
    "M D",       // 4  September 1
    "D M Y",     // 5  1 September 1988
    "M Y",       // 6  September 1988
    "m/d/y",     // 7  09/01/88
    "S D, Y",    // 8  Sep 1, 1988
    "y/m/d",     // 9  88/09/01
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Appends to a text of at most kMaxDateText bytes; every style fits.
class TextBuilder {
 public:
  explicit TextBuilder(char* out) : out_(out) {}
  void Add(std::string_view text) {
    for (char c : text) Add(c);
  }
  void Add(char c) {
    if (length_ < kMaxDateText) out_[length_++] = c;
  }
  void Blanks(int count) {
    for (int i = 0; i < count; ++i) Add(' ');
  }
  size_t length() const { return length_; }

 private:
  char* out_;
  size_t length_ = 0;
};

// The parts of one date, as the styles put them together.
class DateParts {
 public:
  DateParts(std::string_view digits, const DateFormat& format)
      : digits_(digits), format_(format), language_(format.nation->language) {}

  void Name(TextBuilder& text, const PaddedName& name) const {
    text.Add(name.text);
    if (format_.fixed_width) text.Blanks(name.pad);
  }
  void MonthName(TextBuilder& text) const { Name(text, kLongMonthNames[month() - 1][language_]); }
  void ShortMonth(TextBuilder& text) const { Name(text, kShortMonthNames[month() - 1][language_]); }
  void DayName(TextBuilder& text) const {
    Name(text, kDayNames[DayOfWeek(Number(year_digits()), month(), day())][language_]);
  }
  // The day's two digits, a leading zero dropped or blanked.
  void Day(TextBuilder& text) const {
    if (digits_[6] != '0') {
      text.Add(digits_[6]);
    } else if (format_.fixed_width) {
      text.Add(' ');
    }
    text.Add(digits_[7]);
  }
  // The year without its leading zeros.
  void Year(TextBuilder& text) const {
    std::string_view year = year_digits();
    while (year.size() > 1 && year.front() == '0') year.remove_prefix(1);
    text.Add(year);
  }
  std::string_view month_digits() const { return digits_.substr(4, 2); }
  std::string_view day_digits() const { return digits_.substr(6, 2); }
  std::string_view short_year() const { return digits_.substr(2, 2); }
  char separator() const { return format_.nation->separator; }

 private:
  std::string_view year_digits() const { return digits_.substr(0, 4); }
  int month() const { return Number(month_digits()); }
  int day() const { return Number(day_digits()); }

  std::string_view digits_;
  const DateFormat& format_;
  uint8_t language_;
};

}  // namespace

DateFormat DefaultFormat() { return DateFormat{FindNation('A'), 7, false}; }

bool IsValidDate(std::string_view text) {
  if (text.size() != kDateDigits) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  const int year = Number(text.substr(0, 4));
  const int month = Number(text.substr(4, 2));
  const int day = Number(text.substr(6, 2));
  return year != 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

Status HostDateToDigits(std::string_view host_text, char* digits) {
  if (host_text.size() < 10) return kBadDate;
  std::memcpy(digits, host_text.data() + 6, 4);
  std::memcpy(digits + 4, host_text.data(), 2);
  std::memcpy(digits + 6, host_text.data() + 3, 2);
  return IsValidDate(std::string_view(digits, kDateDigits)) ? kOk : kBadDate;
}

Status DecodeFormat(std::string_view descriptor, DateFormat& format) {
  format = DateFormat{FindNation('A'), 0, false};
  if (descriptor.empty()) return kOk;
  char letter = descriptor[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  format.nation = FindNation(letter);
  if (format.nation == nullptr) return kBadDateFormat;
  if (descriptor.size() < 2) return kOk;
  if (!IsDigit(descriptor[1])) return kBadDateFormat;
  format.style = descriptor[1] - '0';
  if (descriptor.size() < 3) return kOk;
  const auto mark = static_cast<unsigned char>(descriptor[2]);
  if (mark != 'c' && mark > 'C') return kBadDateFormat;
  format.fixed_width = true;
  return kOk;
}

int DayOfWeek(int year, int month, int day) {
  int m = month - 2;
  int y = year;
  if (m <= 0) {
    m += 12;
    y -= 1;
  }
  const int c = y / 100;
  const int yy = y % 100;
  const int sum = day + (kZeller[0] * m - 2) / kZeller[1] + yy + yy / 4 + c / 4 - 2 * c;
  return ((sum % kZeller[2]) + kZeller[2]) % kZeller[2];
}

size_t FormatDate(std::string_view digits, const DateFormat& format, char* out) {
  const DateParts date(digits, format);
  TextBuilder text(out);
  for (const char part : kStylePatterns[format.style]) {
    switch (part) {
      case '8': text.Add(digits.substr(0, kDateDigits)); break;
      case 'W': date.DayName(text); break;
      case 'M': date.MonthName(text); break;
      case 'S': date.ShortMonth(text); break;
      case 'D': date.Day(text); break;
      case 'Y': date.Year(text); break;
      case 'm': text.Add(date.month_digits()); break;
      case 'd': text.Add(date.day_digits()); break;
      case 'y': text.Add(date.short_year()); break;
      case '/': text.Add(date.separator()); break;
      default: text.Add(part); break;
    }
  }
  return text.length();
}

}  // namespace orvane::date
