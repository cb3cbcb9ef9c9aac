#include "platform/terminal/frame_writer.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/cp437.hpp"
#include "platform/utf8.hpp"
#include "platform/terminal/escapes.hpp"

namespace vz::term {

namespace {

constexpr char32_t kBlank = U' ';
constexpr char32_t kFullBlock = 0x2588;

// Code page 437 glyphs whose right edge carries a single horizontal stroke (─ ┌ └ ├ ┬ ┴ ┼ ╓ ╙ ╟
// ╥ ╨ ╫) or a double one (═ ╔ ╚ ╠ ╦ ╩ ╬ ╒ ╘ ╞ ╤ ╧ ╪), and the shades and blocks that fill the cell's
// width (░ ▒ ▓ █ ▄ ▀).
constexpr std::string_view kSingleStrokeRight = "\xC4\xDA\xC0\xC3\xC2\xC1\xC5\xD6\xD3\xC7\xD2\xD0\xD7";
constexpr std::string_view kDoubleStrokeRight = "\xCD\xC9\xC8\xCC\xCB\xCA\xCE\xD5\xD4\xC6\xD1\xCF\xD8";
constexpr std::string_view kFullWidth = "\xB0\xB1\xB2\xDB\xDC\xDF";
constexpr std::uint8_t kLeftHalfBlock = 0xDD;   // ▌
constexpr std::uint8_t kRightHalfBlock = 0xDE;  // ▐

bool holds(std::string_view set, std::uint8_t ch) {
  return set.find(static_cast<char>(ch)) != std::string_view::npos;
}

void append_glyph(std::string& out, char32_t g) {
  // The glyph table holds no control characters; this keeps it so whatever a table says.
  if (g < 0x20 || (g >= 0x7F && g < 0xA0)) g = kBlank;
  utf8::append(out, g);
}

int utf8_length(char32_t g) {
  return g < 0x80 ? 1 : g < 0x800 ? 2 : g < 0x10000 ? 3 : 4;
}

TermCell make_cell(char32_t glyph, ColourCode fg, ColourCode bg, bool blink) {
  if (glyph == kBlank) return TermCell{kBlank, 0, bg, false};
  return TermCell{glyph, fg, bg, blink};
}

}  // namespace

std::pair<char32_t, char32_t> wide_cell_glyphs(std::uint8_t ch) {
  const char32_t g = cp437::glyph(ch);
  if (ch == kLeftHalfBlock) return {kFullBlock, kBlank};
  if (ch == kRightHalfBlock) return {kBlank, kFullBlock};
  if (holds(kFullWidth, ch)) return {g, g};
  if (holds(kSingleStrokeRight, ch)) return {g, U'\u2500'};
  if (holds(kDoubleStrokeRight, ch)) return {g, U'\u2550'};
  return {g, kBlank};
}

FrameWriter::FrameWriter(TerminalTraits traits) : traits_(traits) {
  for (int b = 0; b < 256; ++b) glyphs_[static_cast<std::size_t>(b)] = cp437::glyph(static_cast<std::uint8_t>(b));
}

ColourCode FrameWriter::code_of(int slot, Rgb value) {
  const auto i = static_cast<std::size_t>(slot);
  if (!code_known_[i] || !(code_rgb_[i] == value)) {
    code_[i] = colour_code(value, traits_.direct_colour);
    code_rgb_[i] = value;
    code_known_[i] = true;
  }
  return code_[i];
}

FrameWriter::ColourState FrameWriter::colour_state(const TextAdapter& video) {
  ColourState state;
  for (int c = 0; c < 16; ++c) state.colour[static_cast<std::size_t>(c)] = code_of(c, video.colour_rgb(c));
  state.border = code_of(16, video.palette(video.border_entry()));
  state.blinking = video.blinking();
  state.columns = video.columns();
  state.rows = video.rows();
  return state;
}

void FrameWriter::compose_row(int r) {
  const int scale = state_.columns == 40 ? 2 : 1;
  const int inside = r < std::min(state_.rows, rows_) ? std::min(state_.columns * scale, columns_) : 0;
  auto out = wanted_.begin() + static_cast<std::ptrdiff_t>(r * columns_);
  const Cell* row = cells_.data() + static_cast<std::ptrdiff_t>(r) * state_.columns;
  for (int c = 0; c < inside; ++c) {
    const Cell cell = row[c / scale];
    char32_t glyph = glyphs_[cell.ch];
    if (scale == 2) {
      const auto halves = wide_cell_glyphs(cell.ch);
      glyph = (c % 2 == 0) ? halves.first : halves.second;
    }
    // With blinking on, attribute bit 7 blinks the text and the background has only 8 colours.
    const int background = state_.blinking ? (cell.attr >> 4) & 7 : cell.attr >> 4;
    const bool blink = state_.blinking && (cell.attr & 0x80) != 0;
    *out++ =
        make_cell(glyph, state_.colour[cell.attr & 15], state_.colour[static_cast<std::size_t>(background)], blink);
  }
  std::fill_n(out, columns_ - inside, TermCell{kBlank, 0, state_.border, false});
  row_composed_[static_cast<std::size_t>(r)] = 1;
}

const TermCell& FrameWriter::wanted_at(int row, int column) {
  if (!row_composed_[static_cast<std::size_t>(row)]) compose_row(row);
  return wanted_[static_cast<std::size_t>(row * columns_ + column)];
}

// A row whose adapter cells are those it was last drawn from shows the right thing already.
bool FrameWriter::row_unchanged(int r) const {
  if (r >= state_.rows) return true;
  const auto begin = static_cast<std::ptrdiff_t>(r) * state_.columns;
  static_assert(sizeof(Cell) == 2, "cells compare as bytes");
  return std::memcmp(cells_.data() + begin, last_cells_.data() + begin,
                     static_cast<std::size_t>(state_.columns) * sizeof(Cell)) == 0;
}

std::string FrameWriter::frame(const TextAdapter& video, std::span<const ScrollRecord> scrolls, int rows, int columns) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  const bool full = !valid_ || rows != rows_ || columns != columns_;
  rows_ = rows;
  columns_ = columns;
  state_ = colour_state(video);
  // A change of colours, border, blinking or geometry touches every row.
  const bool every_row =
      full || !(state_ == last_state_) || last_cells_.size() != static_cast<std::size_t>(video.cell_count());
  cells_ = video.save_cells();
  wanted_.resize(static_cast<std::size_t>(rows_ * columns_));
  row_composed_.assign(static_cast<std::size_t>(rows_), 0);
  row_dirty_.assign(static_cast<std::size_t>(rows_), every_row ? 1 : 0);

