// The screen layer: line entry, the print position, the number formats and
// the code page 437 glyphs, on the in-memory screen.
#include <gtest/gtest.h>

#include <string>

#include "console.h"
#include "cp437.h"
#include "memory_screen.h"

namespace orvane::demo {
namespace {

constexpr Colour kPrompt{kBrightWhite, kBlack};

TEST(ReadLineTest, EditsWithBackspaceAndEscapeAndEndsAtEnter) {
  MemoryScreen screen;
  // Tracing the keys: "ab", then backspace leaves "a", "c" gives "ac", escape clears the entry,
  // "xyz" is typed, and backspace leaves "xy". Enter then ends the entry.
  screen.Type("ab\bc\x1bxyz\b\r");
  // This key is queued after Enter. That it is still waiting afterwards shows ReadLine stops at
  // Enter.
  screen.Press({KeyKind::kOther, 0});  // left over: Enter ended the entry
  EXPECT_EQ(screen.ReadLine(18, 60, kPrompt), "xy");
  // The entry is drawn in the prompt colour, and the cells after it stay blank.
  EXPECT_EQ(screen.Text(18, 60, 4), "xy  ");
  EXPECT_EQ(screen.ColourAt(18, 60), kPrompt);
  EXPECT_TRUE(screen.cursor_shown());
  EXPECT_EQ(screen.KeysLeft(), 1u);
}

TEST(ReadLineTest, IgnoresFunctionKeysAndBackspaceOnAnEmptyEntry) {
  MemoryScreen screen;
  // A function key (kOther) and a backspace on an empty entry are both ignored, leaving only "q".
  screen.Press({KeyKind::kOther, 0});
  screen.Type("\bq\r");
  EXPECT_EQ(screen.ReadLine(1, 1, kPrompt), "q");
}

TEST(ReadLineTest, RunsOnToTheNextRowAndStopsBeforeTheLastCell) {
  MemoryScreen screen;
  // Starting at column 75, cells 75 to 80 take "012345", and the rest wraps to row 19, column 1.
  screen.Type("0123456789\r");
  EXPECT_EQ(screen.ReadLine(18, 75, kPrompt), "0123456789");
  EXPECT_EQ(screen.Text(18, 75, 6), "012345");
  EXPECT_EQ(screen.Text(19, 1, 4), "6789");

  screen.Type("abcdefgh\r");
  // On row 25, only cells 75 to 79 are used, because (25, 80) is never written. The five letters
  // "abcde" fill them, and the remaining keys are not kept.
  EXPECT_EQ(screen.ReadLine(25, 75, kPrompt), "abcde");  // (25, 80) stays free
  EXPECT_EQ(screen.Text(25, 80, 1), " ");

  screen.Type(std::string(300, 'x') + "\r");
  // 300 typed keys are capped at Screen::kMaxLine characters.
  EXPECT_EQ(screen.ReadLine(1, 1, kPrompt).size(), Screen::kMaxLine);
}

TEST(ReadLineTest, AnEmptyScriptEndsTheInput) {
  MemoryScreen screen;
  // The script has no Enter, so ReadLine throws InputEnded once the keys run out.
  screen.Type("abc");
  EXPECT_THROW(screen.ReadLine(1, 1, kPrompt), InputEnded);
}

TEST(ScreenGridTest, ClipsWritesToTheScreen) {
  MemoryScreen screen;
  // From column 78, only "abc" fits in columns 78 to 80. Writes at row 0, row 26, column 81 or a
  // negative column change nothing. A scroll whose rows lie past row 25 leaves rows 3 and 4 as
  // they were.
  screen.Write(3, 78, "abcdef", kPrompt);
  screen.Write(0, 1, "x", kPrompt);
  screen.Write(26, 1, "x", kPrompt);
  screen.Write(3, 81, "x", kPrompt);
  screen.Write(3, -5, "x", kPrompt);
  screen.ScrollUp(20, 30, kPrompt);
  EXPECT_EQ(screen.Text(3, 75, 6), "   abc");
  EXPECT_EQ(screen.Text(4), std::string(80, ' '));
}

TEST(ConsoleTest, PrintWrapsAtColumn80AndAFullRowEndsItsLineOnce) {
  MemoryScreen screen;
  Console console(screen);
  console.SetColour(kWhite, kBlue);
  console.Locate(9, 1);
  // The 80 a's fill row 9 exactly, and the wrap alone moves printing to row 10. The line end does
  // not add a second new line, so "b" lands on row 10.
  console.PrintLine(std::string(80, 'a'));
  console.PrintLine("b");
  EXPECT_EQ(screen.Text(10, 1, 2), "b ");
  console.Locate(12, 78);
  // From column 78, "123" fills the row, and "45" wraps to row 13 in the colour set earlier.
  console.Print("12345");
  EXPECT_EQ(screen.Text(12, 78, 3), "123");
  EXPECT_EQ(screen.Text(13, 1, 3), "45 ");
  EXPECT_EQ(screen.ColourAt(13, 1), (Colour{kWhite, kBlue}));
}

TEST(ConsoleTest, EndingALineOnRow24ScrollsRowsOneTo24) {
  MemoryScreen screen;
  Console console(screen);
  console.Locate(1, 1);
  console.Print("top");
  console.Locate(2, 1);
  console.Print("second");
  console.Locate(25, 1);
  console.Print("bottom");
  // Ending a line on row 24 scrolls rows 1 to 24 up by one, and row 25 is left out. "top" is lost,
  // "second" moves to row 1 and "last" to row 23, "next" is printed on row 24, and "bottom" stays.
  console.Locate(24, 1);
  console.PrintLine("last");
  console.Print("next");
  EXPECT_EQ(screen.Text(1, 1, 6), "second");
  EXPECT_EQ(screen.Text(23, 1, 4), "last");
  EXPECT_EQ(screen.Text(24, 1, 4), "next");
  EXPECT_EQ(screen.Text(25, 1, 6), "bottom");
}

TEST(ConsoleTest, ReadLineLeavesThePrintPositionOnTheNextRow) {
  MemoryScreen screen;
  Console console(screen);
  console.Locate(18, 70);
  // Thirteen characters from column 70 fill cells 70 to 80 and put "bc" on row 19. The print
  // position then goes to the start of row 20.
  screen.Type("0123456789abc\r");
  EXPECT_EQ(console.ReadLine(), "0123456789abc");
  EXPECT_EQ(console.row(), 20);
  EXPECT_EQ(console.column(), 1);
}

TEST(NumberFormatTest, PrintsNumbersAsTheHostDoes) {
  struct Case {
    double value;
    const char* text;
  };
  // A non-negative number gets a leading blank in place of the sign. There is no zero before the
  // decimal point and no exponent, even for 1e-5 or 1e15.
  for (const Case& c : {Case{8, " 8"}, Case{0, " 0"}, Case{-3, "-3"}, Case{123456, " 123456"},
                        Case{2.5, " 2.5"}, Case{-0.25, "-.25"},
                        // as the host prints them, not as C's %G would
                        Case{1e-5, " .00001"}, Case{1e15, " 1000000000000000"}}) {
    EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  }
  // PrintedNumber adds a trailing blank to the same text.
  EXPECT_EQ(PrintedNumber(113), " 113 ");
}

TEST(NumberFormatTest, GroupsThousandsRightAligned) {
  struct Case {
    double value;
    size_t width;
    const char* text;
  };
  // Numbers are grouped with commas and right-aligned in the width. 12,345,678 needs 10 cells
  // against a width of 8, so it is marked with '%' and not cut. 2.6 rounds to 3.
  for (const Case& c : {Case{77, 9, "       77"}, Case{0, 9, "        0"},
                        Case{1234567, 9, "1,234,567"}, Case{7, 8, "       7"},
                        Case{12345678, 8, "%12,345,678"}, Case{1000, 9, "    1,000"},
                        Case{2.6, 9, "        3"}}) {
    EXPECT_EQ(GroupedNumber(c.value, c.width), c.text) << c.value;
  }
}

TEST(NumberFormatTest, CentresWithHalvesRoundedToEven) {
  struct Case {
    size_t length;
    int column;
  };
  // The cases follow 41 minus half the length, with a half rounded to the even neighbour. 77 gives
  // 2.5, hence 2; 79 gives 1.5, hence 2; 115 gives -16.5, hence -16. There is no clamping to the
  // screen.
  for (const Case& c : {Case{80, 1}, Case{77, 2}, Case{79, 2}, Case{43, 20}, Case{15, 34},
                        Case{20, 31}, Case{0, 41}, Case{81, 0}, Case{115, -16}}) {
    EXPECT_EQ(CentredColumn(c.length), c.column) << c.length;
  }
}

TEST(Cp437Test, DrawsTheTourCharactersAsTheirUnicodeForms) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  // Code page 437 bytes used for boxes, shading and the arrow map to their Unicode forms, and an
  // ASCII letter maps to itself.
  for (const Case& c : {Case{177, U'\u2592'}, Case{196, U'\u2500'}, Case{205, U'\u2550'},
                        Case{186, U'\u2551'}, Case{201, U'\u2554'}, Case{187, U'\u2557'},
                        Case{200, U'\u255A'}, Case{188, U'\u255D'}, Case{219, U'\u2588'},
                        Case{249, U'\u2219'}, Case{16, U'\u25BA'}, Case{'A', U'A'}}) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int{c.byte};
  }
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD"), "\u2554\u2550");
}

TEST(Cp437Test, TypedCharactersComeBackAsTheirBytes) {
  // Every byte from 0x20 to 0xFF except 0x7F must survive the round trip. A character outside the
  // code page and a tab give no byte.
  for (unsigned byte = 0x20; byte < 0x100; ++byte) {
    if (byte == 0x7F) continue;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte))), byte) << byte;
  }
  EXPECT_FALSE(UnicodeToCp437(U'\u4E00').has_value());
  EXPECT_FALSE(UnicodeToCp437(U'\t').has_value());
}

}  // namespace
}  // namespace orvane::demo
