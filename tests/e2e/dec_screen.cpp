/*
 * Plays the part of a terminal: bytes pass one at a time through a state machine whose state lasts
 * between calls, so a sequence may be split over several feeds. Printable characters go into the
 * grid at the cursor with the attributes of the pen, while controls and finished sequences move
 * the cursor, change the pen, or erase and scroll lines. CSI parameters are gathered as text,
 * turned into numbers_ when the final byte arrives, and read from there by the handlers. Scroll
 * region, margins and a pending wrap are shared by printing, line feeds and scrolling. Input with
 * no handler is counted in unrecognised_.
 */
#include "dec_screen.hpp"

#include <algorithm>
#include <array>

namespace vz::testing {

namespace {

// xterm's sixteen colours, as its resources name them by default.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kSixteen{{{0, 0, 0},
                                                                {205, 0, 0},
                                                                {0, 205, 0},
                                                                {205, 205, 0},
                                                                {0, 0, 238},
                                                                {205, 0, 205},
                                                                {0, 205, 205},
                                                                {229, 229, 229},
                                                                {127, 127, 127},
                                                                {255, 0, 0},
                                                                {0, 255, 0},
                                                                {255, 255, 0},
                                                                {92, 92, 255},
                                                                {255, 0, 255},
                                                                {0, 255, 255},
                                                                {255, 255, 255}}};

ScreenColour default_colour() {
  ScreenColour c;
  c.is_default = true;
  return c;
}

// Takes 0 to 255: the table up to 15, then a 6x6x6 cube, then greys. For 110 the cube offset is
// 94, which gives the levels 2, 3 and 4 and so the colour (135, 175, 215). The index is kept
// beside the RGB values, so 0 and 16, both black, can still be told apart.
ScreenColour indexed(int n) {
  ScreenColour c;
  c.index = n;
  if (n < 16) {
    const auto& v = kSixteen[static_cast<std::size_t>(n)];
    c.r = v[0];
    c.g = v[1];
    c.b = v[2];
  } else if (n < 232) {
    // The steps are 0, 95, 135, 175, 215 and 255; the first one is larger than the others, hence
    // the special case for 0.
    auto level = [](int k) { return static_cast<std::uint8_t>(k == 0 ? 0 : 55 + 40 * k); };
    c.r = level((n - 16) / 36);
    c.g = level((n - 16) / 6 % 6);
    c.b = level((n - 16) % 6);
  } else {
    // The greys run from 8 for 232 to 238 for 255, so neither pure black nor pure white is among
    // them.
    c.r = c.g = c.b = static_cast<std::uint8_t>(8 + 10 * (n - 232));
  }
  return c;
}

ScreenCell blank_cell() {
  ScreenCell c;
  c.fg = default_colour();
  c.bg = default_colour();
  return c;
}

}  // namespace

DecScreen::DecScreen(int rows, int columns, bool background_erase)
    : rows_(0), columns_(0), background_erase_(background_erase) {
  pen_ = blank_cell();
  resize(rows, columns);
}

// Keeps the text that still fits at the top left, without reflowing it, and fills new columns with
// blanks. Region and margins go back to the full size because the old limits might lie outside the
// new grid. Both sizes must be at least 1, or the cursor would end up at -1.
void DecScreen::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  lines_.resize(static_cast<std::size_t>(rows));
  for (Line& line : lines_) line.cells.resize(static_cast<std::size_t>(columns), blank_cell());
  row_ = std::min(row_, rows - 1);
  column_ = std::min(column_, columns - 1);
  pending_wrap_ = false;
  top_ = 0;
  bottom_ = rows - 1;
  left_ = 0;
  right_ = columns - 1;
}

// Row and column count from 0 and must lie within the current size.
ScreenCell DecScreen::cell(int row, int column) const {
  return lines_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
}

bool DecScreen::double_width_row(int row) const {
  return lines_[static_cast<std::size_t>(row)].wide;
}

void DecScreen::feed(std::string_view bytes) {
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and miss
  // the UTF-8 ranges.
  for (const char ch : bytes) byte(static_cast<unsigned char>(ch));
}

