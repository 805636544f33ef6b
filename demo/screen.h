// The tour's screen: an 80 x 25 text screen of code page 437 characters, each
// drawn in a colour pair, with a keyboard. Two backends implement it: the
// terminal (terminal_screen.h) and an in-memory screen with scripted keys for
// the tests (memory_screen.h).
//
// Rows and columns count from 1, as the tour's layout does. Writes are clipped
// at column 80 and rows outside 1..25 are ignored, so no caller can draw
// outside the screen.
#ifndef ORVANE_DEMO_SCREEN_H_
#define ORVANE_DEMO_SCREEN_H_

#include <cstdint>
#include <string>

namespace orvane::demo {

// A colour pair in the PC's numbering: foreground 0..15, background 0..7.
struct Colour {
  uint8_t foreground;
  uint8_t background;
  bool operator==(const Colour&) const = default;
};

// The four colours of the tour, as the PC numbers them.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kWhite = 7;
constexpr uint8_t kBrightWhite = 15;

enum class KeyKind { kCharacter, kEnter, kBackspace, kEscape, kOther };

// One key press. `byte` is the code page 437 character of a kCharacter key;
// function and cursor keys are kOther.
struct Key {
  KeyKind kind = KeyKind::kOther;
  uint8_t byte = 0;
};

// Thrown by WaitKey when no key can ever come: the user quit (Ctrl-C, or the
// terminal went away), or a test's script of keys ran out.
struct InputEnded {};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // The longest line ReadLine takes, as the host's line input did.
  static constexpr size_t kMaxLine = 255;

  virtual ~Screen() = default;

  // Draws `text` (code page 437 bytes) from (row, column), clipped at column 80.
  virtual void Write(int row, int column, const std::string& text, Colour colour) = 0;
  virtual void ClearRow(int row, Colour colour) = 0;
  virtual void Clear(Colour colour) = 0;
  // Moves rows top+1..bottom up by one and blanks row `bottom` in `colour`.
  virtual void ScrollUp(int top, int bottom, Colour colour) = 0;
  virtual void ShowCursor(bool shown) = 0;
  virtual void MoveCursor(int row, int column) = 0;
  // Waits for a key; throws InputEnded when none can come.
  virtual Key WaitKey() = 0;

  // Reads a line typed at (row, column), echoed in `colour` with the cursor
  // shown: printable keys add a character, Backspace takes the last one back,
  // Escape empties the entry, Enter ends it; other keys are ignored. A long
  // entry runs on to the next rows and stops short of the screen's last cell.
  std::string ReadLine(int row, int column, Colour colour);
};

// The cell a line entry's character `index` lands in, counting on from
// (row, column) across row ends.
void EntryCell(int row, int column, size_t index, int& cell_row, int& cell_column);

}  // namespace orvane::demo

#endif  // ORVANE_DEMO_SCREEN_H_
