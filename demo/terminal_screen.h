// The terminal backend of the tour's screen, on ncurses (wide-character
// build). Draws the 80 x 25 screen in the top left corner of the terminal in
// the PC's colours, each code page 437 character as its Unicode form (or a
// plain ASCII stand-in where the terminal's locale is not UTF-8).
//
// Keys: any key ends a wait, function and cursor keys included. Ctrl-C, and
// SIGINT, SIGTERM or SIGHUP from outside, make WaitKey throw InputEnded so
// that the tour can close its files; the terminal is restored when the
// TerminalScreen is destroyed, and by an exit handler should the program end
// any other way.
#ifndef ORVANE_DEMO_TERMINAL_SCREEN_H_
#define ORVANE_DEMO_TERMINAL_SCREEN_H_

#include <memory>
#include <string>

#include "screen.h"
#include "screen_grid.h"

namespace orvane::demo {

class TerminalScreen : public Screen {
 public:
  // Takes over the terminal; null, with `error` saying why, when standard
  // input and output are not a terminal of at least 80 x 25.
  static std::unique_ptr<TerminalScreen> Open(std::string& error);
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void Write(int row, int column, const std::string& text, Colour colour) override;
  void ClearRow(int row, Colour colour) override;
  void Clear(Colour colour) override;
  void ScrollUp(int top, int bottom, Colour colour) override;
  void ShowCursor(bool shown) override;
  void MoveCursor(int row, int column) override;
  Key WaitKey() override;

  // Gives the terminal back; afterwards `Dump` writes the last screen to
  // standard output as plain UTF-8 lines (for an ending that keeps it).
  void Close();
  void Dump() const;

 private:
  TerminalScreen() = default;
  void PaintRow(int row);
  void PaintAll();

  ScreenGrid grid_;
  bool open_ = false;
  bool cursor_shown_ = true;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
};

}  // namespace orvane::demo

#endif  // ORVANE_DEMO_TERMINAL_SCREEN_H_
