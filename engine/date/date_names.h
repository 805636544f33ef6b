// The national conventions of the date function: the six national letters
// with their separators, and the month and day names of the five languages
// with the pad count that brings each name to the width of its list. This
// file owns the data only; date_format.h builds texts from it.
#ifndef ORVANE_ENGINE_DATE_DATE_NAMES_H_
#define ORVANE_ENGINE_DATE_DATE_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvane::date {

// A name and the number of blanks that follow it in fixed-width texts.
struct PaddedName {
  std::string_view text;
  uint8_t pad;
};

// One national letter: the separator of styles 7 and 9 and the language of
// its names (an index into the name tables' columns).
struct Nation {
  char letter;
  char separator;
  uint8_t language;
};

constexpr size_t kNationCount = 6;
constexpr size_t kLanguageCount = 5;
constexpr size_t kMonthCount = 12;
constexpr size_t kDayCount = 7;

extern const Nation kNations[kNationCount];
// Rows are months 1-12 (index 0-11), days Sunday-Saturday (0-6); columns
// are the languages English, German, Spanish, French, Italian.
extern const PaddedName kLongMonthNames[kMonthCount][kLanguageCount];
extern const PaddedName kShortMonthNames[kMonthCount][kLanguageCount];
extern const PaddedName kDayNames[kDayCount][kLanguageCount];

// The nation of `letter` (upper case), or nullptr when it is none of ABDEFI.
const Nation* FindNation(char letter);

}  // namespace orvane::date

#endif  // ORVANE_ENGINE_DATE_DATE_NAMES_H_
