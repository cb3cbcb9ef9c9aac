#include "platform/terminal/frame_writer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/terminal/escapes.hpp"

namespace vz::term {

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
  wanted_row_ = -1;
  // The slots' codes change with the look; a full redraw forgets every code.
  if (full || look_changed) slots_mapped_ = false;
  row_shown_.resize(static_cast<std::size_t>(columns_));
  row_wanted_.resize(static_cast<std::size_t>(columns_));
  // A change of colours, border, blinking or geometry touches every row.
  const bool every_row = full || look_changed || last_cells_.size() != layout_.cells().size();
  row_dirty_.assign(static_cast<std::size_t>(rows_), every_row ? 1 : 0);
  pen_first_.assign(static_cast<std::size_t>(rows_), 0);

  std::string out;
  // Room for a page of text at once: a page step writes about 2 KB.
  out.reserve(kTearBytes);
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
  wanted_row_ = -1;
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
    layout_.row_cells(r, row_wanted_.data());
    wanted_row_ = r;
    // Counted by runs: neighbours mostly share their background.
    for (int c = 0; c < width;) {
      const ColourCode bg = row_wanted_[static_cast<std::size_t>(c)].bg;
      int end = c + 1;
      while (end < width && row_wanted_[static_cast<std::size_t>(end)].bg == bg) ++end;
      const int run = end - c;
      c = end;
      if (!erasable(bg)) continue;
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == bg; });
      if (it == counts.end())
        counts.emplace_back(bg, run);
      else
        it->second += run;
    }
  }
  // Without any (no background colour erase) the erase shows the terminal's default background.
  const ColourCode bg = counts.empty()
                            ? (layout_.traits().one_colour ? kOneColourFlag : kDefaultBackground)
                            : std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                              })->first;

  out += esc::kHideCursor;
  cursor_shown_ = false;
  leave_margins(out);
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
  if (bg != kDefaultBackground) use_background(out, bg);
  out += esc::kEraseScreen;
  cursor_went_home();
  slots_.clear();
  slots_.resize(static_cast<std::size_t>(rows_));
  mid_.assign(static_cast<std::size_t>(rows_) * kMidColumns, ShownCell{});
  codes_.clear();
  shown_row_.resize(static_cast<std::size_t>(rows_));
  for (int r = 0; r < rows_; ++r) {
    shown_row_[static_cast<std::size_t>(r)] = r;
    show_uniform(r, TermCell{kBlankGlyph, 0, bg, false});
  }
  slot_line_.assign(static_cast<std::size_t>(rows_), LineWidth::single);
  valid_ = true;
  drawn_ = true;
}

void FrameWriter::set_scroll_region(std::string& out, int top, int bottom) {
  esc::append_scroll_region(out, top, bottom);
  region_top_ = top;
  region_bottom_ = bottom;
  // DECSTBM puts the cursor home.
  cursor_went_home();
}

// The row that appears is filled in the background its wanted content ends with (the border,
// where there is one), so the row's trailing blanks need no drawing (the terminal erases in the
// current background). A row of two colours (text between borders) filled in the background the
// pen has already needs one colour change less: its cells in that colour are drawn first.
void FrameWriter::fill_for_scroll(std::string& out, int fill_row, int from, int to) {
  if (layout_.traits().one_colour) {
    // A scroll shows plain cells whatever the pen; the console's would blink with it.
    use_background(out, kOneColourFlag);
    return;
  }
  // The row appears in the terminal's default background whatever the pen: every cell is drawn.
  if (!layout_.traits().background_erase) return;
  const ColourCode fill = wanted_at(fill_row, to - 1).bg;
  bool pen_colour_wanted = false;
  for (int c = from; c < to && !pen_colour_wanted; ++c)
    pen_colour_wanted = pen_.bg_known && wanted_at(fill_row, c).bg == pen_.bg;
  if (pen_colour_wanted && pen_.bg != fill) {
    pen_first_[static_cast<std::size_t>(fill_row)] = 1;
    return;
  }
  std::optional<TermCell> first;
  for (int c = from; c < to && !first; ++c)
    if (const TermCell cell = wanted_at(fill_row, c); cell.glyph != kBlankGlyph) first = cell;
  if (first && first->bg == fill)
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
  // The new row's cells are looked at for the fill and drawn next: laid out once, at hand for both.
  if (wanted_row_ != fill_row) {
    layout_.row_cells(fill_row, row_wanted_.data());
    wanted_row_ = fill_row;
  }
  if (scroll_in_margins(out, s, top, bottom, fill_row)) return;
  leave_margins(out);
  fill_for_scroll(out, fill_row, 0, row_width(fill_row));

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
  // A line that scrolls in is single-width and blank in the background an erase gives.
  slot_line_[slot_of(fill_row)] = LineWidth::single;
  show_uniform(fill_row, blank_fill);
}

