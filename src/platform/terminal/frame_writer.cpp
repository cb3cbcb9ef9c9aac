#include "platform/terminal/frame_writer.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "pc/utf8.hpp"
#include "platform/terminal/escapes.hpp"

namespace vz::term {

namespace {

// A cell whose look the terminal does not say: it differs from every wanted cell.
constexpr char32_t kUnknown = 0xFFFFFFFF;

void append_glyph(std::string& out, char32_t g) {
  // The glyph table holds no control characters; this keeps it so whatever a table says.
  if (g < 0x20 || (g >= 0x7F && g < 0xA0)) g = kBlankGlyph;
  utf8::append(out, g);
}

int utf8_length(char32_t g) {
  return g < 0x80 ? 1 : g < 0x800 ? 2 : g < 0x10000 ? 3 : 4;
}

}  // namespace

// A PC row whose adapter cells are those it was last drawn from shows the right thing already; the
// border and notice rows change only with the colours and the geometry.
bool FrameWriter::row_unchanged(int r) const {
  const int p = layout_.pc_row_of(r);
  if (p < 0) return true;
  const auto begin = static_cast<std::ptrdiff_t>(p) * layout_.pc_columns();
  static_assert(sizeof(Cell) == 2, "cells compare as bytes");
  return std::memcmp(layout_.cells().data() + begin, last_cells_.data() + begin,
                     static_cast<std::size_t>(layout_.pc_columns()) * sizeof(Cell)) == 0;
}

std::string FrameWriter::frame(const TextAdapter& video, std::span<const ScrollRecord> scrolls, int rows, int columns) {
  rows = std::clamp(rows, 1, kMaxRows);
  columns = std::clamp(columns, 1, kMaxColumns);
  const bool full = !valid_ || rows != rows_ || columns != columns_;
  rows_ = rows;
  columns_ = columns;
  const bool look_changed = layout_.lay_out(video, rows_, columns_);
  // A change of colours, border, blinking or geometry touches every row.
  const bool every_row = full || look_changed || last_cells_.size() != layout_.cells().size();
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
  last_cells_ = layout_.cells();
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
      if (!erasable(bg)) continue;
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == bg; });
      if (it == counts.end())
        counts.emplace_back(bg, 1);
      else
        ++it->second;
    }
  }
  const ColourCode bg = counts.empty()
                            ? kOneColourFlag
                            : std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                              })->first;

  out += esc::kHideCursor;
  cursor_shown_ = false;
  out += esc::kResetScrollRegion;
  region_top_ = -1;
  region_bottom_ = -1;
  out += esc::kResetColours;
  pen_ = Pen{};
  // SGR 0 is the plain pen of one-colour output.
  if (layout_.traits().one_colour) pen_ = Pen{kOneColourFlag, kOneColourFlag, false, true, true};
  // Where lines may have been made double-width, every line is made single-width first: an erase
  // of a double-width line clears only its half.
  if (layout_.traits().double_width_lines) {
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
  shown_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_),
                TermCell{kBlankGlyph, 0, bg, false});
  shown_row_.resize(static_cast<std::size_t>(rows_));
  for (int r = 0; r < rows_; ++r) shown_row_[static_cast<std::size_t>(r)] = r;
  slot_line_.assign(static_cast<std::size_t>(rows_), LineWidth::single);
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

// The row that appears is filled in the background its wanted content ends with (the border,
// where there is one), so the row's trailing blanks need no drawing (the terminal erases in the
// current background). A row of two colours (text between borders) filled in the background the
// pen has already needs one colour change less: its cells in that colour are drawn first.
void FrameWriter::fill_for_scroll(std::string& out, int fill_row) {
  if (layout_.traits().one_colour) {
    // A scroll shows plain cells whatever the pen; the console's would blink with it.
    use_background(out, kOneColourFlag);
    return;
  }
  const ColourCode fill = wanted_at(fill_row, row_width(fill_row) - 1).bg;
  bool pen_colour_wanted = false;
  for (int c = 0; c < row_width(fill_row) && !pen_colour_wanted; ++c)
    pen_colour_wanted = pen_.bg_known && wanted_at(fill_row, c).bg == pen_.bg;
  if (pen_colour_wanted && pen_.bg != fill) {
    pen_first_[static_cast<std::size_t>(fill_row)] = 1;
    return;
  }
  const TermCell* first = nullptr;
  for (int c = 0; c < row_width(fill_row) && first == nullptr; ++c)
    if (wanted_at(fill_row, c).glyph != kBlankGlyph) first = &wanted_at(fill_row, c);
  if (first != nullptr && first->bg == fill)
    use_colours(out, *first);
  else
    use_background(out, fill);
}

