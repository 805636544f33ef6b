// The host's screen statements and number formats.
#include "console.h"

#include <algorithm>
#include <cmath>

namespace orvane::demo {
namespace {

// Rows 1 to 24 form the scrolling area, so a line ended there scrolls them and leaves row 25 as it
// is.
constexpr int kLastScrollingRow = 24;

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

// Out-of-range positions go to the nearest edge, so Locate(0, 99) lands at (1, 80). Cursor
// visibility changes only when `cursor` is not kKeep.
void Console::Locate(int row, int column, Cursor cursor) {
  row_ = Clamp(row, 1, Screen::kRows);
  column_ = Clamp(column, 1, Screen::kColumns);
  if (cursor != Cursor::kKeep) screen_.ShowCursor(cursor == Cursor::kShown);
  screen_.MoveCursor(row_, column_);
}

// The text is written in pieces that each fit the rest of the row. Example: at column 75, a
// 10-character text writes 6 characters in columns 75..80, wraps, then writes 4 from column 1,
// which leaves column_ at 5.
void Console::Print(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // Wrapping happens here, before a piece is written, rather than after. A print that exactly
    // fills the row therefore leaves column_ at 81 and moves to the next row only when more text
    // comes.
    if (column_ > Screen::kColumns) EndLine();
    const size_t room = static_cast<size_t>(Screen::kColumns - column_ + 1);
    const size_t piece = std::min(room, text.size() - done);
    screen_.Write(row_, column_, text.substr(done, piece), colour_);
    done += piece;
    column_ += static_cast<int>(piece);
  }
  // Column 81 is not a real cell, so the cursor is shown at column 80 until the wrap happens.
  screen_.MoveCursor(row_, std::min(column_, Screen::kColumns));
}

void Console::EndLine() {
  column_ = 1;
  // A print position placed on row 25 also scrolls rows 1 to 24 and ends on row 24, and row 25 is
  // not moved.
  if (row_ >= kLastScrollingRow) {
    screen_.ScrollUp(1, kLastScrollingRow, colour_);
    row_ = kLastScrollingRow;
  } else {
    ++row_;
  }
  screen_.MoveCursor(row_, column_);
}

void Console::ClearRow(int row) {
  // Locate clamps the row first, so ClearRow(30) blanks row 25.
  Locate(row, 1);
  screen_.ClearRow(row_, colour_);
}

void Console::ClearScreen() {
  screen_.Clear(colour_);
  Locate(1, 1);
}

// Example: an entry of 15 characters started at (10, 70) ends at linear cell 9*80 + 69 + 15 = 804,
// which is (11, 5). The print position then goes to (12, 1).
std::string Console::ReadLine() {
  const int start_row = row_;
  const int start_column = std::min(column_, Screen::kColumns);
  // Screen::ReadLine stops the entry short of the screen's last cell, so the end row worked out
  // below is at most 25.
  std::string entry = screen_.ReadLine(start_row, start_column, colour_);
  int end_row = start_row;
  int end_column = start_column;
  EntryCell(start_row, start_column, entry.size(), end_row, end_column);
  row_ = Clamp(end_row, 1, Screen::kRows);
  column_ = Screen::kColumns + 1;  // the entry ends its line
  EndLine();
  return entry;
}

std::string PrintedNumber(double value) { return NumberText(value) + " "; }

// Example: 1234567 gives "1,234,567"; in width 9 that fits exactly, and in width 8 it comes back
// as "%1,234,567".
std::string GroupedNumber(double value, size_t width) {
  const double rounded = std::nearbyint(value);
  std::string digits;
  // Magnitudes of 1e15 or more, and infinities or NaN, print as fifteen nines, so the cast to long
  // long below always stays in range.
  if (!std::isfinite(rounded) || std::fabs(rounded) >= 1e15) {
    digits = "999999999999999";
  } else {
    digits = std::to_string(static_cast<long long>(std::fabs(rounded)));
  }
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that leaves a multiple of three digits after it. Example:
    // with 7 digits, commas go before indices 1 and 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  // The sign is added after grouping so that it never gets a comma. A value that rounds to -0 is
  // not below zero, so it prints as "0".
  if (rounded < 0) grouped.insert(0, "-");
  if (grouped.size() > width) return "%" + grouped;
  return std::string(width - grouped.size(), ' ') + grouped;
}

int CentredColumn(size_t length) {
  // 41 - length / 2 = (82 - length) / 2; an odd numerator is a half.
  const long long twice = 82 - static_cast<long long>(length);
  // The division is floored for negative numerators as well. Example: length 85 gives twice = -3
  // and low = -2, which is floor(-1.5).
  const long long low = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);  // floor
  if (twice % 2 == 0) return static_cast<int>(low);
  // Examples: length 11 gives 35.5, and low 35 is odd, so the result is 36. Length 13 gives 34.5,
  // and low 34 is even, so the result is 34.
  return static_cast<int>(low % 2 == 0 ? low : low + 1);
}

}  // namespace orvane::demo