bool FrameWriter::scroll_in_margins(std::string& out, const ScrollRecord& s, int top, int bottom, int fill_row) {
  const FrameLayout::Geometry& geo = layout_.geometry();
  // The PC screen's 80 terminal columns, with a border beside them that the margins keep still.
  const int left = geo.column_offset;
  const int right = left + 79;
  if (!margins_allowed_ || geo.dwl || geo.notice || left == 0 || right >= columns_) return false;
  for (int r = top; r <= bottom; ++r)
    if (slot_line_[slot_of(r)] != LineWidth::single) return false;
  if (!(margins_set() && margin_left_ == left && margin_right_ == right)) {
    if (!margins_set()) out += esc::kLeftRightMarginsOn;
    esc::append_left_right_margins(out, left, right);
    margin_left_ = left;
    margin_right_ = right;
    // DECSLRM puts the cursor home.
    cursor_went_home();
  }
  if (!(region_top_ == top && region_bottom_ == bottom)) set_scroll_region(out, top, bottom);
  fill_for_scroll(out, fill_row, left, right + 1);

  // The index needs the cursor on the row between the margins: in the column where the new row's
  // drawing will start. Along the row a move that ends between the margins goes there whether or
  // not the terminal stops it at a margin (a carriage return does not: xterm goes to the left
  // margin, libvterm to the first column).
  const TermCell blank_fill{kBlankGlyph, 0, erased_background(), false};
  int first_drawn = left;
  while (first_drawn < right && wanted_at(fill_row, first_drawn) == blank_fill) ++first_drawn;
  const bool on_row = cursor_known_ && cursor_row_ == fill_row;
  if (!(on_row && cursor_column_ == first_drawn)) {
    std::string position;
    esc::append_cursor_to(position, fill_row, first_drawn);
    std::string along;
    if (on_row && cursor_column_ > first_drawn) esc::append_cursor_back(along, cursor_column_ - first_drawn);
    if (on_row && cursor_column_ < first_drawn) esc::append_cursor_forward(along, first_drawn - cursor_column_);
    out += !along.empty() && along.size() < position.size() ? along : position;
    cursor_row_ = fill_row;
    cursor_column_ = first_drawn;
    cursor_known_ = true;
  }
  out += s.up ? esc::kIndex : esc::kReverseIndex;

  // The rows' cells between the margins move; those beside them stay where they are.
  if (s.up)
    for (int r = top; r < bottom; ++r) move_between(r, r + 1, left, right);
  else
    for (int r = bottom; r > top; --r) move_between(r, r - 1, left, right);
  fill_between(fill_row, left, right, blank_fill);
  return true;
}

void FrameWriter::leave_margins(std::string& out) {
  if (!margins_set()) return;
  out += esc::kLeftRightMarginsOff;
  margin_left_ = -1;
  margin_right_ = -1;
}

void FrameWriter::set_line(std::string& out, int r) {
  const LineWidth want = layout_.line_width(r);
  LineWidth& have = slot_line_[slot_of(r)];
  if (have == want) return;
  // A line's width is changed with no left and right margins set: libvterm leaves the line as it
  // was while they are.
  leave_margins(out);
  if (!(cursor_known_ && cursor_row_ == r)) esc::append_cursor_to(out, r, 0);
  out += want == LineWidth::wide ? esc::kDoubleWidthLine : esc::kSingleWidthLine;
  cursor_row_ = r;
  cursor_known_ = false;
  // A line whose width changes may show anything: an erase of a double-width line, for one, leaves
  // the right half of the single-width line as it was.
  ShownRow& shown = slots_[slot_of(r)];
  shown.whole.reset();
  shown.left = TermCell{kUnknown, 0, 0, false};
  shown.start = row_width(r);
  shown.span = 0;
  shown.end = shown.start;
  have = want;
}

void FrameWriter::draw_changes(std::string& out) {
  for (int r = 0; r < rows_; ++r) {
    if (!row_dirty_[static_cast<std::size_t>(r)]) continue;
    set_line(out, r);
    expand(r, row_shown_.data());
    if (wanted_row_ != r) {
      layout_.row_cells(r, row_wanted_.data());
      wanted_row_ = r;
    }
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
    pack(r, row_shown_.data(), true);
  }
}

