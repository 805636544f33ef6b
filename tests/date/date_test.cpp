// The date function: its three forms, validation of the date before the
// format, the ten styles, the national letters and name lists, the day of
// the week and the fixed-width mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/date/date_format.h"
#include "engine/date/date_names.h"
#include "engine/host/host_services.h"
#include "tests/expr/expr_support.h"
#include "tests/support/fixed_host.h"

namespace orvane::testing {
namespace {

class DateTest : public ExprTest {
 protected:
  // DATE(format, date) with both as literals.
  Evaluated Format(const std::string& format, const std::string& date) {
    return Run("DATE('" + format + "', '" + date + "')");
  }
};

struct DateCase {
  const char* format;
  const char* date;
  const char* result;
};

TEST_F(DateTest, StylesAndNationsFormatAGivenDate) {
  const std::vector<DateCase> cases = {
      // The ten styles for 1 September 1988, letter A.
      {"A0", "19880901", "19880901"},
      {"A1", "19880901", "September 1, 1988"},
      {"A2", "19880901", "Thursday September 1, 1988"},
      {"A3", "19880901", "Thursday September 1"},
      {"A4", "19880901", "September 1"},
      {"A5", "19880901", "1 September 1988"},
      {"A6", "19880901", "September 1988"},
      {"A7", "19880901", "09/01/88"},
      {"A8", "19880901", "Sep 1, 1988"},
      {"A9", "19880901", "88/09/01"},
      // National letters: names and separators.
      {"F5", "19880901", "1 septembre 1988"},
      {"D3", "19880901", "Donnerstag Septembre 1"},
      {"I2", "19881012", "mercodli octtobre 12, 1988"},
      {"E8", "19881012", "oct 12, 1988"},
      {"F7", "19880901", "09.01.88"},
      {"B7", "19880901", "09.01.88"},
      {"B9", "19880901", "88.09.01"},
      {"A9", "19880901", "88/09/01"},
      {"i1", "19880901", "settembre 1, 1988"},
      {"I1", "19880901", "settembre 1, 1988"},
      {"e6", "19880301", "marzo 1988"},
      {"B1", "19880301", "March 1, 1988"},
      // The fixed-width mark pads names and blanks the day's leading zero.
      {"A1C", "19880105", "January    5, 1988"},
      {"A1c", "19880105", "January    5, 1988"},
      {"A1", "19880105", "January 5, 1988"},
      {"A1B", "19880105", "January    5, 1988"},
      {"A1 ", "19880105", "January    5, 1988"},
      {"A17x", "19880105", "January    5, 1988"},
      {"A7C", "19880105", "01/05/88"},
      {"A0C", "19880105", "19880105"},
      {"D2C", "19880901", "Donnerstag Septembre  1, 1988"},
      {"E2C", "19880903", "sabado    septiembre  3, 1988"},
      {"A5C", "19880105", " 5 January   1988"},
      {"A8C", "19880105", "Jan  5, 1988"},
      // Years lose their leading zeros; 31 February is accepted.
      {"A1", "09880901", "September 1, 988"},
      {"A1", "00080901", "September 1, 8"},
      {"A3", "19880231", "Wednesday February 31"},
      {"A7", "00080901", "09/01/08"},
      // Descriptors that stop early.
      {"", "19880901", "19880901"},
      {"F", "19880901", "19880901"},
  };
  for (const DateCase& c : cases) {
    const Evaluated out = Format(c.format, c.date);
    EXPECT_EQ(out.status, kOk) << c.format << " " << c.date;
    EXPECT_EQ(out.result, c.result) << c.format << " " << c.date;
  }
}

TEST_F(DateTest, CurrentDateForms) {
  // The fixed host's date is 03-05-2026, a Thursday.
  EXPECT_EQ(Run("DATE()").result, "03/05/26");
  EXPECT_EQ(Run("DATE('')").result, "20260305");
  EXPECT_EQ(Run("DATE('A2')").result, "Thursday March 5, 2026");
  EXPECT_EQ(Run("DATE('D7')").result, "03.05.26");
  EXPECT_EQ(Run("DATE$").result, "03-05-2026");
}

TEST_F(DateTest, DateIsCheckedBeforeTheFormat) {
  const std::vector<DateCase> cases = {
      {"A1", "1988091", nullptr},   {"A1", "1988-9-1", nullptr}, {"A1", "00000901", nullptr},
      {"A1", "19881301", nullptr},  {"A1", "19880001", nullptr}, {"A1", "19880932", nullptr},
      {"A1", "19880900", nullptr},  {"A1", "198809011", nullptr}, {"A1", "", nullptr},
      {"X1", "19880901x", nullptr}, {"A1D", "1988 901", nullptr},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(Format(c.format, c.date).status, kBadDate) << c.format << " " << c.date;
  }
  for (const char* format : {"X1", "A", "AB", "A1D", "Ax", "G0", "A1d", "A1\xC3"}) {
    const Evaluated out = Format(format, "19880901");
    if (std::string(format) == "A") {
      EXPECT_EQ(out.status, kOk);
      continue;
    }
    EXPECT_EQ(out.status, kBadDateFormat) << format;
    EXPECT_EQ(out.result, "");
  }
  EXPECT_EQ(Run("DATE('Z')").status, kBadDateFormat);
}

TEST_F(DateTest, ZellerGivesTheDayOfTheWeek) {
  struct {
    int year, month, day, weekday;
  } cases[] = {{1988, 9, 1, 4},  {2000, 1, 1, 6},  {1900, 3, 1, 4}, {2000, 2, 29, 2},
               {1988, 2, 31, 3}, {2026, 3, 5, 4},  {1, 1, 1, 1},    {9999, 12, 31, 5},
               {2000, 3, 1, 3},  {1900, 1, 1, 1},  {2100, 2, 28, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(date::DayOfWeek(c.year, c.month, c.day), c.weekday)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

// Every name's pad count brings it to the width of its list.
TEST_F(DateTest, PadCountsFillEachListToItsWidth) {
  const auto check = [](const auto& list, size_t rows) {
    for (size_t language = 0; language < date::kLanguageCount; ++language) {
      size_t width = 0;
      for (size_t row = 0; row < rows; ++row) width = std::max(width, list[row][language].text.size());
      for (size_t row = 0; row < rows; ++row) {
        EXPECT_EQ(list[row][language].text.size() + list[row][language].pad, width)
            << list[row][language].text;
      }
    }
  };
  check(date::kLongMonthNames, date::kMonthCount);
  check(date::kShortMonthNames, date::kMonthCount);
  check(date::kDayNames, date::kDayCount);
}

// The longest text (style 2, fixed width) of every nation and every date
// fits the scratch area.
TEST_F(DateTest, LongestTextsFit) {
  size_t longest = 0;
  for (const date::Nation& nation : date::kNations) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 7; ++day) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "1988%02d%02d", month, day);
        const Evaluated out = Format(std::string(1, nation.letter) + "2C", digits);
        ASSERT_EQ(out.status, kOk);
        longest = std::max(longest, out.result.size());
      }
    }
  }
  EXPECT_EQ(longest, 29u);
}

// A host whose date text is not MM-DD-YYYY cannot lead the names astray.
TEST_F(DateTest, MalformedHostDateIsRefused) {
  for (const char* text : {"13-45-2026", "03-05", "ab-cd-efgh", "00-05-2026"}) {
    FixedHost odd(text);
    host::InstallHost(&odd);
    EXPECT_EQ(Run("DATE('A2')").status, kBadDate) << text;
    EXPECT_EQ(Run("DATE()").status, kBadDate) << text;
    host::InstallHost(&host());
  }
}

}  // namespace
}  // namespace orvane::testing
