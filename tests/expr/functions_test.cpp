// The built-in functions: each function's rule, limits and failure codes,
// through compiled expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/host/cpp_host.h"
#include "tests/expr/expr_support.h"

namespace orvane::testing {
namespace {

// Adds nothing to ExprTest, so these tests only get their own suite name and use the fixture's
// Run.
class FunctionsTest : public ExprTest {};

// Numbers come back as text with a blank in place of the sign for values that aren't negative, so
// " 0" and "-1" differ in their first character only.
struct FunctionCase {
  std::string text;
  std::string result;
};

TEST_F(FunctionsTest, FunctionsGiveTheirResults) {
  // Several rows pin edge rules. An INSTR start of 0 or below searches from position 1, and a
  // start past the end gives 0. A SUBSTR start of 0 acts as 1, and a negative length takes the
  // rest. A STUFF start past the end appends. CHR$ and a numeric pad code wrap at 256, so 321 and
  // 304 give the same characters as 65 and 48. UPPER and LCASE$ leave byte 0xE9 and 0xC9 alone.
  // CAPS starts a new word after a hyphen or digit but not after an inner apostrophe. INT floors,
  // so INT(-2.5) is -3.
  const std::vector<FunctionCase> cases = {
      {"LEN('')", " 0"}, {"LEN(TRIM('  a  '))", " 1"}, {"LEN(SPACE(300))", " 300"},
      {"ABS(-2.5)", " 2.5"}, {"ABS(3)", " 3"},
      {"MAX(2, 2)", " 2"}, {"MIN(2, 2)", " 2"}, {"MAX(-1, 0)", " 0"}, {"MIN(-1, 0)", "-1"},
      {"VAL('12.5')", " 12.5"}, {"VAL('')", " 0"}, {"VAL('abc')", " 0"}, {"VAL(' -3x')", "-3"},
      {"ASC('A')", " 65"}, {"ASC('\xE9')", " 233"},
      {"AT('c', 'abcabc')", " 3"}, {"AT('x', 'abc')", " 0"}, {"INSTR('abcabc', 'c')", " 3"},
      {"INSTR(4, 'abcabc', 'c')", " 6"}, {"INSTR(0, 'abc', 'a')", " 1"},
      {"INSTR(-5, 'abc', 'c')", " 3"}, {"INSTR(9, 'abc', 'c')", " 0"},
      {"CHR(65)", "A"}, {"CHR$(321)", "A"}, {"CHR(65.9)", "A"},
      {"LEFT('abc', 0)", ""}, {"LEFT('abc', 5)", "abc"}, {"RIGHT('abc', 5)", "abc"},
      {"RIGHT('abcdef', 2)", "ef"}, {"LEFT$('abcdef', 2)", "ab"}, {"LEFT('abc', -1)", ""},
      {"RIGHT('abc', -1)", ""},
      {"UPPER('abc 1-z\xE9')", "ABC 1-Z\xE9"}, {"LCASE$('ABC 1-Z\xC9')", "abc 1-z\xC9"},
      {"CAPS('JOHN SMITH')", "John Smith"}, {"CAPS([o'neil])", "O'neil"},
      {"CAPS('mary-ann')", "Mary-Ann"}, {"CAPS('3rd street')", "3Rd Street"},
      {"CAPS(['tis])", "'Tis"}, {"CAPS([x'])", "X'"}, {"CAPS([' a])", "' a"},
      {"TRIM('  a b  ')", "a b"}, {"RTRIM('  a  ')", "  a"}, {"LTRIM$('  a  ')", "a  "},
      {"TRIM('    ')", ""}, {"RTRIM$('')", ""},
      {"REPLICATE('ab', 3)", "ababab"}, {"REPLICATE('ab', 0)", ""}, {"REPLICATE('', 9)", ""},
      {"SPACE(0)", ""}, {"SPACE$(3)", "   "},
      {"SUBSTR('abcdef', 3)", "cdef"}, {"SUBSTR('abcdef', 3, 2)", "cd"},
      {"SUBSTR('abcdef', 0, 2)", "ab"}, {"SUBSTR('abcdef', 7)", ""},
      {"SUBSTR('abcdef', 3, 0)", ""}, {"SUBSTR('abcdef', 3, -5)", "cdef"},
      {"MID$('abcdef', -2, 9)", "abcdef"}, {"SUBSTR('', 1)", ""},
      {"STUFF('abcdef', 3, 2, 'XYZ')", "abXYZef"}, {"STUFF('abc', 2, 0, '-')", "a-bc"},
      {"STUFF('abc', 5, 1, 'Z')", "abcZ"}, {"STUFF('', 1, 1, 'x')", "x"},
      {"STUFF('abc', 2, 9, '')", "a"}, {"STUFF('abc', 0, 1, 'x')", "xbc"},
      {"STUFF('abc', 2, -3, 'x')", "axbc"},
      {"STUFF('ab', 2, 0, '" + std::string(40, 'r') + "')", "a" + std::string(40, 'r') + "b"},
      {"LPAD('42', 5, '0')", "00042"}, {"LPAD('7', 3, 48)", "007"}, {"LPAD('7', 3, '')", "  7"},
      {"RPAD('ab', 4, '.')", "ab.."}, {"LPAD('abcdef', 3, ' ')", "abc"},
      {"RPAD('abcdef', 0, ' ')", ""}, {"RPAD('a', 3, 304)", "a00"},
      {"STR$(3)", " 3"}, {"STR$(-1.5)", "-1.5"}, {"STR$(LEN('ab'))", " 2"},
      {"STRING$(3, 42)", "***"}, {"STRING$(3, '*x')", "***"}, {"STRING$(0, 'x')", ""},
      {"INT(2.9)", " 2"}, {"INT(-2.5)", "-3"}, {"INT(-2)", "-2"}, {"INT(-2.5) + 0.5", "-2.5"},
      {"INT(2.9) + 1/3", " 2.3333333333333335"},
      {"TIME()", "13:45:09"}, {"TIME$", "13:45:09"}, {"DATE$", "03-05-2026"},
      {"LEN(TIME$) + LEN(DATE$)", " 18"},
      {"IIF(LEN('abc') = 3, ASC('a'), 0) + 1", " 98"},
  };
  // Each expectation streams the expression text, so a failure names its case.
  for (const FunctionCase& c : cases) {
    const Evaluated out = Run(c.text);
    EXPECT_EQ(out.status, kOk) << c.text;
    EXPECT_EQ(out.result, c.result) << c.text;
  }
}

// Examples for a host that writes numbers BASIC's way (" .5", "-7").
TEST_F(FunctionsTest, StrCutsDecimalsAndKeepsItsWidth) {
  // STR(x, width, decimals) cuts rather than rounds: 3.14159 with 4 decimals gives 3.1415. Text
  // wider than the width keeps its rightmost characters: "2.00" in width 3 becomes ".00", and
  // 12345 in width 3 becomes "345". A zero before the point is dropped (" .50"), and with no
  // decimals 0.5 and -0.5 both truncate to a bare "0" with no minus sign.
  const std::vector<FunctionCase> cases = {
      {"STR(3.14159, 10, 4)", "    3.1415"}, {"STR(1234.5678, 8, 2)", " 1234.56"},
      {"STR(12345, 3)", "345"},              {"STR(0.5, 5)", "    0"},
      {"STR(-0.5, 5)", "    0"},             {"STR(0.5, 6, 2)", "   .50"},
      {"STR(-0.5, 6, 2)", "  -.50"},         {"STR(-7, 4)", "  -7"},
      {"STR(2, 3, 2)", ".00"},               {"STR(2, 0)", ""},
      {"STR(2.5, 6, 0)", "     2"},          {"STR(2, 5, 1)", "  2.0"},
      {"STR(1.25, 4, 3)", ".250"},           {"STR(99, 1)", "9"},
  };
  for (const FunctionCase& c : cases) {
    const Evaluated out = Run(c.text);
    EXPECT_EQ(out.status, kOk) << c.text;
    EXPECT_EQ(out.result, c.result) << c.text;
  }
}

// Pairs an expression with the status code its evaluation must stop with.
struct FailureCase {
  const char* text;
  int16_t status;
};

// A number no 16- or 32-bit integer holds lies past every bound: it neither
// wraps to a small number nor turns into 0.
TEST_F(FunctionsTest, NumbersBeyondEveryBoundDoNotWrap) {
  // Each value is 2^16 or 2^32 plus 0 or 1, so cutting it to 16 or 32 bits would give 0 or 1.
  // SUBSTR('Holloway', 4294967296, 2) read as start 0 would give "Ho", so the empty result shows
  // that no wrap took place. A huge negative start still counts as 1.
  const std::vector<FunctionCase> cases = {
      {"SUBSTR('Holloway', 4294967296, 2)", ""}, {"SUBSTR('Holloway', 65537, 2)", ""},
      {"SUBSTR('Holloway', 40000)", ""},         {"SUBSTR('Holloway', 2, 4294967296)", "olloway"},
      {"SUBSTR('Holloway', 2, 65536)", "olloway"}, {"SUBSTR('Holloway', -1000000000000, 2)", "Ho"},
      {"LEFT('abc', 65536)", "abc"},            {"RIGHT('abc', 10000000000)", "abc"},
      {"LEFT('abc', 40000)", "abc"},            {"LEFT('abc', -10000000000)", ""},
      {"STUFF('abc', 4294967297, 1, 'x')", "abcx"}, {"STUFF('abc', 2, 65536, 'x')", "ax"},
      {"INSTR(4294967297, 'abc', 'a')", " 0"},  {"INSTR(65537, 'abc', 'a')", " 0"},
  };
  for (const FunctionCase& c : cases) {
    const Evaluated out = Run(c.text);
    EXPECT_EQ(out.status, kOk) << c.text;
    EXPECT_EQ(out.result, c.result) << c.text;
  }
  // Oversized lengths are refused with the function's own code; SPACE(65537) cut to 16 bits would
  // quietly become SPACE(1).
  const std::vector<std::pair<std::string, int16_t>> refused = {
      {"SPACE(65537)", kSpaceTooLong},          {"SPACE(10000000000)", kSpaceTooLong},
      {"REPLICATE('ab', 65536)", kReplicateTooLong}, {"LPAD('x', 65537, ' ')", kLpadTooLong},
      {"RPAD('x', 4294967297, ' ')", kRpadTooLong}, {"STRING$(65539, 42)", kStringTooLong},
      {"STR(2, 65540)", kBadStrWidth},          {"STR(2, 9, 65537)", kBadStrWidth},
  };
  for (const auto& [text, status] : refused) {
    const Evaluated out = Run(text);
    EXPECT_EQ(out.status, status) << text;
  }
}

TEST_F(FunctionsTest, ArgumentsOutOfRangeFailWithTheFunctionsCode) {
  // SPACE(300) passes while SPACE(32766) fails, so the length limit lies between them.
  // REPLICATE('ab', 20000) fails because its result would be 40000 characters. Negative counts
  // take the too-long code, unlike LEFT with -1, which gives "". STR needs a width larger than its
  // decimals: STR(2, 3, 2) passes and STR(2, 2, 2) fails.
  const std::vector<FailureCase> cases = {
      {"STR(2, 2, 2)", kBadStrWidth},        {"STR(2, -1)", kBadStrWidth},
      {"STR(2, 9, -2)", kBadStrWidth},       {"ASC('')", kAscOfEmpty},
      {"REPLICATE('ab', 20000)", kReplicateTooLong},
      {"REPLICATE('ab', -1)", kReplicateTooLong},
      {"SPACE(-1)", kSpaceTooLong},          {"SPACE(32766)", kSpaceTooLong},
      {"LPAD('x', 40000, ' ')", kLpadTooLong}, {"LPAD('x', -1, ' ')", kLpadTooLong},
      {"RPAD('x', 32766, ' ')", kRpadTooLong},
      {"STRING$(3, '')", kStringTooLong},    {"STRING$(32766, 'x')", kStringTooLong},
      {"STRING$(-1, 42)", kStringTooLong},
  };
  for (const FailureCase& c : cases) {
    const Evaluated out = Run(c.text);
    EXPECT_EQ(out.status, c.status) << c.text;
    // A failed evaluation must leave its result empty, not partly built.
    EXPECT_EQ(out.result, "") << c.text;
  }
}

// Run's extra arguments are the current record's bytes and record number. The first byte is the
// deletion flag: '*' gives DELETED() true, and an empty record also reads as deleted. RECORD()
// returns every byte, flag included, so " abc" has LEN 4.
TEST_F(FunctionsTest, RecordFunctionsReadTheirArguments) {
  struct {
    const char* text;
    const char* record;
    double recno;
    const char* result;
  } cases[] = {
      {"RECNO()", " abc", 7.25, " 7.25"},
      {"RECNO()", "", 4294967295.0, " 4294967295"},
      {"DELETED()", "*abc", 1, "T"},
      {"DELETED()", "", 1, "T"},
      {"DELETED()", " abc", 1, "F"},
      {"RECORD()", "*abc", 1, "*abc"},
      {"RECORD()", "", 1, ""},
      {"LEN(RECORD())", " abc", 1, " 4"},
  };
  for (const auto& c : cases) {
    const Evaluated out = Run(c.text, c.record, c.recno);
    EXPECT_EQ(out.status, kOk) << c.text;
    EXPECT_EQ(out.result, c.result) << c.text << " " << c.record;
  }
}

// Large numbers overflow to what IEEE arithmetic gives, without stopping.
TEST_F(FunctionsTest, OverflowIsPassedOn) {
  // 1E308 squared passes the largest double and becomes infinity. The expected text is whatever
  // the host writes for HUGE_VAL, and the status stays kOk.
  const Evaluated out = Run("VAL('1E308') * VAL('1E308')");
  EXPECT_EQ(out.status, kOk);
  EXPECT_EQ(out.result, host::BasicNumberText(HUGE_VAL));
}

}  // namespace
}  // namespace orvane::testing