void FrameWriter::draw_row(std::string& out, int r, bool pen_only, int from, int width) {
  const TermCell* wanted = row_wanted_.data();
  TermCell* shown = row_shown_.data();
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
        std::fill(shown + c, shown + end, want);
      } else {
        for (int k = c; k < end; ++k) {
          if (shown[k] == want) continue;
          draw_cell(out, r, k, want);
        }
      }
      c = end;
      continue;
    }
    draw_cell(out, r, c, want);
    ++c;
  }
}

void FrameWriter::show_uniform(int r, const TermCell& cell) {
  ShownRow& shown = slots_[slot_of(r)];
  shown.whole.reset();
  shown.left = cell;
  shown.start = columns_;
  shown.span = 0;
  shown.end = columns_;
}

void FrameWriter::expand(int r, TermCell* out) const {
  const ShownRow& shown = slots_[slot_of(r)];
  if (shown.whole) {
    std::copy_n(shown.whole.get(), columns_, out);
    return;
  }
  std::fill_n(out, shown.start, shown.left);
  const ShownCell* mid = mid_.data() + slot_of(r) * kMidColumns;
  const ColourCode* codes = codes_.data();
  TermCell* to = out + shown.start;
  const int span = shown.span;
  for (int c = 0; c < span; ++c) {
    // Built whole and copied whole: the row's cells are read back as wholes at once.
    const TermCell cell = from_shown(mid[c], codes);
    std::memcpy(static_cast<void*>(to + c), &cell, sizeof cell);
  }
  std::fill(out + shown.start + shown.span, out + shown.end, shown.right);
  std::fill(out + shown.end, out + columns_, TermCell{kDeadGlyph, 0, 0, false});
}

void FrameWriter::pack(int r, const TermCell* cells, bool drawn) {
  ShownRow& shown = slots_[slot_of(r)];
  // A PC row as the layout places the screen in it; any other row as one cell.
  const bool screen_row = layout_.pc_row_of(r) >= 0 && !(layout_.geometry().notice && r == rows_ - 1);
  const int end = slot_line_[slot_of(r)] == LineWidth::wide ? columns_ / 2 : columns_;
  const int start = screen_row ? layout_.inside_start() : end;
  const int span = screen_row ? layout_.inside_span() : 0;
  bool fits = start + span <= end && span <= static_cast<int>(kMidColumns);
  for (int c = 1; fits && c < start; ++c) fits = cells[c] == cells[0];
  for (int c = start + span + 1; fits && c < end; ++c) fits = cells[c] == cells[start + span];
  for (int c = end; fits && c < columns_; ++c) fits = cells[c] == TermCell{kDeadGlyph, 0, 0, false};
  for (int c = start; fits && c < start + span; ++c)
    fits = cells[c].glyph < kUnknownShown || cells[c].glyph == kUnknown;
  if (!fits) {
    if (!shown.whole) shown.whole = std::make_unique<TermCell[]>(static_cast<std::size_t>(columns_));
    std::copy_n(cells, columns_, shown.whole.get());
    return;
  }
  shown.whole.reset();
  shown.left = start > 0 ? cells[0] : TermCell{};
  shown.right = start + span < end ? cells[start + span] : TermCell{};
  shown.start = start;
  shown.span = span;
  shown.end = end;
  if (span == 0) return;
  ShownCell* mid = mid_.data() + slot_of(r) * kMidColumns;
  if (drawn && map_slots()) {
    const FrameLayout::PackedCell* from = layout_.packed_row(layout_.pc_row_of(r));
    const std::uint8_t* index = slot_index_.data();
    for (int c = 0; c < span; ++c) {
      const FrameLayout::PackedCell k = from[c];
      const auto fg = static_cast<std::uint8_t>(index[k.fg] | (k.blink != 0 ? kBlinkBit : 0));
      mid[c] = ShownCell{static_cast<char16_t>(layout_.glyph_of(k.glyph)), fg, index[k.bg]};
    }
    return;
  }
  // Neighbours mostly share their colours: those of the cell before need no looking up.
  const TermCell* from = cells + start;
  ShownCell colours = to_shown(from[0]);
  ColourCode fg_code = from[0].fg;
  ColourCode bg_code = from[0].bg;
  for (int c = 0; c < span; ++c) {
    const TermCell cell = from[c];
    if (cell.fg != fg_code || cell.bg != bg_code) {
      colours = to_shown(cell);
      fg_code = cell.fg;
      bg_code = cell.bg;
    }
    const std::uint8_t fg = colours.fg & ~kBlinkBit;
    mid[c] =
        ShownCell{shown_glyph(cell.glyph), static_cast<std::uint8_t>(cell.blink ? fg | kBlinkBit : fg), colours.bg};
  }
}