void FrameWriter::apply_scroll(std::string& out, const ScrollRecord& s, bool every_row) {
  const FrameLayout::Geometry& geo = layout_.geometry();
  // Only the PC rows the terminal shows move; rows below them are not on the terminal.
  const int last = std::min(s.bottom, geo.shown_rows - 1);
  if (s.top < 0 || s.top >= last) return;
  // The rows the terminal shows were drawn from the adapter rows one further on: the record of
  // those cells moves the same way, so rows that moved need no drawing.
  if (!every_row) {
    const int pc_columns = layout_.pc_columns();
    auto cells_row = [&](int r) { return last_cells_.begin() + static_cast<std::ptrdiff_t>(r) * pc_columns; };
    if (s.up)
      std::copy(cells_row(s.top + 1), cells_row(last + 1), cells_row(s.top));
    else
      std::copy_backward(cells_row(s.top), cells_row(last), cells_row(last + 1));
  }
  const int top = s.top + geo.row_offset;
  const int bottom = last + geo.row_offset;
  const int fill_row = s.up ? bottom : top;
  // Rows still to be drawn move with the rows.
  for (std::vector<char>* marks : {&row_dirty_, &pen_first_}) {
    const auto first = marks->begin() + top;
    const auto end = marks->begin() + bottom + 1;
    std::rotate(first, s.up ? first + 1 : end - 1, end);
  }
  row_dirty_[static_cast<std::size_t>(fill_row)] = 1;
  pen_first_[static_cast<std::size_t>(fill_row)] = 0;
  fill_for_scroll(out, fill_row);

  // The scroll needs the cursor on a row, in any column: in the column where the new row's
  // drawing will start, so that no move follows.
  const TermCell blank_fill{kBlankGlyph, 0, erased_background(), false};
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
  slot_line_[slot_of(fill_row)] = LineWidth::single;
  std::fill_n(&shown_at(fill_row, 0), columns_, blank_fill);
}

bool FrameWriter::pen_fits(const TermCell& cell) const {
  if (!pen_.bg_known || pen_.bg != cell.bg) return false;
  if (cell.glyph == kBlankGlyph) return true;
  return pen_.fg_known && pen_.fg == cell.fg && pen_.blink == cell.blink;
}

void FrameWriter::use_background(std::string& out, ColourCode bg) {
  if (layout_.traits().one_colour) {
    // Bold kept, blinking off: the console's erase would blink with the pen.
    const bool bold = pen_.fg_known && pen_.fg == kOneColourBold;
    use_one_colour(out, TermCell{U'x', bold ? kOneColourBold : kOneColourFlag, bg, false});
    return;
  }
  if (pen_.bg_known && pen_.bg == bg) return;
  out += esc::kSgrStart;
  append_sgr_colour(out, true, bg);
  out += esc::kSgrEnd;
  pen_.bg = bg;
  pen_.bg_known = true;
}

void FrameWriter::use_one_colour(std::string& out, const TermCell& cell) {
  std::optional<OneColourPen> from;
  if (pen_.fg_known && pen_.bg_known)
    from = OneColourPen{pen_.fg == kOneColourBold, pen_.blink, pen_.bg == kOneColourReversed};
  OneColourPen to{cell.fg == kOneColourBold, cell.blink, cell.bg == kOneColourReversed};
  // Bold and blinking do not show on a blank: the pen keeps what it has.
  if (cell.glyph == kBlankGlyph) {
    to.bold = from && from->bold;
    to.blink = from && from->blink;
  }
  const std::string params = one_colour_sgr(from, to);
  if (!params.empty()) {
    out += esc::kSgrStart;
    out += params;
    out += esc::kSgrEnd;
  }
  pen_ = Pen{to.bold ? kOneColourBold : kOneColourFlag, to.reversed ? kOneColourReversed : kOneColourFlag, to.blink,
             true, true};
}

