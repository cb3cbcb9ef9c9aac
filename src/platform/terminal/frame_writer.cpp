#include "platform/terminal/frame_writer.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"
#include "platform/terminal/escapes.hpp"

namespace vz::term {

namespace {

constexpr char32_t kBlank = U' ';
constexpr char32_t kFullBlock = 0x2588;
// Cells past the end of a double-width line: the terminal has none there.
constexpr char32_t kDead = 0;
// A cell whose look the terminal does not say: it differs from every wanted cell.
constexpr char32_t kUnknown = 0xFFFFFFFF;
constexpr int kPcScreenColumns = 80;  // terminal columns of both PC modes (40 cells are two wide)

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

std::string size_text(int columns, int rows, const char* between) {
  return std::to_string(columns) + between + std::to_string(rows);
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

std::string console_text(const TextAdapter& video) {
  std::vector<std::string> lines;
  std::size_t kept = 0;
  for (int r = 0; r < video.rows(); ++r) {
    int end = video.columns();
    while (end > 0 && cp437::glyph(video.cell_at(r, end - 1).ch) == kBlank) --end;
    std::string line;
    for (int c = 0; c < end; ++c) append_glyph(line, cp437::glyph(video.cell_at(r, c).ch));
    lines.push_back(std::move(line));
    if (end > 0) kept = lines.size();
  }
  std::string out;
  for (std::size_t r = 0; r < kept; ++r) {
    out += lines[r];
    out += esc::kNextRow;
  }
  return out;
}

FrameWriter::FrameWriter(TerminalTraits traits) : traits_(traits) {
  for (int b = 0; b < 256; ++b) glyphs_[static_cast<std::size_t>(b)] = cp437::glyph(static_cast<std::uint8_t>(b));
  notice_fg_ = colour_code(TextAdapter::standard_palette_entry(0), traits_.depth);
  notice_bg_ = colour_code(TextAdapter::standard_palette_entry(7), traits_.depth, true, true);
}

ColourCode FrameWriter::code_of(int slot, Rgb666 value, bool background) {
  const bool dark_only = background && state_.blinking;
  CodeCache& c = codes_[static_cast<std::size_t>(slot)];
  if (!c.known || !(c.rgb == value) || c.dark_only != dark_only) {
    c.code = colour_code(value, traits_.depth, background, dark_only);
    c.rgb = value;
    c.dark_only = dark_only;
    c.known = true;
  }
  return c.code;
}

FrameWriter::ColourState FrameWriter::colour_state(const TextAdapter& video) {
  state_.blinking = video.blinking();
  ColourState state;
  state.blinking = video.blinking();
  for (int c = 0; c < 16; ++c) {
    state.fg[static_cast<std::size_t>(c)] = code_of(c, video.colour_rgb(c), false);
    state.bg[static_cast<std::size_t>(c)] = code_of(16 + c, video.colour_rgb(c), true);
  }
  state.border = code_of(32, video.palette(video.border_entry()), true);
  state.columns = video.columns();
  state.rows = video.rows();
  return state;
}

FrameWriter::Geometry FrameWriter::geometry(const TextAdapter& video) const {
  Geometry g;
  const bool forty = video.columns() == 40;
  g.dwl = forty && traits_.double_width_lines && columns_ >= 2;
  g.wide = forty && !g.dwl;
  g.notice = rows_ < video.rows() || columns_ < kPcScreenColumns;
  const int usable_rows = rows_ - (g.notice ? 1 : 0);
  g.shown_rows = std::clamp(usable_rows, 0, video.rows());
  g.row_offset = std::max(0, (usable_rows - video.rows()) / 2);
  g.column_offset =
      g.dwl ? std::max(0, (columns_ / 2 - video.columns()) / 2) : std::max(0, (columns_ - kPcScreenColumns) / 2);
  return g;
}

int FrameWriter::pc_row_of(int r) const {
  const int p = r - geo_.row_offset;
  return p >= 0 && p < geo_.shown_rows ? p : -1;
}

int FrameWriter::row_width(int r) const {
  return geo_.dwl && pc_row_of(r) >= 0 ? columns_ / 2 : columns_;
}

FrameWriter::Line FrameWriter::wanted_line(int r) const {
  return geo_.dwl && pc_row_of(r) >= 0 ? Line::wide : Line::single;
}

void FrameWriter::compose_notice(TermCell* out) {
  // The size notice: the size the screen needs and the size the terminal has, in the PC's reverse
  // video, shortened where the terminal is narrow.
  const std::string needed = size_text(kPcScreenColumns, state_.rows, " x ");
  const std::string there = size_text(columns_, rows_, " x ");
  std::string text = " The screen needs " + needed + ", the terminal has " + there;
  if (static_cast<int>(text.size()) > columns_)
    text = size_text(kPcScreenColumns, state_.rows, "x") + ">" + size_text(columns_, rows_, "x");
  for (int c = 0; c < columns_; ++c) {
    const char32_t glyph =
        c < static_cast<int>(text.size()) ? static_cast<char32_t>(text[static_cast<std::size_t>(c)]) : kBlank;
    out[c] = make_cell(glyph, notice_fg_, notice_bg_, false);
  }
}

void FrameWriter::compose_row(int r) {
  TermCell* out = wanted_.data() + static_cast<std::ptrdiff_t>(r) * columns_;
  row_composed_[static_cast<std::size_t>(r)] = 1;
  const TermCell border{kBlank, 0, state_.border, false};
  if (geo_.notice && r == rows_ - 1) {
    compose_notice(out);
    return;
  }
  const int p = pc_row_of(r);
  if (p < 0) {
    std::fill_n(out, columns_, border);
    return;
  }
  const int width = row_width(r);
  const int scale = geo_.wide ? 2 : 1;
  const int start = std::min(geo_.column_offset, width);
  const int inside = std::min(state_.columns * scale, width - start);
  std::fill_n(out, start, border);
  const Cell* row = cells_.data() + static_cast<std::ptrdiff_t>(p) * state_.columns;
  const bool console = traits_.depth == ColourDepth::pc16;
  for (int c = 0; c < inside; ++c) {
    const Cell cell = row[c / scale];
    char32_t glyph = glyphs_[cell.ch];
    if (scale == 2) {
      const auto halves = wide_cell_glyphs(cell.ch);
      glyph = (c % 2 == 0) ? halves.first : halves.second;
    }
    // With blinking on, attribute bit 7 blinks the text and the background has only 8 colours.
    const int background = background_colour(cell.attr, state_.blinking);
    const bool blink = state_.blinking && (cell.attr & 0x80) != 0;
    TermCell t = make_cell(glyph, state_.fg[cell.attr & 15], state_.bg[static_cast<std::size_t>(background)], blink);
    // The console's blink is its attribute bit 7, which its background colour code carries.
    if (console && t.blink) {
      t.bg |= 8;
      t.blink = false;
    }
    out[start + c] = t;
  }
  std::fill(out + start + inside, out + width, border);
  std::fill(out + width, out + columns_, TermCell{kDead, 0, 0, false});
}

const TermCell& FrameWriter::wanted_at(int row, int column) {
  if (!row_composed_[static_cast<std::size_t>(row)]) compose_row(row);
  return wanted_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
}

// A PC row whose adapter cells are those it was last drawn from shows the right thing already; the
// border and notice rows change only with the colours and the geometry.
bool FrameWriter::row_unchanged(int r) const {
  const int p = pc_row_of(r);
  if (p < 0) return true;
  const auto begin = static_cast<std::ptrdiff_t>(p) * state_.columns;
  static_assert(sizeof(Cell) == 2, "cells compare as bytes");
  return std::memcmp(cells_.data() + begin, last_cells_.data() + begin,
                     static_cast<std::size_t>(state_.columns) * sizeof(Cell)) == 0;
}

std::string FrameWriter::frame(const TextAdapter& video, std::span<const ScrollRecord> scrolls, int rows, int columns) {
  rows = std::clamp(rows, 1, kMaxRows);
  columns = std::clamp(columns, 1, kMaxColumns);
  const bool full = !valid_ || rows != rows_ || columns != columns_;
  rows_ = rows;
  columns_ = columns;
  state_ = colour_state(video);
  geo_ = geometry(video);
  // A change of colours, border, blinking or geometry touches every row.
  const bool every_row =
      full || !(state_ == last_state_) || last_cells_.size() != static_cast<std::size_t>(video.cell_count());
  cells_ = video.save_cells();
  wanted_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_));
  row_composed_.assign(static_cast<std::size_t>(rows_), 0);
  row_dirty_.assign(static_cast<std::size_t>(rows_), every_row ? 1 : 0);
  pen_first_.assign(static_cast<std::size_t>(rows_), 0);