  std::string out;
  out.reserve(full ? 4096 : 256);
  out += esc::kBeginSync;
  const std::size_t empty_size = out.size();
  if (full) {
    start_full_redraw(out);
  } else if (static_cast<int>(scrolls.size()) <= rows_ / 2) {
    // Beyond half a screen of scrolls, drawing the changes is cheaper than moving rows.
    for (const ScrollRecord& s : scrolls)
      if (s.left == 0 && s.right == video.columns() - 1) apply_scroll(out, s, every_row);
  }
  for (int r = 0; r < rows_; ++r)
    if (!row_dirty_[static_cast<std::size_t>(r)] && !row_unchanged(r)) row_dirty_[static_cast<std::size_t>(r)] = 1;
  draw_changes(out);
  end_scroll_region(out);
  place_cursor(out, video);
  last_cells_.swap(cells_);
  last_state_ = state_;
  if (out.size() == empty_size) return {};
  out += esc::kEndSync;
  return out;
}

void FrameWriter::start_full_redraw(std::string& out) {
  // The screen is erased in the background most cells want, so only the others need drawing.
  std::vector<std::pair<ColourCode, int>> counts;
  for (int r = 0; r < rows_; ++r) wanted_at(r, 0);
  for (const TermCell& c : wanted_) {
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == c.bg; });
    if (it == counts.end())
      counts.emplace_back(c.bg, 1);
    else
      ++it->second;
  }
  const ColourCode bg = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                          return a.second < b.second;
                        })->first;

  out += esc::kHideCursor;
  cursor_shown_ = false;
  out += esc::kResetScrollRegion;
  out += esc::kResetColours;
  pen_ = Pen{};
  use_background(out, bg);
  out += esc::kEraseScreen;
  cursor_row_ = 0;
  cursor_column_ = 0;
  cursor_known_ = true;
  shown_.assign(wanted_.size(), TermCell{kBlank, 0, bg, false});
  shown_row_.resize(static_cast<std::size_t>(rows_));
  for (int r = 0; r < rows_; ++r) shown_row_[static_cast<std::size_t>(r)] = r;
  valid_ = true;
}