void DecScreen::byte(unsigned char b) {
  switch (state_) {
    case State::ground:
      if (b < 0x20) {
        control(b);
      } else if (b < 0x7F) {
        // A plain character abandons a multi-byte one that was left unfinished.
        utf8_left_ = 0;
        print(b);
      } else if (b >= 0x80 && b < 0xC0 && utf8_left_ > 0) {
        // Each continuation byte adds six bits, and the glyph is printed once the last one is in:
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        utf8_ = (utf8_ << 6) | (b & 0x3F);
        if (--utf8_left_ == 0) print(utf8_);
      } else if (b >= 0xC0) {
        // The lead byte tells how many continuation bytes follow, and the mask on the next line
        // keeps only its payload bits.
        utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        utf8_ = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : 0x1F);
      } else if (b != 0x7F) {
        ++unrecognised_;
      }
      return;
    case State::escape: escape(b); return;
    case State::escape_hash:
      state_ = State::ground;
      if (b == '5' || b == '6') {
        Line& line = lines_[static_cast<std::size_t>(row_)];
        line.wide = b == '6';
        // A line made double-width loses its right half.
        if (line.wide) std::fill(line.cells.begin() + columns_ / 2, line.cells.end(), blank_cell());
        // The cursor may have stood in the half that was just lost.
        column_ = std::min(column_, width(row_) - 1);
      } else if (b != '8') {
        ++unrecognised_;
      }
      return;
    // The byte naming the character set is swallowed, so that it is not printed; the set itself
    // does not change.
    case State::escape_charset: state_ = State::ground; return;
    case State::csi:
      // A byte from 0x40 to 0x7E ends the sequence. An ESC drops it and starts another, while
      // other control characters are carried out in the middle of it and the collecting goes on.
      if (b >= 0x40 && b <= 0x7E) {
        state_ = State::ground;
        csi(b);
      } else if (b == 0x1B) {
        state_ = State::escape;
      } else if (b < 0x20) {
        control(b);
      } else {
        params_ += static_cast<char>(b);
      }
      return;
    // The contents of OSC, DCS and similar strings are discarded up to BEL or ESC \; an ESC
    // followed by anything else leaves the string open.
    case State::string:
      if (b == 0x1B) state_ = State::string_escape;
      if (b == 0x07) state_ = State::ground;
      return;
    case State::string_escape: state_ = b == '\\' ? State::ground : State::string; return;
  }
}

void DecScreen::control(unsigned char b) {
  switch (b) {
    case 0x07: break;
    case 0x08:
      // index() changes the row without touching the column, so on a double-width row the cursor
      // can be past the last cell. It is brought back first: with a width of 40, column 60 counts
      // as 39 and ends at 38.
      column_ = std::max(0, std::min(column_, width(row_) - 1) - 1);
      pending_wrap_ = false;
      break;
    // Tab stops are fixed at every eighth column: 5 goes to 8, and 8 to 16. At the end of the line
    // the cursor stays in the last cell.
    case 0x09: column_ = std::min(width(row_) - 1, (column_ / 8 + 1) * 8); break;
    case 0x0A:
    case 0x0B:
    case 0x0C: index(); break;
    case 0x0D:
      // A cursor already left of the left margin goes to column 0, not forward to the margin.
      column_ = margin_mode_ && column_ >= left_ ? left_ : 0;
      pending_wrap_ = false;
      break;
    case 0x1B: state_ = State::escape; break;
    default: ++unrecognised_; break;
  }
}

void DecScreen::escape(unsigned char b) {
  // Set first, so that only the cases that expect more bytes have to choose another state.
  state_ = State::ground;
  switch (b) {
    case '[':
      state_ = State::csi;
      params_.clear();
      break;
    case 'D': index(); break;
    case 'M': reverse_index(); break;
    case 'E':
      // The column comes before index(), which scrolls only when the cursor is inside the margins.
      // From right of the right margin on the bottom row, the other order would leave the region
      // unscrolled.
      column_ = margin_mode_ && column_ >= left_ ? left_ : 0;
      index();
      break;
    case '#': state_ = State::escape_hash; break;
    case '(':
    case ')': state_ = State::escape_charset; break;
    case 'P':
    case ']':
    case '_':
    case '^':
    case 'X': state_ = State::string; break;
    case '\\': break;
    default: ++unrecognised_; break;
  }
}

// An omitted parameter, stored as -1, and an explicit 0 both give the fallback, so CSI H and CSI
// 0;0 H mean the same.
int DecScreen::param(std::size_t i, int fallback) const {
  return i < numbers_.size() && numbers_[i] > 0 ? numbers_[i] : fallback;
}

