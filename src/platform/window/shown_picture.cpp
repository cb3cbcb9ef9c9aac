/*
 * Keeps a pixel picture in step with a text adapter by remembering the key and look each cell was
 * last drawn with. An update replays the adapter's scrolls on both the pixels and the remembered
 * cells, passes over every cell to draw those whose look differs, then turns the touched columns
 * into rectangles. On the way it notes whether blinking text or a cursor is on screen; the
 * questions about staleness and the next blink rest on those notes, so their answers belong to the
 * last update.
 */
#include "platform/window/shown_picture.hpp"

#include <algorithm>
#include <cstring>

namespace vz::window {

// The remembered cells are sized for the largest screen at once, so a change of columns or rows
// needs no resizing.
ShownPicture::ShownPicture()
    : picture_{render::kWidth, render::kHeight,
               std::vector<render::Pixel>(static_cast<std::size_t>(render::kWidth * render::kHeight))},
      shown_(TextAdapter::kMaxCells),
      shown_cells_(TextAdapter::kMaxCells, kUnknown) {}

namespace {

std::uint32_t cell_key(Cell c) {
  // The attribute sits above the character: 0x41 with attribute 0x07 gives 0x0741.
  return c.ch | (std::uint32_t{c.attr} << 8);
}

}  // namespace

ShownPicture::Context ShownPicture::context(const TextAdapter& video, render::Phase phase) const {
  Context c;
  for (int i = 0; i < 16; ++i) c.colours[static_cast<std::size_t>(i)] = video.colour_rgb(i);
  c.blinking = video.blinking();
  c.text_on = phase.text_on;
  c.cursor = render::cursor_cell(video);
  return c;
}

render::Phase ShownPicture::visible_phase(std::uint64_t now_us) const {
  render::Phase p = render::phase_at(now_us);
  // Forcing the half that does not show to a fixed value makes two phases that differ only there
  // compare equal.
  if (!blinking_cells_) p.text_on = true;
  if (!cursor_shown_) p.cursor_on = true;
  return p;
}

std::uint64_t ShownPicture::next_visible_change_us(std::uint64_t now_us) const {
  if (!blinking_cells_ && !cursor_shown_) return 0;
  const render::Phase now = visible_phase(now_us);
  std::uint64_t t = now_us;
  // Passes over phase changes that do not show, such as the cursor's when only text blinks. After
  // eight steps it settles for the last time reached, which at worst wakes the caller early.
  for (int i = 0; i < 8; ++i) {
    t = render::next_phase_change_us(t);
    if (visible_phase(t) != now) return t;
  }
  return t;
}

bool ShownPicture::stale(const TextAdapter& video, std::uint64_t now_us) const {
  return !drawn_ || video.generation() != generation_ || visible_phase(now_us) != phase_;
}

void ShownPicture::scroll(const ScrollRecord& s, std::vector<Span>& changed) {
  const int columns = columns_;
  const int h = font_.height;
  const int dot = render::dot_width(columns);
  const auto x0 = static_cast<std::size_t>(render::kBorderX + s.left * 9 * dot);
  const auto width = static_cast<std::size_t>((s.right - s.left + 1) * 9 * dot);
  auto line = [&](int y) { return &picture_.pixels[static_cast<std::size_t>(y * render::kWidth) + x0]; };
  auto look = [&](int r, int c) -> render::CellLook& { return shown_[static_cast<std::size_t>(r * columns + c)]; };
  const int step = s.up ? 1 : -1;
  // Rows are copied starting at the edge they move towards, so each is read before it is
  // overwritten. Scrolling rows 2 to 5 up fills 2, 3 and 4 from 3, 4 and 5 and leaves row 5
  // uncovered; with top equal to bottom nothing is copied and that row is just uncovered.
  const int first = s.up ? s.top : s.bottom;
  const int last = s.up ? s.bottom : s.top;
  for (int r = first; r != last; r += step) {
    for (int c = s.left; c <= s.right; ++c) {
      look(r, c) = look(r + step, c);
      shown_cells_[static_cast<std::size_t>(r * columns + c)] =
          shown_cells_[static_cast<std::size_t>((r + step) * columns + c)];
    }
    for (int k = 0; k < h; ++k)
      std::memmove(line(render::kBorderY + r * h + k), line(render::kBorderY + (r + step) * h + k),
                   width * sizeof(render::Pixel));
  }
  // The uncovered row matches no look (every real one is opaque), so its cells are drawn.
  render::CellLook stale;
  stale.glyph.a = 0;
  for (int c = s.left; c <= s.right; ++c) {
    look(last, c) = stale;
    shown_cells_[static_cast<std::size_t>(last * columns + c)] = kUnknown;
  }
  // Every row of the rectangle is marked, because its pixels moved even where the update then
  // draws nothing.
  for (int r = s.top; r <= s.bottom; ++r) changed[static_cast<std::size_t>(r)].add(s.left, s.right);
}

Change ShownPicture::update(TextAdapter& video, std::uint64_t now_us) {
  const std::vector<ScrollRecord> scrolls = video.take_scrolls();
  const render::Phase phase = render::phase_at(now_us);
  const Font& font = video.font();
  const render::Pixel border = render::to_pixel(video.palette(video.border_entry()));
  const bool whole = !drawn_ || font.height != font_.height || font.glyphs != font_.glyphs ||
                     video.columns() != columns_ || video.rows() != rows_ || !(border == border_);
  if (whole) {
    render::draw_frame(video, picture_);
    font_ = font;
    columns_ = video.columns();
    rows_ = video.rows();
    border_ = border;
  }
  std::vector<Span> changed(static_cast<std::size_t>(video.rows()));
  // A one-row scroll moves what is shown along with the cells, so only the row it uncovers (and
  // whatever else changed) is drawn again.
  if (!whole)
    for (const ScrollRecord& s : scrolls) scroll(s, changed);
  blinking_cells_ = false;
  const int columns = video.columns();
  const Context now = context(video, phase);
  // Only the cells that changed, and the cursor's old and new cell, are looked at closely while
  // the colours, blinking and phase stay (a key that changes nothing then costs a compare a cell);
  // when only blinking text turned over, the blinking cells too.
  Context blink_turned = context_;
  // The old context with just text_on replaced equals the new one exactly when nothing but the
  // blink phase differs.
  blink_turned.text_on = now.text_on;
  // Both flags are false on a whole update, so no cell is skipped and all remembered keys and
  // looks are filled anew.
  const bool same_context = !whole && now == context_;
  const bool only_blink = !whole && !same_context && now == blink_turned;
  // Must be read before context_ is overwritten: the cell the cursor left has to be looked at
  // again.
  const int old_cursor = context_.cursor;
  context_ = now;
  for (int i = 0; i < video.cell_count(); ++i) {
    const Cell cell = video.cell(i);
    // Noted before the shortcut below, since skipped cells blink too and the flag was cleared for
    // this pass.
    if (now.blinking && (cell.attr & 0x80) != 0) blinking_cells_ = true;
    std::uint32_t& shown_cell = shown_cells_[static_cast<std::size_t>(i)];
    // The cursor's cells are excluded because its shape and its own blink phase are in neither the
    // context nor the key.
    if ((same_context || (only_blink && (cell.attr & 0x80) == 0)) && shown_cell == cell_key(cell) && i != now.cursor &&
        i != old_cursor)
      continue;
    shown_cell = cell_key(cell);
    const render::CellLook look = render::cell_look(video, phase, i);
    auto& shown = shown_[static_cast<std::size_t>(i)];
    if (!whole && look == shown) continue;
    shown = look;
    const int row = i / columns;
    render::draw_cell(font, columns, row, i % columns, look, picture_);
    changed[static_cast<std::size_t>(row)].add(i % columns, i % columns);
  }
  const render::CursorLines cursor = render::cursor_lines(video.cursor_shape(), font.height);
  cursor_shown_ = now.cursor >= 0 && cursor.first <= cursor.last;
  generation_ = video.generation();
  // Has to follow the cell pass and cursor_shown_, as visible_phase reads both flags.
  phase_ = visible_phase(now_us);
  drawn_ = true;
  Change change;
  change.whole = whole;
  if (whole) return change;
  const int dots = 9 * render::dot_width(columns);
  for (int r = 0; r < video.rows(); ++r) {
    const Span span = changed[static_cast<std::size_t>(r)];
    if (span.left < 0) continue;
    // Right and bottom are exclusive, and the border is not added in. With 9 dots a cell and a
    // font 16 high, columns 2 to 4 of row 3 give 18 to 45 across and 48 to 64 down.
    const Rect row{span.left * dots, r * font.height, (span.right + 1) * dots, (r + 1) * font.height};
    Rect* last = change.parts.empty() ? nullptr : &change.parts.back();
    if (last != nullptr && last->bottom == row.top && last->left == row.left && last->right == row.right)
      last->bottom = row.bottom;
    else
      change.parts.push_back(row);
  }
  return change;
}

}  // namespace vz::window
