// The cells of a screen, with every position checked before use.
#include "screen_grid.h"

namespace orvane::demo {
namespace {

bool RowInRange(int row) { return row >= 1 && row <= Screen::kRows; }

}  // namespace

// The text is cut at the end of the row array, so it never spills into the next row. An empty text
// still returns true.
bool ScreenGrid::Write(int row, int column, const std::string& text, Colour colour) {
  if (!RowInRange(row) || column < 1 || column > Screen::kColumns) return false;
  auto& cells = cells_[row - 1];
  for (size_t i = 0; i < text.size() && column - 1 + i < cells.size(); ++i) {
    cells[column - 1 + i] = Cell{static_cast<uint8_t>(text[i]), colour};
  }
  return true;
}

bool ScreenGrid::ClearRow(int row, Colour colour) {
  if (!RowInRange(row)) return false;
  cells_[row - 1].fill(Cell{' ', colour});
  return true;
}

void ScreenGrid::Clear(Colour colour) {
  for (auto& row : cells_) row.fill(Cell{' ', colour});
}

bool ScreenGrid::ScrollUp(int top, int bottom, Colour colour) {
  if (!RowInRange(top) || !RowInRange(bottom) || top > bottom) return false;
  // Rows are copied from the top down, so each row is read before it is overwritten. When top
  // equals bottom, that one row is only blanked.
  for (int row = top; row < bottom; ++row) cells_[row - 1] = cells_[row];
  cells_[bottom - 1].fill(Cell{' ', colour});
  return true;
}

std::string ScreenGrid::Text(int row) const {
  std::string text;
  // An out-of-range row gives an empty string instead of 80 characters.
  if (!RowInRange(row)) return text;
  for (const Cell& cell : cells_[row - 1]) text += static_cast<char>(cell.character);
  return text;
}

}  // namespace orvane::demo
