// The 80 x 25 cells of a screen: what each backend keeps of what was drawn.
// The memory backend is nothing more than this plus a script of keys; the
// terminal backend keeps it to redraw after a resize and to leave the last
// screen behind as text when the program ends with its screen kept.
#ifndef ORVANE_DEMO_SCREEN_GRID_H_
#define ORVANE_DEMO_SCREEN_GRID_H_

#include <array>
#include <cstdint>
#include <string>

#include "screen.h"

namespace orvane::demo {

struct Cell {
  uint8_t character = ' ';
  Colour colour{kWhite, kBlack};
  bool operator==(const Cell&) const = default;
};

class ScreenGrid {
 public:
  // Each returns false when nothing was drawn (row outside 1..25 or column
  // outside 1..80), true otherwise.
  bool Write(int row, int column, const std::string& text, Colour colour);
  bool ClearRow(int row, Colour colour);
  void Clear(Colour colour);
  bool ScrollUp(int top, int bottom, Colour colour);

  // The cell at (row, column), both in range.
  const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }
  // Row `row` (1..25) as its 80 code page 437 characters.
  std::string Text(int row) const;

 private:
  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> cells_{};
};

}  // namespace orvane::demo

#endif  // ORVANE_DEMO_SCREEN_GRID_H_
