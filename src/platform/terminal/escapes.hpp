#pragma once
// Every control sequence the terminal display sends, in one place. Rows and columns given to the
// builders are 0-based; the sequences themselves count from 1. Parameters are ECMA-48 / DEC
// (VT100, VT220, VT510) as xterm implements them.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vz::esc {

// DECSET 2026, synchronized update: the terminal holds the screen until the end mark, so a frame
// shows at once, never half-drawn. Terminals that do not know the mode ignore it.
inline constexpr std::string_view kBeginSync = "\x1b[?2026h";
inline constexpr std::string_view kEndSync = "\x1b[?2026l";

// DECTCEM: text cursor hidden / shown.
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";

// DECSCUSR: 2 steady block, 4 steady underline, 0 the terminal's own default shape.
inline constexpr std::string_view kCursorSteadyBlock = "\x1b[2 q";
inline constexpr std::string_view kCursorSteadyUnderline = "\x1b[4 q";

// Queries whose answers come back in the key input (see the key decoder's reports):
// DECRQSS for DECSCUSR (the cursor style), DECRQM for xterm's metaSendsEscape mode, and DA1,
// which every terminal answers, in order, after everything asked before it.
inline constexpr std::string_view kAskCursorStyle = "\x1bP$q q\x1b\\";
inline constexpr std::string_view kAskMetaSendsEscape = "\x1b[?1036$p";
inline constexpr std::string_view kAskDeviceAttributes = "\x1b[c";
// DECRQM for DECLRMM (mode 69): whether the terminal has left and right margins. An answer of
// set or reset (1 or 2) says it has; 0 or none that it has not.
inline constexpr std::string_view kAskLeftRightMargins = "\x1b[?69$p";
// DECSET / DECRST 1036: Meta (Alt) with a key sends Esc before it, rather than setting bit 8.
inline constexpr std::string_view kMetaSendsEscape = "\x1b[?1036h";
inline constexpr std::string_view kMetaSendsEscapeOff = "\x1b[?1036l";

// SGR 0: default colours, no attributes.
inline constexpr std::string_view kResetColours = "\x1b[0m";
// DECSTBM without parameters: the scroll region is the whole screen again (cursor goes home).
inline constexpr std::string_view kResetScrollRegion = "\x1b[r";
// The whole screen erased in the current background (xterm's background colour erase), the
// cursor left at the top left: EL on the top row, then ED 0 from the second row. ED 2, or ED 0
// from the top left, would be shorter, but VTE and tmux (scroll-on-clear) then move the erased
// screen into their scrollback.
inline constexpr std::string_view kEraseScreen = "\x1b[H\x1b[K\x1b[2H\x1b[J\x1b[H";
// EL 0: from the cursor to the end of the line erased in the current background.
inline constexpr std::string_view kEraseToLineEnd = "\x1b[K";
// DL 1 / IL 1 at the cursor row: the rows from there to the bottom margin move up / down by one
// and a row in the current background appears.
inline constexpr std::string_view kDeleteLine = "\x1b[M";
inline constexpr std::string_view kInsertLine = "\x1b[L";
// IND / RI at the bottom / top margin of the scroll region: the region's rows move up / down by
// one and a row in the current background appears; the cursor stays on that new row. (The
// display never moves rows up into the screen's top row, by any of these: libvterm, and xterm
// with a scroll bar, would hand that row to their scrollback.)
inline constexpr std::string_view kIndex = "\033D";
inline constexpr std::string_view kReverseIndex = "\033M";
// CR LF: the cursor to the start of the next row (the display never sends it on the bottom row).
inline constexpr std::string_view kNextRow = "\r\n";
// CR: the cursor to the start of its row.
inline constexpr std::string_view kCarriageReturn = "\r";
// LF on the bottom row with no scroll region: the whole screen moves up one row and a row in the
// current background appears (output post-processing is off, so no carriage return is added).
inline constexpr std::string_view kLineFeed = "\n";

// What a signal writes before anything else, since it may have cut a frame's write short: CAN
// abandons a control sequence in progress (a CSI); ST ends a control string in progress (a sixel
// DCS, a kitty APC) for a terminal that keeps CAN inside a string. Outside a sequence both do
// nothing.
inline constexpr std::string_view kEndSequenceInProgress = "\x18\x1b\\";

// DECSET / DECRST 69 (DECLRMM): left and right margins may be set (DECSLRM); reset, there are
// none again. While set, CSI s is DECSLRM, CR goes to the left margin from inside the margins,
// CUF and CUB stop at them, the last column before the right margin wraps, and IND, RI, IL and
// DL move only the cells between them (the cursor must be between them).
inline constexpr std::string_view kLeftRightMarginsOn = "\x1b[?69h";
inline constexpr std::string_view kLeftRightMarginsOff = "\x1b[?69l";

