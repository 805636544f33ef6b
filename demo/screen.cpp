// Line entry, the one piece of behaviour both screen backends share.
#include "screen.h"

namespace orvane::demo {

// The start cell and the index are counted as one run of cells across the whole screen. Example:
// (3, 79) with index 5 gives linear 160 + 78 + 5 = 243, which is (4, 4).
void EntryCell(int row, int column, size_t index, int& cell_row, int& cell_column) {
  const size_t linear = static_cast<size_t>(row - 1) * Screen::kColumns +
                        static_cast<size_t>(column - 1) + index;
  cell_row = static_cast<int>(linear / Screen::kColumns) + 1;
  cell_column = static_cast<int>(linear % Screen::kColumns) + 1;
}

std::string Screen::ReadLine(int row, int column, Colour colour) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return {};
  // Room from the start cell to the cell before the screen's last one, so
  // that an entry never makes the screen scroll.
  const size_t start = static_cast<size_t>(row - 1) * kColumns + static_cast<size_t>(column - 1);
  // Example: an entry started at (25, 1) has start 1920 and room 2000 - 1 - 1920 = 79. It can fill
  // columns 1..79 and leaves the cursor in column 80.
  const size_t room = static_cast<size_t>(kRows) * kColumns - 1 - start;
  const size_t limit = room < kMaxLine ? room : kMaxLine;
  std::string entry;
  int cell_row = row;
  int cell_column = column;
  ShowCursor(true);
  for (;;) {
    // The cursor is kept on the cell where the next character will go.
    EntryCell(row, column, entry.size(), cell_row, cell_column);
    MoveCursor(cell_row, cell_column);
    const Key key = WaitKey();
    switch (key.kind) {
      case KeyKind::kEnter:
        return entry;
      case KeyKind::kBackspace:
        // Backspace on an empty entry does nothing. Otherwise the cell is worked out again after
        // the pop, so the blank is written over the character just removed.
        if (entry.empty()) break;
        entry.pop_back();
        EntryCell(row, column, entry.size(), cell_row, cell_column);
        Write(cell_row, cell_column, " ", colour);
        break;
      case KeyKind::kEscape:
        // Escape erases from the end back to the start, one cell at a time, just as repeated
        // Backspace would.
        while (!entry.empty()) {
          entry.pop_back();
          EntryCell(row, column, entry.size(), cell_row, cell_column);
          Write(cell_row, cell_column, " ", colour);
        }
        break;
      case KeyKind::kCharacter:
        // At the limit, further characters are dropped without being echoed.
        if (entry.size() >= limit) break;
        Write(cell_row, cell_column, std::string(1, static_cast<char>(key.byte)), colour);
        entry += static_cast<char>(key.byte);
        break;
      case KeyKind::kOther:
        break;
    }
  }
}

}  // namespace orvane::demo