void FrameWriter::move_between(int to, int from, int left, int right) {
  const ShownRow& source = slots_[slot_of(from)];
  ShownRow& target = slots_[slot_of(to)];
  const int span = right - left + 1;
  if (!source.whole && !target.whole && source.start == left && source.span == span && target.start == left &&
      target.span == span) {
    std::copy_n(mid_.data() + slot_of(from) * kMidColumns, span, mid_.data() + slot_of(to) * kMidColumns);
    return;
  }
  std::vector<TermCell> source_cells(static_cast<std::size_t>(columns_));
  expand(from, source_cells.data());
  expand(to, row_shown_.data());
  std::copy(source_cells.begin() + left, source_cells.begin() + right + 1, row_shown_.begin() + left);
  pack(to, row_shown_.data());
}

void FrameWriter::fill_between(int r, int left, int right, const TermCell& cell) {
  const ShownRow& shown = slots_[slot_of(r)];
  if (!shown.whole && shown.start == left && shown.span == right - left + 1) {
    std::fill_n(mid_.data() + slot_of(r) * kMidColumns, shown.span, to_shown(cell));
    return;
  }
  expand(r, row_shown_.data());
  std::fill(row_shown_.begin() + left, row_shown_.begin() + right + 1, cell);
  pack(r, row_shown_.data());
}

FrameWriter::ShownCell FrameWriter::to_shown(const TermCell& cell) {
  const char16_t glyph = shown_glyph(cell.glyph);
  const unsigned drops = drops_;
  std::uint8_t fg = code_index(cell.fg);
  const std::uint8_t bg = code_index(cell.bg);
  // Codes dropped to make room for the background's move the foreground's.
  if (drops_ != drops) fg = code_index(cell.fg);
  return ShownCell{glyph, static_cast<std::uint8_t>(cell.blink ? fg | kBlinkBit : fg), bg};
}

// Looks up the index of every colour slot of the layout, and says whether all are valid still.
bool FrameWriter::map_slots() {
  if (slots_mapped_ && slot_drops_ == drops_) return true;
  // Room for every slot's code, so that looking them up drops no code looked up before.
  if (codes_.size() + FrameLayout::kSlots > kMaxCodes) drop_unused_codes();
  const unsigned drops = drops_;
  for (int slot = 0; slot < FrameLayout::kSlots; ++slot)
    slot_index_[static_cast<std::size_t>(slot)] = code_index(layout_.slot_code(slot));
  slots_mapped_ = drops_ == drops;
  slot_drops_ = drops_;
  return slots_mapped_;
}

std::uint8_t FrameWriter::code_index(ColourCode code) {
  // The index a code had when last looked for, by a hash of the code, saves the search.
  std::uint8_t& hint = code_hints_[(code ^ (code >> 7) ^ (code >> 15) ^ (code >> 23)) & (kCodeHints - 1)];
  if (hint < codes_.size() && codes_[hint] == code) return hint;
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    if (codes_[i] == code) {
      hint = static_cast<std::uint8_t>(i);
      return hint;
    }
  }
  if (codes_.size() == kMaxCodes) drop_unused_codes();
  codes_.push_back(code);
  hint = static_cast<std::uint8_t>(codes_.size() - 1);
  return hint;
}

void FrameWriter::drop_unused_codes() {
  // Every slot's cells count, also those of a row being packed that still hold its old codes.
  ++drops_;
  std::array<bool, kMaxCodes> used{};
  auto each_cell = [this](auto&& f) {
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
      if (slots_[slot].whole) continue;
      ShownCell* mid = mid_.data() + slot * kMidColumns;
      for (int c = 0; c < slots_[slot].span; ++c) f(mid[c]);
    }
  };
  each_cell([&](const ShownCell& cell) {
    used[cell.fg & ~kBlinkBit] = true;
    used[cell.bg] = true;
  });
  std::array<std::uint8_t, kMaxCodes> moved{};
  std::size_t kept = 0;
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    if (!used[i]) continue;
    moved[i] = static_cast<std::uint8_t>(kept);
    codes_[kept++] = codes_[i];
  }
  codes_.resize(kept);
  each_cell([&](ShownCell& cell) {
    cell.fg = static_cast<std::uint8_t>(moved[cell.fg & ~kBlinkBit] | (cell.fg & kBlinkBit));
    cell.bg = moved[cell.bg];
  });
}

std::string FrameWriter::reset() const {
  if (!drawn_) return {};
  return std::string(esc::kFrameReset);
}

}  // namespace vz::term