// Splits the collected text into a private marker, numbers and intermediates, then acts on the
// final byte. "?25" gives the marker ? and {25}, "5;" gives {5, -1}, and an empty text gives no
// numbers at all.
void DecScreen::csi(unsigned char final_byte) {
  char marker = 0;
  std::string intermediates;
  numbers_.clear();
  std::string_view p = params_;
  if (!p.empty() && (p[0] == '?' || p[0] == '>' || p[0] == '=')) {
    marker = p[0];
    p.remove_prefix(1);
  }
  int n = -1;
  for (const char ch : p) {
    if (ch >= '0' && ch <= '9') {
      n = (n < 0 ? 0 : n) * 10 + (ch - '0');
      // The cap keeps a long run of digits from overflowing the int.
      n = std::min(n, 99999);
    } else if (ch == ';') {
      numbers_.push_back(n);
      n = -1;
    } else {
      // Anything but digits and semicolons lands here, so colours written with colons are counted
      // as unrecognised, not applied.
      intermediates += ch;
    }
  }
  if (n >= 0 || !numbers_.empty()) numbers_.push_back(n);

  if (!intermediates.empty()) {
    // DECSCUSR (cursor style), DECRQM (a question): nothing on the screen.
    if (!(intermediates == " " && final_byte == 'q') && !(intermediates == "$" && final_byte == 'p')) ++unrecognised_;
    return;
  }
  if (marker == '?') {
    if (final_byte == 'h' || final_byte == 'l')
      set_mode(final_byte == 'h');
    else
      ++unrecognised_;
    return;
  }
  if (marker != 0) {
    ++unrecognised_;
    return;
  }
  const int w = width(row_);
  switch (final_byte) {
    case 'H':
    case 'f':
      // Positions arrive counted from 1 and are relative to the whole screen, not to the scroll
      // region or the margins.
      row_ = std::clamp(param(0, 1) - 1, 0, rows_ - 1);
      // Asks for the width again because w belongs to the row the cursor has just left.
      column_ = std::clamp(param(1, 1) - 1, 0, width(row_) - 1);
      pending_wrap_ = false;
      break;
    case 'C': {
      // A margin stops the cursor only when it starts on the inner side of it; from beyond the
      // margin it can run to the edge of the line. Moving left works the same way.
      const int limit = margin_mode_ && column_ <= right_ ? std::min(right_, w - 1) : w - 1;
      column_ = std::min(std::min(column_, w - 1) + param(0, 1), limit);
      pending_wrap_ = false;
      break;
    }
    case 'D': {
      const int limit = margin_mode_ && column_ >= left_ ? left_ : 0;
      column_ = std::max(std::min(column_, w - 1) - param(0, 1), limit);
      pending_wrap_ = false;
      break;
    }
    case 'J': {
      // 0 erases from the cursor to the end, 1 from the start up to and including the cursor, 2
      // everything. With 0 and 1 the cursor's own row keeps its width, since it may be erased only
      // in part; the other erased rows become single-width.
      const int how = param(0, 0);
      if (how == 0 || how == 1) {
        const bool below = how == 0;
        erase(row_, below ? column_ : 0, below ? columns_ : std::min(column_ + 1, columns_));
        for (int r = below ? row_ + 1 : 0; r < (below ? rows_ : row_); ++r) {
          erase(r, 0, columns_);
          lines_[static_cast<std::size_t>(r)].wide = false;
        }
      } else if (how == 2) {
        for (int r = 0; r < rows_; ++r) {
          erase(r, 0, columns_);
          lines_[static_cast<std::size_t>(r)].wide = false;
        }
      } else {
        ++unrecognised_;
      }
      pending_wrap_ = false;
      break;
    }
    case 'K': {
      const int how = param(0, 0);
      if (how == 0)
        erase(row_, column_, columns_);
      else if (how == 1)
        erase(row_, 0, std::min(column_ + 1, columns_));
      else if (how == 2)
        erase(row_, 0, columns_);
      else
        ++unrecognised_;
      pending_wrap_ = false;
      break;
    }
    case 'X':
      erase(row_, std::min(column_, w - 1), std::min(std::min(column_, w - 1) + param(0, 1), w));
      pending_wrap_ = false;
      break;
    case 'L':
    case 'M':
      // Only where the cursor is inside the scroll region and the margins; then it goes to the
      // left margin.
      if (row_ >= top_ && row_ <= bottom_ && inside_margins()) {
        // Inserting and deleting lines is a scroll of the part of the region from the cursor row
        // down. With the region's bottom at row 9 and the cursor on row 3, deleting 2 moves rows 5
        // to 9 up to 3 to 7 and clears 8 and 9.
        scroll(row_, bottom_, param(0, 1), final_byte == 'M');
        column_ = margin_mode_ ? left_ : 0;
      }
      pending_wrap_ = false;
      break;
    case 'r': {
      // CSI 5;20 r sets rows 4 to 19. Missing values mean the whole screen, and a bottom beyond
      // the last row is cut to it.
      const int top = param(0, 1) - 1;
      const int bottom = std::min(param(1, rows_), rows_) - 1;
      // DECSTBM needs at least two rows; a region of one is refused (nothing changes).
      if (top < bottom) {
        top_ = top;
        bottom_ = bottom;
        home();
      }
      break;
    }
    case 's': {
      // DECSLRM, which only exists while DECLRMM is set; without it this would save the cursor.
      if (!margin_mode_) {
        ++unrecognised_;
        break;
      }
      const int left = param(0, 1) - 1;
      const int right = std::min(param(1, columns_), columns_) - 1;
      if (left < right) {
        left_ = left;
        right_ = right;
        home();
      }
      break;
    }
    case 'm': sgr(); break;
    // A question about the terminal's attributes: nothing changes on the screen, and no answer is
    // produced here.
    case 'c': break;
    default: ++unrecognised_; break;
  }
}

