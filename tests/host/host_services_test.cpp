// The host services of the C++ host and the real/integer conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/host/cpp_host.h"
#include "engine/host/host_services.h"
#include "orvane_text.h"

namespace orvane::host {
namespace {

// The value is truncated toward zero and then taken modulo 2^32. So -2.9 becomes -2, which is
// 0xFFFFFFFE, and -4294967295 becomes 1. 1e300, infinity and NaN all give 0.
TEST(Conversions, RealToLongTruncatesAndWraps) {
  struct Case {
    double x;
    uint32_t expected;
  } cases[] = {
      {2.9, 2},           {-2.9, 0xFFFFFFFEu},  {0.5, 0},          {-0.5, 0},
      {4294967295.0, 0xFFFFFFFFu}, {4294967296.0, 0}, {1e300, 0},   {2147483648.0, 0x80000000u},
      {-4294967295.0, 1}, {INFINITY, 0},        {NAN, 0},          {65536.7, 65536},
  };
  for (const Case& c : cases) EXPECT_EQ(RealToLong(c.x), c.expected) << c.x;
}

TEST(Conversions, LongToRealIsExactAndPositive) {
  // The bytes are compared one by one because a negative zero equals 0.0 yet has its sign bit set.
  const double zero = LongToReal(0);
  uint8_t bytes[8];
  std::memcpy(bytes, &zero, 8);
  for (uint8_t b : bytes) EXPECT_EQ(b, 0);
  EXPECT_EQ(LongToReal(0xFFFFFFFFu), 4294967295.0);
}

// Integers are written out in full up to 1e15, and 1e16 switches to an exponent with a sign and
// two digits. Up to 17 significant digits appear, as in 0.1 + 0.2.
TEST(CppHost, NumberTextIsBasicStyle) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {0, " 0"},          {42, " 42"},         {-42, "-42"},           {0.5, " .5"},
      {-0.25, "-.25"},    {3.14, " 3.14"},     {1e15, " 1000000000000000"},
      {1e16, " 1E+16"},   {-1.5e-7, "-1.5E-07"}, {0.0001, " .0001"},   {0.1 + 0.2, " .30000000000000004"},
      {123456.5, " 123456.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(BasicNumberText(c.x), c.text) << c.x;
}

TEST(CppHost, PublicNumberTextIsTheHostsText) {
  for (double x : {0.0, 1e-5, 1e15, -2.5, 1e16}) EXPECT_EQ(orvane::NumberText(x), BasicNumberText(x)) << x;
}

TEST(CppHost, NumberTextWithWidthPadsOrCuts) {
  CppHost h;
  std::string var = "old";
  // With a width, short text is padded on the left and long text keeps its left part; this is the
  // reverse of STR's right-hand cut. A width of 0 leaves the text as it is.
  h.NumberText(12, 5, var);  // " 12" is 3 characters
  EXPECT_EQ(var, "   12");
  h.NumberText(-1234.56, 5, var);  // "-1234.56" is 8 characters
  EXPECT_EQ(var, "-1234");
  h.NumberText(7, 0, var);
  EXPECT_EQ(var, " 7");
}

TEST(CppHost, TextToRealReadsLikeVal) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"  12.5", 12.5}, {"-3", -3},     {"+4", 4},        {"1E3", 1000}, {"2.5d-1", 0.25},
      {"7#", 7},        {"abc", 0},     {"", 0},          {".5", 0.5},   {"12abc", 12},
      {"1e", 1},        {"-", 0},       {"64", 64},       {"1E400", 1.7976931348623157e308},
  };
  // Leading blanks and a '+' are read, D also marks an exponent, and reading stops at the first
  // character that can't continue a number. An overflowing 1E400 gives the largest finite double,
  // not infinity.
  for (const Case& c : cases) EXPECT_EQ(BasicTextToReal(c.text), c.value) << c.text;
}

TEST(CppHost, FindTextIsInstr) {
  CppHost h;
  // Arguments are start, text and sought text; the result is a 1-based position or 0. A start of 0
  // or below searches from 1.
  EXPECT_EQ(h.FindText(0, "banana", "an"), 2u);
  EXPECT_EQ(h.FindText(3, "banana", "an"), 4u);
  EXPECT_EQ(h.FindText(6, "banana", "an"), 0u);
  EXPECT_EQ(h.FindText(-5, "banana", "b"), 1u);
  EXPECT_EQ(h.FindText(1, "banana", "x"), 0u);
  EXPECT_EQ(h.FindText(99, "banana", "a"), 0u);
}

TEST(CppHost, StringServicesSizeExtendTruncate) {
  CppHost h;
  std::string var = "abc";
  // SizeString refills to the given length with zero bytes, and ExtendString appends zero bytes.
  // Substring uses a 1-based start and may write over its own source.
  h.SizeString(var, 3);
  EXPECT_EQ(var, std::string(3, '\0'));
  h.SizeString(var, 0);
  EXPECT_TRUE(var.empty());
  var = "ab";
  h.ExtendString(var, 2);
  EXPECT_EQ(var, std::string("ab\0\0", 4));
  h.TruncateString(var, 1);
  EXPECT_EQ(var, "a");
  std::string source = "hello";
  h.Substring(source, 2, 3, source);
  EXPECT_EQ(source, "ell");
}

TEST(CppHost, WorkAreaNeedsTwiceItsWordsFree) {
  CppHost h;
  WorkArea area;
  h.figures().largest_block = 1023;
  // A request for 512 words needs a largest free block of 1024, twice its words. A failure leaves
  // words null, and a success may give more words than asked for.
  EXPECT_FALSE(h.AllocWorkArea(area, 512));
  EXPECT_EQ(area.words, nullptr);
  h.figures().largest_block = 1024;
  ASSERT_TRUE(h.AllocWorkArea(area, 512));
  EXPECT_GE(area.word_count, 513u);
  h.FreeWorkArea(area);
  EXPECT_EQ(area.words, nullptr);
}

TEST(CppHost, DateAndTimeTextHaveTheirForms) {
  CppHost h;
  std::string date, time;
  h.DateText(date);
  h.TimeText(time);
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
}

}  // namespace
}  // namespace orvane::host
