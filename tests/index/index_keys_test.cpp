// Index keys: the packed decimal parser and writer of the dBASE II layout,
// and the orders of both numeric layouts and of character prefixes.
#include "engine/index/index_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/host_services.h"
#include "engine/index/index_layout.h"

namespace orvane::index {
namespace {

// Packs into a fresh buffer of kPackedSize bytes, so each case compares the whole packed result,
// trailing zero bytes included.
std::vector<uint8_t> Packed(const std::string& text) {
  std::vector<uint8_t> p(kPackedSize);
  PackDecimal(text, p.data());
  return p;
}

// Parsing stops at the first character that cannot continue the number. Leading zeros, spaces and
// trailing text therefore change nothing, and a second point or a late minus simply ends the
// number. A minus anywhere after the start, as in "0-5" or "--5", leaves no digits and gives zero.
TEST(PackedDecimalTest, ParsesTextsToTheSameNumbers) {
  // Shared by every spelling of 123.45 that must pack alike.
  const std::vector<uint8_t> v12345 = {66, 0x12, 0x34, 0x50, 0x00, 0x00};
  const std::vector<uint8_t> zero(6, 0);
  struct Case {
    std::string text;
    std::vector<uint8_t> packed;
  } cases[] = {
      {"123.45", v12345},
      {"00123.45", v12345},
      {" 123.45 ", v12345},
      {"123.45X", v12345},
      {"123.45 9", v12345},
      {"1.2.3", {64, 0x12, 0, 0, 0, 0}},
      {"0.05", {62, 0x50, 0, 0, 0, 0}},
      {".05", {62, 0x50, 0, 0, 0, 0}},
      {"-123.45", {0x80 | 66, 0x12, 0x34, 0x50, 0, 0}},
      {"-", zero},
      {"0", zero},
      {"-0", zero},
      {"", zero},
      {"0-5", zero},
      {"--5", zero},
      {"5-", {64, 0x50, 0, 0, 0, 0}},
      {"123456789012", {75, 0x12, 0x34, 0x56, 0x78, 0x90}},
      {"100", {66, 0x10, 0, 0, 0, 0}},
      // Exponents past seven bits: tiny numbers are zero, huge ones keep
      // the largest exponent and never set the sign bit.
      {"." + std::string(70, '0') + "1", zero},
      {std::string(80, '9'), {0x7F, 0x99, 0x99, 0x99, 0x99, 0x99}},
  };
  // The text is quoted so that spaces and the empty text stay visible in a failure.
  for (const Case& c : cases) EXPECT_EQ(Packed(c.text), c.packed) << '"' << c.text << '"';
}

// PackedText fills exactly width characters. Digits after the point are padded with zeros, a zero
// before the point is dropped, and a narrow width cuts rather than rounds: "123.45" in 2 gives
// "12". Only ten digits are stored, so "12345678901234" returns as 12345678900000.0.
TEST(PackedDecimalTest, WritesTextsOfTheDisplayWidth) {
  struct Case {
    const char* text;
    uint8_t width;
    const char* shown;
  } cases[] = {
      {"123.45", 8, "123.4500"}, {"-123.45", 8, "-123.450"}, {"0", 6, "0.0000"},
      {"0.05", 6, ".05000"},     {"123.45", 3, "123"},       {"123.45", 2, "12"},
      {"1", 1, "1"},             {"12345678901234", 16, "12345678900000.0"},
      {"-0.5", 4, "-.50"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackedText(Packed(c.text).data(), c.width), c.shown) << c.text << " / " << int(c.width);
  }
}

// Every ordered pair is compared, so the sign of the result must match list position and equality
// must hold only for the same text.
TEST(KeyCompareTest, NumericKeysSortInNumericOrderInBothLayouts) {
  const char* ascending[] = {"-100", "-5", "-0.5", "0", "0.05", "3", "3.5", "100", "1E5"};
  for (const bool dbase3 : {true, false}) {
    const KeyShape shape{dbase3, true, static_cast<uint8_t>(dbase3 ? 8 : 6), 10};
    for (size_t a = 0; a < std::size(ascending); ++a) {
      for (size_t b = 0; b < std::size(ascending); ++b) {
        if (!dbase3 && (a == 8 || b == 8)) continue;  // no exponent form in packed text
        uint8_t ka[kMaxKeyLength], kb[kMaxKeyLength];
        // Only the search key's length is passed; the other key is read at the shape's full
        // length.
        const uint8_t length = KeyFromText(shape, ascending[a], ka);
        KeyFromText(shape, ascending[b], kb);
        const int order = CompareKeys(shape, ka, length, kb);
        EXPECT_EQ(order < 0, a < b) << ascending[a] << " vs " << ascending[b] << " d3=" << dbase3;
        EXPECT_EQ(order == 0, a == b) << ascending[a] << " vs " << ascending[b] << " d3=" << dbase3;
      }
    }
  }
}

// In the dBASE III layout "-0" and "0" stay distinct doubles and "-0" orders first, whereas packed
// text turns "-0" into all zeros.
TEST(KeyCompareTest, MinusZeroSortsBelowZeroAsDoubles) {
  const KeyShape shape{true, true, 8, 10};
  uint8_t minus[kMaxKeyLength], plus[kMaxKeyLength];
  KeyFromText(shape, "-0", minus);
  KeyFromText(shape, "0", plus);
  EXPECT_LT(CompareKeys(shape, minus, 8, plus), 0);
}

// A two-byte search against four-byte entries compares just those two bytes, so any entry starting
// "AB" matches whatever follows.
TEST(KeyCompareTest, ShortCharacterTextComparesAsAPrefix) {
  const KeyShape shape{true, false, 4, 0};
  uint8_t search[kMaxKeyLength];
  const uint8_t length = KeyFromText(shape, "AB", search);
  ASSERT_EQ(length, 2);
  const auto entry = [](const char* text) { return reinterpret_cast<const uint8_t*>(text); };
  EXPECT_EQ(CompareKeys(shape, search, length, entry("ABZZ")), 0);
  EXPECT_EQ(CompareKeys(shape, search, length, entry("AB\0\0")), 0);
  EXPECT_GT(CompareKeys(shape, search, length, entry("AAZZ")), 0);
  EXPECT_LT(CompareKeys(shape, search, length, entry("AC\0\0")), 0);
  // Bytes compare unsigned, without case folding.
  EXPECT_LT(CompareKeys(shape, search, length, entry("\xC1" "B\0\0")), 0);
  // Lowercase letters have higher byte values than uppercase ones, so "ab" sorts above "AB".
  EXPECT_LT(CompareKeys(shape, search, length, entry("ab\0\0")), 0);
}

}  // namespace
}  // namespace orvane::index