  std::string out;
  out.reserve(full ? 4096 : 256);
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
  place_cursor(out, video);
  last_cells_.swap(cells_);
  last_state_ = state_;
  if (out.size() <= kTearBytes) return out;
  std::string framed;
  framed.reserve(out.size() + esc::kBeginSync.size() + esc::kEndSync.size());
  framed += esc::kBeginSync;
  framed += out;
  framed += esc::kEndSync;
  return framed;
}

void FrameWriter::start_full_redraw(std::string& out) {
  // The screen is erased in the background most cells want, so only the others need drawing.
  std::vector<std::pair<ColourCode, int>> counts;
  for (int r = 0; r < rows_; ++r) {
    const int width = row_width(r);
    for (int c = 0; c < width; ++c) {
      const ColourCode bg = wanted_at(r, c).bg;
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == bg; });
      if (it == counts.end())
        counts.emplace_back(bg, 1);
      else
        ++it->second;
    }
  }
  const ColourCode bg = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                          return a.second < b.second;
                        })->first;

  out += esc::kHideCursor;
  cursor_shown_ = false;
  out += esc::kResetScrollRegion;
  region_top_ = -1;
  region_bottom_ = -1;
  out += esc::kResetColours;
  pen_ = Pen{};
  // Where lines may have been made double-width, every line is made single-width first: an erase
  // of a double-width line clears only its half.
  if (traits_.double_width_lines) {
    for (int r = 0; r < rows_; ++r) {
      esc::append_cursor_to(out, r, 0);
      out += esc::kSingleWidthLine;
    }
  }
  use_background(out, bg);
  out += esc::kEraseScreen;
  cursor_row_ = 0;
  cursor_column_ = 0;
  cursor_known_ = true;
  shown_.assign(wanted_.size(), TermCell{kBlank, 0, bg, false});
  shown_row_.resize(static_cast<std::size_t>(rows_));
  for (int r = 0; r < rows_; ++r) shown_row_[static_cast<std::size_t>(r)] = r;
  slot_line_.assign(static_cast<std::size_t>(rows_), Line::single);
  valid_ = true;
  drawn_ = true;
}

