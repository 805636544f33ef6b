// The in-memory screen: 80 x 25 cells and a script of keys, so that tests can
// drive the whole tour and check what it shows at each row and column.
#ifndef ORVANE_DEMO_MEMORY_SCREEN_H_
#define ORVANE_DEMO_MEMORY_SCREEN_H_

#include <deque>
#include <functional>
#include <string>

#include "screen.h"
#include "screen_grid.h"

namespace orvane::demo {

class MemoryScreen : public Screen {
 public:
  void Write(int row, int column, const std::string& text, Colour colour) override;
  void ClearRow(int row, Colour colour) override;
  void Clear(Colour colour) override;
  void ScrollUp(int top, int bottom, Colour colour) override;
  void ShowCursor(bool shown) override { cursor_shown_ = shown; }
  void MoveCursor(int row, int column) override;
  // The next scripted key; InputEnded when the script is used up. The
  // observer, if set, sees the screen first, as a person would before pressing.
  Key WaitKey() override;

  // Adds keys to the script: each character of `text` as a character key
  // ("\r" as Enter, "\b" as Backspace, "\x1b" as Escape).
  void Type(const std::string& text);
  void Press(Key key) { keys_.push_back(key); }
  size_t KeysLeft() const { return keys_.size(); }
  // Called at every WaitKey with the number of keys taken so far.
  void Observe(std::function<void(const MemoryScreen&, size_t)> observer) {
    observer_ = std::move(observer);
  }

  const ScreenGrid& grid() const { return grid_; }
  // The text of row `row` from `column`, `length` characters.
  std::string Text(int row, int column = 1, int length = kColumns) const;
  Colour ColourAt(int row, int column) const { return grid_.At(row, column).colour; }
  bool cursor_shown() const { return cursor_shown_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }

 private:
  ScreenGrid grid_;
  std::deque<Key> keys_;
  std::function<void(const MemoryScreen&, size_t)> observer_;
  size_t keys_taken_ = 0;
  bool cursor_shown_ = true;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
};

}  // namespace orvane::demo

#endif  // ORVANE_DEMO_MEMORY_SCREEN_H_