void DecScreen::set_mode(bool on) {
  // Runs at least once, so a sequence without any number is counted as unrecognised.
  for (std::size_t i = 0; i < std::max<std::size_t>(numbers_.size(), 1); ++i) {
    switch (param(i, 0)) {
      case 25: cursor_visible_ = on; break;
      case 69:
        // Switching the mode either way puts the margins back to the full width, so old margins do
        // not return when it is turned on again.
        margin_mode_ = on;
        left_ = 0;
        right_ = columns_ - 1;
        break;
      case 1049:
        // Both screens share one grid, so entering and leaving each blank it; the earlier text
        // does not come back. The flag also keeps scroll() from counting scrollback lines.
        alternate_ = on;
        for (Line& line : lines_) {
          std::fill(line.cells.begin(), line.cells.end(), blank_cell());
          line.wide = false;
        }
        break;
      // Accepted without effect on the grid; print() wraps at the end of a line whatever mode 7
      // says.
      case 7:
      case 1007:
      case 1036:
      case 2026: break;
      default: ++unrecognised_; break;
    }
  }
}

// Applies the numbers from left to right to the pen, and only later output shows the change.
// 1;38;5;110;44 sets bold, foreground 110 and background 4. No number at all, or an omitted one,
// counts as 0 and resets the pen.
void DecScreen::sgr() {
  if (numbers_.empty()) numbers_.push_back(0);
  for (std::size_t i = 0; i < numbers_.size(); ++i) {
    const int n = std::max(numbers_[i], 0);
    if (n == 38 || n == 48) {
      ScreenColour& colour = n == 38 ? pen_.fg : pen_.bg;
      const int kind = i + 1 < numbers_.size() ? numbers_[i + 1] : -1;
      if (kind == 5 && i + 2 < numbers_.size()) {
        colour = indexed(std::clamp(numbers_[i + 2], 0, 255));
        // Skips the operands just used, which would otherwise be read as attributes of their own,
        // such as a 5 as blinking.
        i += 2;
      } else if (kind == 2 && i + 4 < numbers_.size()) {
        colour = ScreenColour{static_cast<std::uint8_t>(numbers_[i + 2]), static_cast<std::uint8_t>(numbers_[i + 3]),
                              static_cast<std::uint8_t>(numbers_[i + 4]), false, -1};
        i += 4;
      } else {
        ++unrecognised_;
        // Without a known kind there is no telling where the operands end, so the rest is dropped;
        // what was set before stays.
        return;
      }
      continue;
    }
    if (n == 0) {
      pen_ = blank_cell();
    } else if (n == 1) {
      pen_.bold = true;
    } else if (n == 22) {
      pen_.bold = false;
    } else if (n == 5) {
      pen_.blink = true;
    } else if (n == 25) {
      pen_.blink = false;
    } else if (n == 7) {
      pen_.reverse = true;
    } else if (n == 27) {
      pen_.reverse = false;
    } else if (n >= 30 && n <= 37) {
      pen_.fg = indexed(n - 30);
    } else if (n >= 90 && n <= 97) {
      pen_.fg = indexed(n - 90 + 8);
    } else if (n >= 40 && n <= 47) {
      pen_.bg = indexed(n - 40);
    } else if (n >= 100 && n <= 107) {
      pen_.bg = indexed(n - 100 + 8);
    } else if (n == 39) {
      pen_.fg = default_colour();
    } else if (n == 49) {
      pen_.bg = default_colour();
    } else {
      ++unrecognised_;
    }
  }
}