void FrameWriter::set_scroll_region(std::string& out, int top, int bottom) {
  esc::append_scroll_region(out, top, bottom);
  region_top_ = top;
  region_bottom_ = bottom;
  // DECSTBM puts the cursor home.
  cursor_row_ = 0;
  cursor_column_ = 0;
  cursor_known_ = true;
}

void FrameWriter::apply_scroll(std::string& out, const ScrollRecord& s, bool every_row) {
  // Only the PC rows the terminal shows move; rows below them are not on the terminal.
  const int last = std::min(s.bottom, geo_.shown_rows - 1);
  if (s.top < 0 || s.top >= last) return;
  // The rows the terminal shows were drawn from the adapter rows one further on: the record of
  // those cells moves the same way, so rows that moved need no drawing.
  if (!every_row) {
    auto cells_row = [this](int r) { return last_cells_.begin() + static_cast<std::ptrdiff_t>(r) * state_.columns; };
    if (s.up)
      std::copy(cells_row(s.top + 1), cells_row(last + 1), cells_row(s.top));
    else
      std::copy_backward(cells_row(s.top), cells_row(last), cells_row(last + 1));
  }
  const int top = s.top + geo_.row_offset;
  const int bottom = last + geo_.row_offset;
  const int fill_row = s.up ? bottom : top;
  // Rows still to be drawn move with the rows.
  const auto dirty_first = row_dirty_.begin() + top;
  const auto dirty_last = row_dirty_.begin() + bottom + 1;
  std::rotate(dirty_first, s.up ? dirty_first + 1 : dirty_last - 1, dirty_last);
  row_dirty_[static_cast<std::size_t>(fill_row)] = 1;
  const auto pen_first = pen_first_.begin() + top;
  std::rotate(pen_first, s.up ? pen_first + 1 : pen_first + (bottom - top), pen_first + (bottom - top + 1));
  pen_first_[static_cast<std::size_t>(fill_row)] = 0;

  // The row that appears is filled in the background its wanted content ends with (the border,
  // where there is one), so the row's trailing blanks need no drawing (the terminal erases in the
  // current background).
  // A row of two colours (text between borders) filled in the background the pen has already
  // needs one colour change less: its cells in that colour are drawn first.
  const ColourCode fill = wanted_at(fill_row, row_width(fill_row) - 1).bg;
  bool pen_colour_wanted = false;
  for (int c = 0; c < row_width(fill_row) && !pen_colour_wanted; ++c)
    pen_colour_wanted = pen_.bg_known && wanted_at(fill_row, c).bg == pen_.bg;
  if (pen_colour_wanted && pen_.bg != fill) {
    pen_first_[static_cast<std::size_t>(fill_row)] = 1;
  } else {
    const TermCell* first = nullptr;
    for (int c = 0; c < row_width(fill_row) && first == nullptr; ++c)
      if (wanted_at(fill_row, c).glyph != kBlank) first = &wanted_at(fill_row, c);
    if (first != nullptr && first->bg == fill)
      use_colours(out, *first);
    else
      use_background(out, fill);
  }

  // The scroll needs the cursor on a row, in any column: in the column where the new row's
  // drawing will start, so that no move follows.
  const TermCell blank_fill{kBlank, 0, pen_.bg, false};
  int first_drawn = 0;
  while (first_drawn < row_width(fill_row) - 1 && wanted_at(fill_row, first_drawn) == blank_fill) ++first_drawn;
  auto to_row = [&](int row) {
    if (!(cursor_known_ && cursor_row_ == row)) {
      const int column = row == fill_row ? first_drawn : 0;
      esc::append_cursor_to(out, row, column);
      cursor_row_ = row;
      cursor_column_ = column;
      cursor_known_ = true;
    }
  };
  if (region_top_ == top && region_bottom_ == bottom) {
    // The scroll region of an earlier step: an index at its edge.
    to_row(fill_row);
    out += s.up ? esc::kIndex : esc::kReverseIndex;
  } else if (region_top_ < 0 && top == 0 && bottom == rows_ - 1) {
    // The whole terminal: a line feed on the bottom row, a reverse index on the top row.
    to_row(fill_row);
    out += s.up ? esc::kLineFeed : esc::kReverseIndex;
  } else if (region_top_ < 0 && bottom == rows_ - 1) {
    // Rows down to the bottom of the screen: a line deleted or inserted at their top.
    to_row(top);
    out += s.up ? esc::kDeleteLine : esc::kInsertLine;
    cursor_known_ = false;
  } else {
    // Rows between bars: a scroll region of exactly those rows and an index at its edge, which
    // leaves the cursor on the new row.
    set_scroll_region(out, top, bottom);
    to_row(fill_row);
    out += s.up ? esc::kIndex : esc::kReverseIndex;
  }

  const auto first_row = shown_row_.begin() + top;
  const auto last_row = shown_row_.begin() + bottom + 1;
  std::rotate(first_row, s.up ? first_row + 1 : last_row - 1, last_row);
  // A line that scrolls in is single-width and blank in the current background.
  slot_line_[slot_of(fill_row)] = Line::single;
  std::fill_n(&shown_at(fill_row, 0), columns_, TermCell{kBlank, 0, pen_.bg, false});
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
  if (cursor_known_ && cursor_row_ == row && column == 0) {
    out += esc::kCarriageReturn;
    cursor_column_ = 0;
    return;
  }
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
  // The cursor is neither on the bottom row nor on the scroll region's, so the line feed cannot
  // scroll.
  const bool next_row = cursor_known_ && row == cursor_row_ + 1 && cursor_row_ != region_bottom_;
  if (next_row && column <= 4) {
    // The start of the next row: a line end, and the first few cells written again where the pen
    // draws them, costs less than a cursor position.
    int bytes = 0;
    bool fits = true;
    for (int c = 0; fits && c < column; ++c) {
      fits = pen_fits(wanted_at(row, c));
      bytes += utf8_length(wanted_at(row, c).glyph);
    }
    if (fits && bytes <= 4) {
      out += esc::kNextRow;
      cursor_row_ = row;
      cursor_column_ = 0;
      for (int c = 0; c < column; ++c) put_glyph(out, wanted_at(row, c));
      return;
    }
  }
  std::string position;
  esc::append_cursor_to(position, row, column);
  std::string back;
  if (cursor_known_ && row == cursor_row_ && column > 0) {
    // Back along the row: a carriage return and a move to the right may be shorter.
    back += esc::kCarriageReturn;
    esc::append_cursor_forward(back, column);
  }
  if (next_row && column == 0)
    out += esc::kNextRow;
  else if (!back.empty() && back.size() < position.size())
    out += back;
  else
    out += position;
  cursor_row_ = row;
  cursor_column_ = column;
  cursor_known_ = true;
}