void FrameWriter::apply_scroll(std::string& out, const ScrollRecord& s, bool every_row) {
  const int bottom = std::min(s.bottom, rows_ - 1);
  if (s.top < 0 || s.top >= bottom) return;
  // Rows moving up into the screen's top row would hand that row to the scrollback of some
  // terminals (libvterm, xterm with a scroll bar), whatever the sequence: so the terminal moves
  // the rows below it, and the top row is drawn anew.
  const int top = (s.up && s.top == 0) ? 1 : s.top;
  if (top != s.top) row_dirty_[0] = 1;
  // The rows the terminal shows were drawn from the adapter rows one further on: the record of
  // those cells moves the same way, so rows that moved need no drawing.
  if (!every_row) {
    const int last = std::min(s.bottom, state_.rows - 1);
    auto cells_row = [this](int r) { return last_cells_.begin() + static_cast<std::ptrdiff_t>(r) * state_.columns; };
    if (s.up)
      std::copy(cells_row(s.top + 1), cells_row(last + 1), cells_row(s.top));
    else
      std::copy_backward(cells_row(s.top), cells_row(last), cells_row(last + 1));
  }
  const int fill_row = s.up ? bottom : top;
  row_dirty_[static_cast<std::size_t>(fill_row)] = 1;
  if (top >= bottom) return;

  // The row that appears is filled in the background its wanted content ends with, so the row's
  // trailing blanks need no drawing (the terminal erases in the current background).
  const int screen_columns = state_.columns * (state_.columns == 40 ? 2 : 1);
  const ColourCode fill = wanted_at(fill_row, std::min(screen_columns, columns_) - 1).bg;
  const TermCell* first = nullptr;
  for (int c = 0; c < columns_ && first == nullptr; ++c)
    if (wanted_at(fill_row, c).glyph != kBlank) first = &wanted_at(fill_row, c);
  if (first != nullptr && first->bg == fill)
    use_colours(out, *first);
  else
    use_background(out, fill);

  if (bottom == rows_ - 1) {
    // Rows down to the bottom of the screen: a line deleted or inserted at their top.
    end_scroll_region(out);
    esc::append_cursor_to(out, top, 0);
    out += s.up ? esc::kDeleteLine : esc::kInsertLine;
    cursor_row_ = top;
  } else {
    // Rows above the bottom: a scroll region of exactly those rows and an index at its edge,
    // which leaves the cursor on the new row.
    if (region_top_ != top || region_bottom_ != bottom) {
      esc::append_scroll_region(out, top, bottom);
      region_top_ = top;
      region_bottom_ = bottom;
    }
    esc::append_cursor_to(out, fill_row, 0);
    out += s.up ? esc::kIndex : esc::kReverseIndex;
    cursor_row_ = fill_row;
  }
  cursor_column_ = 0;
  cursor_known_ = true;

  const auto first_row = shown_row_.begin() + top;
  const auto last_row = shown_row_.begin() + bottom + 1;
  std::rotate(first_row, s.up ? first_row + 1 : last_row - 1, last_row);
  std::fill_n(&shown_at(fill_row, 0), columns_, TermCell{kBlank, 0, pen_.bg, false});
}

void FrameWriter::end_scroll_region(std::string& out) {
  if (region_top_ < 0) return;
  out += esc::kResetScrollRegion;
  region_top_ = -1;
  region_bottom_ = -1;
  cursor_row_ = 0;
  cursor_column_ = 0;
}

bool FrameWriter::pen_fits(const TermCell& cell) const {
  if (!pen_.bg_known || pen_.bg != cell.bg) return false;
  if (cell.glyph == kBlank) return true;
  return pen_.fg_known && pen_.fg == cell.fg && pen_.blink == cell.blink;
}

void FrameWriter::use_background(std::string& out, ColourCode bg) {
  if (pen_.bg_known && pen_.bg == bg) return;
  out += esc::kSgrStart;
  append_sgr_colour(out, true, bg);
  out += esc::kSgrEnd;
  pen_.bg = bg;
  pen_.bg_known = true;
}

void FrameWriter::use_colours(std::string& out, const TermCell& cell) {
  if (pen_fits(cell)) return;
  std::string params;
  const bool blank = cell.glyph == kBlank;
  if (!blank && pen_.blink != cell.blink) {
    params += cell.blink ? esc::kSgrBlink : esc::kSgrNoBlink;
    pen_.blink = cell.blink;
  }
  if (!blank && (!pen_.fg_known || pen_.fg != cell.fg)) {
    if (!params.empty()) params += ';';
    append_sgr_colour(params, false, cell.fg);
    pen_.fg = cell.fg;
    pen_.fg_known = true;
  }
  if (!pen_.bg_known || pen_.bg != cell.bg) {
    if (!params.empty()) params += ';';
    append_sgr_colour(params, true, cell.bg);
    pen_.bg = cell.bg;
    pen_.bg_known = true;
  }
  out += esc::kSgrStart;
  out += params;
  out += esc::kSgrEnd;
}

void FrameWriter::put_glyph(std::string& out, const TermCell& cell) {
  append_glyph(out, cell.glyph);
  shown_at(cursor_row_, cursor_column_) = cell;
  ++cursor_column_;
}

