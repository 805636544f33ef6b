// The in-memory screen and its key script.
#include "memory_screen.h"

namespace orvane::demo {

// Clipping and range checks are left to the grid. The cursor does not move on a write; only
// MoveCursor moves it.
void MemoryScreen::Write(int row, int column, const std::string& text, Colour colour) {
  grid_.Write(row, column, text, colour);
}

void MemoryScreen::ClearRow(int row, Colour colour) { grid_.ClearRow(row, colour); }

void MemoryScreen::Clear(Colour colour) { grid_.Clear(colour); }

void MemoryScreen::ScrollUp(int top, int bottom, Colour colour) {
  grid_.ScrollUp(top, bottom, colour);
}

void MemoryScreen::MoveCursor(int row, int column) {
  cursor_row_ = row;
  cursor_column_ = column;
}

Key MemoryScreen::WaitKey() {
  // The observer runs before the script is checked. It therefore also sees the final screen when
  // the keys have run out and InputEnded is thrown.
  if (observer_) observer_(*this, keys_taken_);
  if (keys_.empty()) throw InputEnded{};
  const Key key = keys_.front();
  keys_.pop_front();
  ++keys_taken_;
  return key;
}

// Any character other than the three listed, '\n' included, becomes a character key carrying its
// own byte.
void MemoryScreen::Type(const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '\r': keys_.push_back({KeyKind::kEnter, 0}); break;
      case '\b': keys_.push_back({KeyKind::kBackspace, 0}); break;
      case '\x1b': keys_.push_back({KeyKind::kEscape, 0}); break;
      default: keys_.push_back({KeyKind::kCharacter, static_cast<uint8_t>(c)}); break;
    }
  }
}

std::string MemoryScreen::Text(int row, int column, int length) const {
  const std::string line = grid_.Text(row);
  // The column is checked before substr so that its position never passes 80. A length that runs
  // past column 80 is cut short by substr.
  if (column < 1 || column > kColumns || length < 0) return {};
  return line.substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
}

}  // namespace orvane::demo
