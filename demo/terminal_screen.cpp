// The ncurses backend: every change goes into the grid and is painted from
// it, so the screen can be redrawn after a resize and left behind as text.
#include "terminal_screen.h"

// The wide-character curses API used below (get_wch, cchar_t, setcchar, mvadd_wch) is declared
// only when this macro is set before curses.h.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>

#include "cp437.h"

namespace orvane::demo {
namespace {

// Only the signal handler writes this flag. WaitKey reads it between its timed polls.
volatile std::sig_atomic_t g_stop_signal = 0;
// Guards endwin so that it runs once, whichever of Close, the exit handler or the terminate
// handler gets there first.
bool g_terminal_taken = false;
bool g_utf8 = false;
// The input timeout makes get_wch return ERR every 100 ms, so that a stop signal is noticed even
// when no key comes.
constexpr int kPollMilliseconds = 100;
// In raw mode Ctrl-C reaches the program as this character rather than as SIGINT.
constexpr int kCtrlC = 3;

void OnStopSignal(int) { g_stop_signal = 1; }

void RestoreTerminal() {
  if (!g_terminal_taken) return;
  endwin();
  g_terminal_taken = false;
}

// The same three signals are set in Open and put back to SIG_DFL in Close.
void SetStopHandlers(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Curses updates LINES and COLS after a resize, so this check follows the terminal's current size.
bool BigEnough() { return LINES >= Screen::kRows && COLS >= Screen::kColumns; }

std::string SizeMessage() {
  return "dbtour needs a terminal of at least 80 columns and 25 rows; this one has " +
         std::to_string(COLS) + " columns and " + std::to_string(LINES) + " rows.";
}

// The curses colour for a PC colour 0..7 (PC order: black, blue, green,
// cyan, red, magenta, brown, white).
short CursesColour(uint8_t pc) {
  static constexpr short kMap[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  // Only the low three bits are used, so bright foregrounds 8..15 map to their base colour.
  // Brightness is added in PairFor or AttributesFor.
  return kMap[pc & 7];
}

// The colour pair for `colour`, made on first use; 0 when the terminal has
// no colours or no pair is left.
short PairFor(Colour colour) {
  // Pairs are numbered 1, 2, 3 and so on in order of first use; pair 0 is left as the terminal's
  // default. Example: foreground 15 on background 1 is looked up under 15*16 + 1 = 241.
  static std::map<int, short> pairs;
  if (!has_colors()) return 0;
  const int wanted = colour.foreground * 16 + colour.background;
  if (const auto found = pairs.find(wanted); found != pairs.end()) return found->second;
  const short pair = static_cast<short>(pairs.size() + 1);
  // Once the pairs run out, each new colour falls back to pair 0 and is not cached.
  if (pair >= COLOR_PAIRS) return 0;
  short foreground = CursesColour(colour.foreground);
  // With at least 16 colours, a bright foreground uses the upper eight. Example: PC 15 maps to
  // curses 7 + 8 = 15.
  if (colour.foreground >= 8 && COLORS >= 16) foreground = static_cast<short>(foreground + 8);
  init_pair(pair, foreground, CursesColour(colour.background));
  pairs.emplace(wanted, pair);
  return pair;
}

attr_t AttributesFor(Colour colour) {
  attr_t attributes = A_NORMAL;
  // Bold stands in for a bright foreground when the terminal cannot show one as a colour.
  if (colour.foreground >= 8 && (!has_colors() || COLORS < 16)) attributes |= A_BOLD;
  // Without colours, a white background is shown as reverse video.
  if (!has_colors() && (colour.background & 7) == kWhite) attributes |= A_REVERSE;
  return attributes;
}

// A plain stand-in for a terminal that cannot show Unicode.
wchar_t AsciiGlyph(uint8_t byte) {
  // Printable ASCII passes through unchanged. Bytes not listed in the switch are shown as '?'.
  if (byte >= 0x20 && byte < 0x7F) return byte;
  switch (byte) {
    case 0xB0: case 0xB1: case 0xB2: case 0xDB: return L'#';
    case 0xB3: case 0xBA: return L'|';
    case 0xC4: return L'-';
    case 0xCD: return L'=';
    case 0xC9: case 0xBB: case 0xC8: case 0xBC: return L'+';
    case 0xF9: case 0xFA: return L'.';
    case 0x10: return L'>';
    case 0x00: case 0xFF: return L' ';
    default: return L'?';
  }
}

wchar_t Glyph(uint8_t byte) {
  return g_utf8 ? static_cast<wchar_t>(Cp437ToUnicode(byte)) : AsciiGlyph(byte);
}

Key KeyFor(int kind, wint_t code) {
  // KEY_CODE_YES means `code` is a curses function-key constant rather than a character.
  if (kind == KEY_CODE_YES) {
    if (code == KEY_ENTER) return {KeyKind::kEnter, 0};
    if (code == KEY_BACKSPACE) return {KeyKind::kBackspace, 0};
    return {KeyKind::kOther, 0};
  }
  switch (code) {
    // Both CR and LF count as Enter, and both 8 and 127 count as Backspace, since terminals send
    // either.
    case '\r': case '\n': return {KeyKind::kEnter, 0};
    case 8: case 127: return {KeyKind::kBackspace, 0};
    case 27: return {KeyKind::kEscape, 0};
    default: break;
  }
  // A code point with no code page 437 byte, such as a remaining control character, becomes kOther
  // and is ignored by line entry.
  if (const auto byte = UnicodeToCp437(static_cast<char32_t>(code))) {
    return {KeyKind::kCharacter, *byte};
  }
  return {KeyKind::kOther, 0};
}

}  // namespace

std::unique_ptr<TerminalScreen> TerminalScreen::Open(std::string& error) {
  // Both are checked because curses reads keys from standard input and draws on standard output.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "dbtour shows its tour on a terminal; run it from one.";
    return nullptr;
  }
  // The locale has to be set before nl_langinfo can report the codeset and before curses starts,
  // for wide characters to work.
  std::setlocale(LC_ALL, "");
  g_utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // newterm returns null on failure instead of ending the program, so the error can be reported
  // through `error`.
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    const char* term = std::getenv("TERM");
    error = std::string("dbtour cannot use this terminal (TERM=") + (term ? term : "") + ").";
    return nullptr;
  }
  g_terminal_taken = true;
  // The lambda runs only on the first Open in the process, so the exit and terminate handlers are
  // installed once.
  static const bool registered = [] {
    // Exits through exit() and through std::terminate give the terminal back too.
    static const std::terminate_handler previous = std::set_terminate([] {
      RestoreTerminal();
      if (previous != nullptr) previous();
      // A terminate handler must not return, so abort follows the previous handler.
      std::abort();
    });
    return std::atexit(RestoreTerminal) == 0;
  }();
  (void)registered;
  if (!BigEnough()) {
    error = SizeMessage();
    // The terminal is given back before returning null, because no TerminalScreen exists to do it
    // later.
    RestoreTerminal();
    return nullptr;
  }
  // Raw mode delivers Ctrl-C as a key, and keypad decodes function keys. The short escape delay
  // lets a lone Escape arrive promptly.
  raw();
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  timeout(kPollMilliseconds);
  if (has_colors()) start_color();
  // Clears a stop left over from an earlier screen before the handlers are set again.
  g_stop_signal = 0;
  SetStopHandlers(OnStopSignal);
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<TerminalScreen> screen(new TerminalScreen());
  // open_ is set before painting, because PaintRow and PaintAll do nothing while closed.
  screen->open_ = true;
  screen->PaintAll();
  return screen;
}

TerminalScreen::~TerminalScreen() { Close(); }

void TerminalScreen::Close() {
  // A second call does nothing. The signal handlers go back to their defaults only after the
  // terminal is restored.
  if (!open_) return;
  open_ = false;
  RestoreTerminal();
  SetStopHandlers(SIG_DFL);
}

// Only the curses buffer is updated here. It reaches the terminal when get_wch next refreshes the
// screen.
void TerminalScreen::PaintRow(int row) {
  if (!open_ || row < 1 || row > kRows) return;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell& cell = grid_.At(row, column);
    const wchar_t text[2] = {Glyph(cell.character), L'\0'};
    cchar_t shown;
    setcchar(&shown, text, AttributesFor(cell.colour), PairFor(cell.colour), nullptr);
    mvadd_wch(row - 1, column - 1, &shown);
  }
}