void FrameWriter::set_line(std::string& out, int r) {
  const Line want = wanted_line(r);
  Line& have = slot_line_[slot_of(r)];
  if (have == want) return;
  if (!(cursor_known_ && cursor_row_ == r)) esc::append_cursor_to(out, r, 0);
  out += want == Line::wide ? esc::kDoubleWidthLine : esc::kSingleWidthLine;
  cursor_row_ = r;
  cursor_known_ = false;
  // A line whose width changes may show anything: an erase of a double-width line, for one, leaves
  // the right half of the single-width line as it was.
  const int width = row_width(r);
  std::fill_n(&shown_at(r, 0), columns_, TermCell{kUnknown, 0, 0, false});
  std::fill(&shown_at(r, 0) + width, &shown_at(r, 0) + columns_, TermCell{kDead, 0, 0, false});
  have = want;
}

void FrameWriter::draw_changes(std::string& out) {
  for (int r = 0; r < rows_; ++r) {
    if (!row_dirty_[static_cast<std::size_t>(r)]) continue;
    set_line(out, r);
    // A row that scrolled in, filled in the pen's background, gets the cells the pen draws first:
    // each colour is then set once.
    if (pen_first_[static_cast<std::size_t>(r)]) draw_row(out, r, true);
    draw_row(out, r, false);
  }
}