void FrameWriter::move_to(std::string& out, int row, int column) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;
  if (cursor_known_ && cursor_row_ == row && cursor_column_ < column) {
    // A short gap of unchanged cells that the pen can draw costs less written again than moved over.
    const int gap = column - cursor_column_;
    int bytes = 0;
    bool fits = gap <= 4;
    for (int c = cursor_column_; fits && c < column; ++c) {
      fits = pen_fits(wanted_at(row, c));
      bytes += utf8_length(wanted_at(row, c).glyph);
    }
    if (fits && bytes <= (gap == 1 ? 3 : 4)) {
      for (int c = cursor_column_; c < column; ++c) put_glyph(out, wanted_at(row, c));
      return;
    }
    esc::append_cursor_forward(out, gap);
    cursor_column_ = column;
    return;
  }
  if (cursor_known_ && column == 0 && row == cursor_row_ + 1 && region_top_ < 0) {
    // The cursor is not on the bottom row and no scroll region is set, so the line feed cannot
    // scroll.
    out += esc::kNextRow;
  } else {
    esc::append_cursor_to(out, row, column);
  }
  cursor_row_ = row;
  cursor_column_ = column;
  cursor_known_ = true;
}

void FrameWriter::draw_changes(std::string& out) {
  for (int r = 0; r < rows_; ++r) {
    if (!row_dirty_[static_cast<std::size_t>(r)]) continue;
    const TermCell* wanted = &wanted_at(r, 0);
    const TermCell* shown = &shown_at(r, 0);
    int c = 0;
    while (c < columns_) {
      const TermCell& want = wanted[c];
      if (shown[c] == want) {
        ++c;
        continue;
      }
      if (want.glyph == kBlank) {
        // A run of blanks in one background is erased rather than written.
        int end = c;
        int changed = 0;
        while (end < columns_ && wanted[end] == want) {
          if (!(shown[end] == want)) ++changed;
          ++end;
        }
        const bool to_line_end = end == columns_;
        if ((to_line_end && changed > 3) || changed > 6) {
          move_to(out, r, c);
          use_background(out, want.bg);
          if (to_line_end)
            out += esc::kEraseToLineEnd;
          else
            esc::append_erase_cells(out, end - c);
          std::fill(&shown_at(r, c), &shown_at(r, c) + (end - c), want);
        } else {
          for (int k = c; k < end; ++k) {
            if (shown[k] == want) continue;
            move_to(out, r, k);
            use_colours(out, want);
            put_glyph(out, want);
          }
        }
        c = end;
        continue;
      }
      move_to(out, r, c);
      use_colours(out, want);
      put_glyph(out, want);
      ++c;
    }
  }
}

void FrameWriter::place_cursor(std::string& out, const TextAdapter& video) {
  const int scale = video.columns() == 40 ? 2 : 1;
  const int row = video.cursor_row();
  const int column = video.cursor_column() * scale;
  const bool visible = video.cursor_visible() && row >= 0 && row < std::min(rows_, video.rows()) && column >= 0 &&
                       column < std::min(columns_, video.columns() * scale);
  if (!visible) {
    if (cursor_shown_) out += esc::kHideCursor;
    cursor_shown_ = false;
    return;
  }
  if (!(cursor_known_ && cursor_row_ == row && cursor_column_ == column)) {
    esc::append_cursor_to(out, row, column);
    cursor_row_ = row;
    cursor_column_ = column;
    cursor_known_ = true;
  }
  const std::uint16_t shape = video.cursor_shape();
  if (traits_.cursor_shapes && !(shape_known_ && shape_sent_ == shape)) {
    // The PC's standard cursor (lines 6 to 7 of the cell) is an underline; a taller one a block.
    out += shape == TextAdapter::kCursorStandard ? esc::kCursorSteadyUnderline : esc::kCursorSteadyBlock;
    shape_sent_ = shape;
    shape_known_ = true;
  }
  if (!cursor_shown_) out += esc::kShowCursor;
  cursor_shown_ = true;
}

std::string FrameWriter::farewell(const TextAdapter& video, int rows, int columns) const {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  std::string out;
  out += esc::kBeginSync;
  out += esc::kResetScrollRegion;
  out += esc::kResetColours;
  out += esc::kEraseScreen;

  const int text_rows = std::min(video.rows(), rows);
  const int text_columns = std::min(video.columns(), columns);
  std::vector<std::string> lines;
  int last = -1;
  for (int r = 0; r < text_rows; ++r) {
    int end = text_columns;
    while (end > 0 && cp437::glyph(video.cell_at(r, end - 1).ch) == kBlank) --end;
    std::string line;
    for (int c = 0; c < end; ++c) append_glyph(line, cp437::glyph(video.cell_at(r, c).ch));
    if (end > 0) last = r;
    lines.push_back(std::move(line));
  }
  for (int r = 0; r <= last; ++r) {
    if (r > 0) out += esc::kNextRow;
    out += lines[static_cast<std::size_t>(r)];
  }
  esc::append_cursor_to(out, std::clamp(video.cursor_row(), 0, rows - 1), 0);
  out += esc::kShowCursor;
  out += esc::kEndSync;
  return out;
}

}  // namespace vz::term
