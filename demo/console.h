// The host's text-screen statements on top of a Screen: a current colour, a
// print position that text advances, lines that end, and the number formats
// the tour prints. The stages are written in these terms.
//
// Printing wraps at column 80 onto the next row; ending a line on row 24 or
// below scrolls rows 1 to 24 up, as the host's screen did, and row 25 is
// written only by placing the print position there.
#ifndef ORVANE_DEMO_CONSOLE_H_
#define ORVANE_DEMO_CONSOLE_H_

#include <cstdint>
#include <string>

#include "orvane_text.h"
#include "screen.h"

namespace orvane::demo {

enum class Cursor { kKeep, kShown, kHidden };

class Console {
 public:
  explicit Console(Screen& screen) : screen_(screen) {}

  void SetColour(uint8_t foreground, uint8_t background) { colour_ = {foreground, background}; }
  Colour colour() const { return colour_; }
  // Moves the print position to (row, column), clamped to the screen.
  void Locate(int row, int column, Cursor cursor = Cursor::kKeep);
  // Prints `text` at the print position in the current colour.
  void Print(const std::string& text);
  // Ends the line: the print position goes to column 1 of the next row.
  void EndLine();
  void PrintLine(const std::string& text) {
    Print(text);
    EndLine();
  }
  // Blanks row `row` in the current colour; the print position goes there.
  void ClearRow(int row);
  void ClearScreen();
  void ShowCursor(bool shown) { screen_.ShowCursor(shown); }
  Key WaitKey() { return screen_.WaitKey(); }
  // Reads a line at the print position in the current colour; the print
  // position then goes to the start of the row after the entry.
  std::string ReadLine();

  int row() const { return row_; }
  int column() const { return column_; }

 private:
  Screen& screen_;
  Colour colour_{kWhite, kBlack};
  int row_ = 1;
  int column_ = 1;  // 81 after a print that filled the row: the next one wraps
};

// A number printed by the host's print statement: the host's number text
// (orvane::NumberText) and a blank.
std::string PrintedNumber(double value);
// `value` rounded to a whole number, with commas between thousands,
// right-aligned in `width` columns; "%" and the digits when it does not fit
// (the "#,###,###" and "####,###" formats).
std::string GroupedNumber(double value, size_t width);
// The column at which a text of `length` characters is centred on the 80
// columns: round(41 - length / 2), halves rounded to even.
int CentredColumn(size_t length);

}  // namespace orvane::demo

#endif  // ORVANE_DEMO_CONSOLE_H_