void FrameWriter::draw_row(std::string& out, int r, bool pen_only) {
  const int width = row_width(r);
  const TermCell* wanted = &wanted_at(r, 0);
  const TermCell* shown = &shown_at(r, 0);
  int c = 0;
  while (c < width) {
    const TermCell& want = wanted[c];
    if (shown[c] == want || (pen_only && !pen_fits(want))) {
      ++c;
      continue;
    }
    if (want.glyph == kBlank) {
      // A run of blanks in one background is erased rather than written.
      int end = c;
      int changed = 0;
      while (end < width && wanted[end] == want) {
        if (!(shown[end] == want)) ++changed;
        ++end;
      }
      const bool to_line_end = end == width;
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

void FrameWriter::place_cursor(std::string& out, const TextAdapter& video) {
  const int scale = geo_.wide ? 2 : 1;
  const int pc_row = video.cursor_row();
  const int pc_column = video.cursor_column();
  const int row = pc_row + geo_.row_offset;
  const int column = geo_.column_offset + pc_column * scale;
  const bool visible = video.cursor_visible() && pc_row >= 0 && pc_row < geo_.shown_rows && pc_column >= 0 &&
                       pc_column < video.columns() && column < row_width(row);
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

std::string FrameWriter::reset() const {
  if (!drawn_) return {};
  std::string out;
  if (region_top_ >= 0) out += esc::kResetScrollRegion;
  out += esc::kResetColours;
  out += esc::kShowCursor;
  return out;
}

}  // namespace vz::term