void FrameWriter::use_colours(std::string& out, const TermCell& cell) {
  if (pen_fits(cell)) return;
  if (layout_.traits().one_colour) {
    use_one_colour(out, cell);
    return;
  }
  std::string params;
  const bool blank = cell.glyph == kBlankGlyph;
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

// Whether the cells from..to of a row, written again as the pen draws them, take at most
// max_bytes: then they cost less than a cursor move over them.
bool FrameWriter::rewrite_fits(int row, int from, int to, int max_bytes) {
  int bytes = 0;
  for (int c = from; c < to; ++c) {
    const TermCell& cell = wanted_at(row, c);
    if (!pen_fits(cell)) return false;
    bytes += utf8_length(cell.glyph);
  }
  return bytes <= max_bytes;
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
    if (gap <= 4 && rewrite_fits(row, cursor_column_, column, gap == 1 ? 3 : 4)) {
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
  if (next_row && column <= 4 && rewrite_fits(row, 0, column, 4)) {
    // The start of the next row: a line end, and the first few cells written again where the pen
    // draws them, costs less than a cursor position.
    out += esc::kNextRow;
    cursor_row_ = row;
    cursor_column_ = 0;
    for (int c = 0; c < column; ++c) put_glyph(out, wanted_at(row, c));
    return;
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
  const LineWidth want = layout_.line_width(r);
  LineWidth& have = slot_line_[slot_of(r)];
  if (have == want) return;
  if (!(cursor_known_ && cursor_row_ == r)) esc::append_cursor_to(out, r, 0);
  out += want == LineWidth::wide ? esc::kDoubleWidthLine : esc::kSingleWidthLine;
  cursor_row_ = r;
  cursor_known_ = false;
  // A line whose width changes may show anything: an erase of a double-width line, for one, leaves
  // the right half of the single-width line as it was.
  const int width = row_width(r);
  std::fill_n(&shown_at(r, 0), columns_, TermCell{kUnknown, 0, 0, false});
  std::fill(&shown_at(r, 0) + width, &shown_at(r, 0) + columns_, TermCell{kDeadGlyph, 0, 0, false});
  have = want;
}

void FrameWriter::draw_changes(std::string& out) {
  for (int r = 0; r < rows_; ++r) {
    if (!row_dirty_[static_cast<std::size_t>(r)]) continue;
    set_line(out, r);
    // A row that scrolled in, filled in the pen's background, gets the cells the pen draws first:
    // each colour is then set once.
    if (pen_first_[static_cast<std::size_t>(r)]) {
      // The others then from the cursor to the row's end, and last the start of the row.
      draw_row(out, r, true, 0, row_width(r));
      const int split = cursor_known_ && cursor_row_ == r ? std::min(cursor_column_, row_width(r)) : 0;
      draw_row(out, r, false, split, row_width(r));
      draw_row(out, r, false, 0, split);
    } else {
      draw_row(out, r, false, 0, row_width(r));
    }
  }
}

void FrameWriter::draw_row(std::string& out, int r, bool pen_only, int from, int width) {
  const TermCell* wanted = &wanted_at(r, 0);
  const TermCell* shown = &shown_at(r, 0);
  const bool to_row_end_possible = width == row_width(r);
  int c = from;
  while (c < width) {
    const TermCell& want = wanted[c];
    if (shown[c] == want || (pen_only && !pen_fits(want))) {
      ++c;
      continue;
    }
    if (want.glyph == kBlankGlyph) {
      // A run of blanks in one background is erased rather than written.
      int end = c;
      int changed = 0;
      while (end < width && wanted[end] == want) {
        if (!(shown[end] == want)) ++changed;
        ++end;
      }
      const bool to_line_end = end == width && to_row_end_possible;
      if (erasable(want.bg) && ((to_line_end && changed > 3) || changed > 6)) {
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
  const auto position = layout_.cursor_position(video);
  if (!position) {
    if (cursor_shown_) out += esc::kHideCursor;
    cursor_shown_ = false;
    return;
  }
  const auto [row, column] = *position;
  if (!(cursor_known_ && cursor_row_ == row && cursor_column_ == column)) {
    esc::append_cursor_to(out, row, column);
    cursor_row_ = row;
    cursor_column_ = column;
    cursor_known_ = true;
  }
  const std::uint16_t shape = video.cursor_shape();
  if (layout_.traits().cursor_shapes && !(shape_known_ && shape_sent_ == shape)) {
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
  return std::string(esc::kFrameReset);
}

}  // namespace vz::term