// Writes one cell and delays the wrap. With 80 columns the 80th character leaves the cursor on
// column 79, and only the next one moves to a new line, so the last cell of the screen can be
// filled without scrolling.
void DecScreen::print(char32_t glyph) {
  if (pending_wrap_) {
    pending_wrap_ = false;
    column_ = margin_mode_ && column_ >= left_ ? left_ : 0;
    index();
  }
  const int w = width(row_);
  column_ = std::min(column_, w - 1);
  // The right margin ends the line only for a cursor that is not already beyond it.
  const int last = margin_mode_ && column_ <= right_ ? std::min(right_, w - 1) : w - 1;
  ScreenCell c = pen_;
  c.glyph = glyph;
  lines_[static_cast<std::size_t>(row_)].cells[static_cast<std::size_t>(column_)] = c;
  if (column_ >= last)
    pending_wrap_ = true;
  else
    ++column_;
}

ScreenCell DecScreen::erased() const {
  // An erased cell takes no attribute; with background colour erase it keeps the colours.
  ScreenCell c = blank_cell();
  if (background_erase_) {
    c.fg = pen_.fg;
    c.bg = pen_.bg;
  }
  return c;
}

// The range excludes its end, and an empty or reversed one changes nothing.
void DecScreen::erase(int row, int from, int to) {
  auto& cells = lines_[static_cast<std::size_t>(row)].cells;
  if (from >= to) return;
  std::fill(cells.begin() + from, cells.begin() + to, erased());
}

bool DecScreen::inside_margins() const {
  return !margin_mode_ || (column_ >= left_ && column_ <= right_);
}

// Moves rows top to bottom, both included, by n and fills the freed ones with erased cells. Whole
// lines are rotated along with their width; between margins only the cells there are copied, and
// each row keeps its width.
void DecScreen::scroll(int top, int bottom, int n, bool up) {
  n = std::min(n, bottom - top + 1);
  const int left = margin_mode_ ? left_ : 0;
  const int right = margin_mode_ ? right_ : columns_ - 1;
  const ScreenCell fill = erased();
  if (left == 0 && right == columns_ - 1) {
    // Only whole lines pushed off the top of the main screen count as scrollback.
    if (up && top == 0 && !alternate_) scrollback_lines_ += n;
    const auto first = lines_.begin() + top;
    const auto end = lines_.begin() + bottom + 1;
    if (up)
      std::rotate(first, first + n, end);
    else
      std::rotate(first, end - n, end);
    // The rotation brings the lines that were pushed out round to the other end with their old
    // text and width, so both must be cleared.
    for (int k = 0; k < n; ++k) {
      Line& line = lines_[static_cast<std::size_t>(up ? bottom - k : top + k)];
      std::fill(line.cells.begin(), line.cells.end(), fill);
      line.wide = false;
    }
    return;
  }
  auto span = [&](int r) { return lines_[static_cast<std::size_t>(r)].cells.begin(); };
  if (up) {
    // Rows are copied from the top when moving up and from the bottom when moving down, so that
    // each source row is read before it is overwritten.
    for (int r = top; r <= bottom - n; ++r) std::copy(span(r + n) + left, span(r + n) + right + 1, span(r) + left);
  } else {
    for (int r = bottom; r >= top + n; --r) std::copy(span(r - n) + left, span(r - n) + right + 1, span(r) + left);
  }
  for (int k = 0; k < n; ++k) {
    const int r = up ? bottom - k : top + k;
    std::fill(span(r) + left, span(r) + right + 1, fill);
  }
}

// Scrolls only on the region's bottom row; there, outside the margins, the cursor neither scrolls
// nor moves. Below the region it goes down to the last row and stops. The column never changes.
void DecScreen::index() {
  pending_wrap_ = false;
  if (row_ == bottom_) {
    if (inside_margins()) scroll(top_, bottom_, 1, true);
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

void DecScreen::reverse_index() {
  pending_wrap_ = false;
  // The mirror of index(): the region's top row scrolls down, and above the region the cursor
  // stops at row 0.
  if (row_ == top_) {
    if (inside_margins()) scroll(top_, bottom_, 1, false);
  } else if (row_ > 0) {
    --row_;
  }
}

// Goes to the corner of the screen even when the region or the margins start elsewhere.
void DecScreen::home() {
  row_ = 0;
  column_ = 0;
  pending_wrap_ = false;
}

}  // namespace vz::testing
