// The frame writer's pen and cursor: the fewest bytes that give the terminal a cell's colours and
// put its cursor where the next cell goes.
#include <string>

#include "pc/utf8.hpp"
#include "platform/terminal/escapes.hpp"
#include "platform/terminal/frame_writer.hpp"

namespace vz::term {

namespace {

void append_glyph(std::string& out, char32_t g) {
  // Most glyphs of a page are printable ASCII: one byte.
  if (g >= 0x20 && g < 0x7F) {
    out += static_cast<char>(g);
    return;
  }
  // The glyph table holds no control characters; this keeps it so whatever a table says.
  if (g < 0x20 || (g >= 0x7F && g < 0xA0)) g = kBlankGlyph;
  utf8::append(out, g);
}

int utf8_length(char32_t g) {
  return g < 0x80 ? 1 : g < 0x800 ? 2 : g < 0x10000 ? 3 : 4;
}

}  // namespace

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
  // The colours in an SGR of their own and blinking in the next: mlterm (3.9) reads a 24-bit or
  // 256-colour parameter only where nothing but colours comes before it in the SGR ("5;38;2;..."
  // shows neither colour), and ignores a parameter after them ("38;2;...;5" does not blink).
  const bool blank = cell.glyph == kBlankGlyph;
  const bool fg = !blank && (!pen_.fg_known || pen_.fg != cell.fg);
  const bool bg = !pen_.bg_known || pen_.bg != cell.bg;
  if (fg || bg) {
    out += esc::kSgrStart;
    if (fg) append_sgr_colour(out, false, cell.fg);
    if (fg && bg) out += ';';
    if (bg) append_sgr_colour(out, true, cell.bg);
    out += esc::kSgrEnd;
  }
  if (fg) {
    pen_.fg = cell.fg;
    pen_.fg_known = true;
  }
  if (bg) {
    pen_.bg = cell.bg;
    pen_.bg_known = true;
  }
  if (!blank && pen_.blink != cell.blink) {
    out += esc::kSgrStart;
    out += cell.blink ? esc::kSgrBlink : esc::kSgrNoBlink;
    out += esc::kSgrEnd;
    pen_.blink = cell.blink;
  }
}

void FrameWriter::put_glyph(std::string& out, const TermCell& cell) {
  append_glyph(out, cell.glyph);
  row_shown_[static_cast<std::size_t>(cursor_column_)] = cell;
  // A glyph in the right margin's column leaves the cursor there, to wrap with the next glyph.
  if (margins_set() && cursor_column_ == margin_right_) cursor_known_ = false;
  ++cursor_column_;
}

// Whether the cells from..to of a row, written again as the pen draws them, take at most
// max_bytes: then they cost less than a cursor move over them.
bool FrameWriter::rewrite_fits(int row, int from, int to, int max_bytes) {
  int bytes = 0;
  for (int c = from; c < to; ++c) {
    const TermCell cell = wanted_at(row, c);
    if (!pen_fits(cell)) return false;
    bytes += utf8_length(cell.glyph);
  }
  return bytes <= max_bytes;
}

void FrameWriter::move_to(std::string& out, int row, int column) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;
  // From the left margin on, terminals differ on where a carriage return goes (xterm: to the left
  // margin; libvterm: to the first column), so it is used only where there is none.
  const bool return_known = !margins_set() || (cursor_known_ && cursor_column_ < margin_left_);
  if (cursor_known_ && cursor_row_ == row && column == 0 && return_known) {
    out += esc::kCarriageReturn;
    cursor_column_ = 0;
    return;
  }
  if (cursor_known_ && cursor_row_ == row && cursor_column_ < column && !crosses_margin(column)) {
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
  const bool next_row = cursor_known_ && row == cursor_row_ + 1 && cursor_row_ != region_bottom_ && return_known;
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
    // Back along the row: a carriage return and a move to the right, or a move to the left, may be
    // shorter (not from after the row's last cell, where terminals differ on where the cursor is;
    // not over a margin, where the moves stop).
    if (!margins_set()) {
      back += esc::kCarriageReturn;
      esc::append_cursor_forward(back, column);
    }
    std::string left;
    if (column < cursor_column_ && cursor_column_ < row_width(row) && !crosses_margin(column))
      esc::append_cursor_back(left, cursor_column_ - column);
    if (!left.empty() && (back.empty() || left.size() < back.size())) back = left;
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

}  // namespace vz::term