// The one list of what undoes every state a frame may leave on the terminal, written at the end
// and by the way out that cannot wait (a signal): a synchronized update ended, the scroll region
// the whole screen again, no left and right margins, default colours, the cursor shown.
inline constexpr std::string_view kFrameReset = "\x1b[?2026l\x1b[r\x1b[?69l\x1b[0m\x1b[?25h";
constexpr bool joined(std::string_view whole, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    if (whole.substr(0, part.size()) != part) return false;
    whole.remove_prefix(part.size());
  }
  return whole.empty();
}
static_assert(joined(kFrameReset, {kEndSync, kResetScrollRegion, kLeftRightMarginsOff, kResetColours, kShowCursor}));

// DECSET 1049: the alternate screen, entered with the cursor saved and the screen cleared; left
// with the normal screen and its cursor back as they were. Nothing on it reaches the scrollback.
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
// DECSET 1007, alternate scroll: on the alternate screen the mouse wheel sends cursor-up and
// cursor-down keys (xterm, VTE, Konsole), so it moves through the document.
inline constexpr std::string_view kAlternateScrollOn = "\x1b[?1007h";
inline constexpr std::string_view kAlternateScrollOff = "\x1b[?1007l";

// DECDWL / DECSWL: the cursor's row becomes a double-width line (half as many cells, each two
// columns wide) / a single-width line again.
inline constexpr std::string_view kDoubleWidthLine = "\x1b#6";
inline constexpr std::string_view kSingleWidthLine = "\x1b#5";

// SGR parameter texts, joined with ";" inside one "CSI ... m".
inline constexpr std::string_view kSgrBlink = "5";
inline constexpr std::string_view kSgrNoBlink = "25";
// One-colour output: all attributes off, bold, reverse video (VT100).
inline constexpr std::string_view kSgrAllOff = "0";
inline constexpr std::string_view kSgrBold = "1";
inline constexpr std::string_view kSgrReverse = "7";

inline void append_number(std::string& out, unsigned n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (len > 0) out += digits[--len];
}

// CUP: the cursor to (row, column); column 0 is left out ("CSI row H").
inline void append_cursor_to(std::string& out, int row, int column) {
  out += "\x1b[";
  append_number(out, static_cast<unsigned>(row + 1));
  if (column > 0) {
    out += ';';
    append_number(out, static_cast<unsigned>(column + 1));
  }
  out += 'H';
}

// DECSCUSR n: the cursor style n (0 the terminal's default, 1-6 blinking/steady block,
// underline, bar), as a DECRQSS answer names it.
inline void append_cursor_style(std::string& out, int n) {
  out += "\x1b[";
  append_number(out, static_cast<unsigned>(n));
  out += " q";
}

// CUF: the cursor n columns to the right.
inline void append_cursor_forward(std::string& out, int n) {
  out += "\x1b[";
  if (n != 1) append_number(out, static_cast<unsigned>(n));
  out += 'C';
}

// CUB: the cursor n columns to the left.
inline void append_cursor_back(std::string& out, int n) {
  out += "\x1b[";
  if (n != 1) append_number(out, static_cast<unsigned>(n));
  out += 'D';
}

// ECH: n cells from the cursor erased in the current background; the cursor stays.
inline void append_erase_cells(std::string& out, int n) {
  out += "\x1b[";
  append_number(out, static_cast<unsigned>(n));
  out += 'X';
}

// DECSTBM: the scroll region is rows top to bottom (0-based, inclusive); the cursor goes home.
inline void append_scroll_region(std::string& out, int top, int bottom) {
  out += "\x1b[";
  append_number(out, static_cast<unsigned>(top + 1));
  out += ';';
  append_number(out, static_cast<unsigned>(bottom + 1));
  out += 'r';
}

// DECSLRM: the left and right margins are columns left to right (0-based, inclusive); the cursor
// goes home. Only while DECLRMM is set.
inline void append_left_right_margins(std::string& out, int left, int right) {
  out += "\x1b[";
  append_number(out, static_cast<unsigned>(left + 1));
  out += ';';
  append_number(out, static_cast<unsigned>(right + 1));
  out += 's';
}

// SGR colour parameters: 38 foreground / 48 background, then ";2;r;g;b" (direct colour) or ";5;n"
// (the xterm 256-colour set).
inline void append_sgr_direct(std::string& out, bool background, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  out += background ? "48;2;" : "38;2;";
  append_number(out, r);
  out += ';';
  append_number(out, g);
  out += ';';
  append_number(out, b);
}
inline void append_sgr_indexed(std::string& out, bool background, std::uint8_t index) {
  out += background ? "48;5;" : "38;5;";
  append_number(out, index);
}
// The console's SGR colours: 30-37 / 40-47 in the ANSI order of the colour (0 black, 1 red, 2
// green, 4 blue, ...), with bold (1, else 22) for a bright foreground and blink (5, else 25) for a
// bright background: the kernel turns them into the attribute byte of the PC's text cell, whose
// bit 3 is bold and bit 7 the blink bit.
inline void append_sgr_console(std::string& out, bool background, int ansi, bool bright) {
  out += background ? '4' : '3';
  out += static_cast<char>('0' + ansi);
  out += background ? (bright ? ";5" : ";25") : (bright ? ";1" : ";22");
}
inline constexpr std::string_view kSgrStart = "\x1b[";
inline constexpr char kSgrEnd = 'm';

}  // namespace vz::esc