void TerminalScreen::PaintAll() {
  if (!open_) return;
  // While the terminal is too small, the size message is shown instead. The grid is kept, so a
  // later resize repaints it in full.
  if (!BigEnough()) {
    erase();
    mvaddstr(0, 0, SizeMessage().c_str());
    return;
  }
  for (int row = 1; row <= kRows; ++row) PaintRow(row);
}

void TerminalScreen::Write(int row, int column, const std::string& text, Colour colour) {
  // A row is repainted only when the grid accepted the write.
  if (grid_.Write(row, column, text, colour)) PaintRow(row);
}

void TerminalScreen::ClearRow(int row, Colour colour) {
  if (grid_.ClearRow(row, colour)) PaintRow(row);
}

void TerminalScreen::Clear(Colour colour) {
  grid_.Clear(colour);
  PaintAll();
}

void TerminalScreen::ScrollUp(int top, int bottom, Colour colour) {
  if (!grid_.ScrollUp(top, bottom, colour)) return;
  // Every row in the scrolled range has changed, so each one is repainted.
  for (int row = top; row <= bottom; ++row) PaintRow(row);
}

void TerminalScreen::ShowCursor(bool shown) {
  cursor_shown_ = shown;
  if (open_) curs_set(shown ? 1 : 0);
}

// The cursor is only recorded here. WaitKey places it just before reading.
void TerminalScreen::MoveCursor(int row, int column) {
  cursor_row_ = row;
  cursor_column_ = column;
}

Key TerminalScreen::WaitKey() {
  if (!open_) throw InputEnded{};
  for (;;) {
    if (g_stop_signal != 0) throw InputEnded{};
    // The cursor is placed only on a screen big enough for the tour. get_wch then refreshes with
    // it in place.
    if (BigEnough()) move(cursor_row_ - 1, cursor_column_ - 1);
    wint_t code = 0;
    const int kind = get_wch(&code);
    // ERR is the poll timeout expiring, so the loop goes round to check the stop flag again.
    if (kind == ERR) continue;
    if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
      PaintAll();
      continue;
    }
    // Ctrl-C is checked before the size check, so it quits even while the terminal is too small.
    if (kind == OK && code == kCtrlC) throw InputEnded{};
    if (!BigEnough()) continue;  // the tour cannot be seen: keys wait for a bigger terminal
    return KeyFor(kind, code);
  }
}

void TerminalScreen::Dump() const {
  int last = kRows;
  auto trimmed = [this](int row) {
    std::string line = grid_.Text(row);
    // On an all-blank row, find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  };
  while (last > 0 && trimmed(last).empty()) --last;
  for (int row = 1; row <= last; ++row) std::printf("%s\n", Cp437ToUtf8(trimmed(row)).c_str());
  std::fflush(stdout);
}

}  // namespace orvane::demo
