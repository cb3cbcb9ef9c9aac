/*
 * Works out what the page has to show anew: the rectangle where two pictures differ, the blink
 * phase as far as it can be seen, when that next changes, and the characters as UTF-8 rows. Phase
 * and time rest on the same tests for blinking cells and a showing cursor, so they agree.
 */
#include "platform/browser/page_screen.hpp"

#include <algorithm>

#include "pc/cp437.hpp"

namespace vz::browser {

render::Rect changed_part(const render::Picture& before, const render::Picture& after) {
  if (before.width != after.width || before.height != after.height) return {0, 0, after.width, after.height};
  // Starts inside out, so the first differing row sets the edges. Differences at columns 3 and 7
  // of row 5 alone give left 3, top 5, right 8, bottom 6.
  render::Rect d{after.width, after.height, 0, 0};
  for (int y = 0; y < after.height; ++y) {
    const auto row = static_cast<std::size_t>(y * after.width);
    const render::Pixel* a = &before.pixels[row];
    const render::Pixel* b = &after.pixels[row];
    int first = 0;
    while (first < after.width && a[first] == b[first]) ++first;
    if (first == after.width) continue;
    // The difference found above stops this backward scan, so it needs no bounds check.
    int last = after.width - 1;
    while (a[last] == b[last]) --last;
    d.left = std::min(d.left, first);
    d.right = std::max(d.right, last + 1);
    d.top = std::min(d.top, y);
    d.bottom = y + 1;
  }
  if (d.empty()) return {};
  return d;
}

namespace {

bool cursor_shows(const TextAdapter& video) {
  const render::CursorLines lines = render::cursor_lines(video.cursor_shape(), video.font_height());
  return video.cursor_visible() && render::cursor_cell(video) >= 0 && lines.first <= lines.last;
}

}  // namespace

render::Phase visible_phase(const TextAdapter& video, render::Phase phase) {
  // A part that cannot be seen is held on, so its turning never counts as a change.
  return {render::any_blinking_cell(video) ? phase.text_on : true, cursor_shows(video) ? phase.cursor_on : true};
}

std::uint64_t next_visible_change_us(const TextAdapter& video, std::uint64_t now_us) {
  // Here 0 means no change is coming, not a time.
  if (!render::any_blinking_cell(video) && !cursor_shows(video)) return 0;
  const render::Phase shown = visible_phase(video, render::phase_at(now_us));
  std::uint64_t t = now_us;
  // The cursor turns over every 8 frames, text every 16: a visible change comes within 16 frames.
  for (int i = 0; i < 4; ++i) {
    t = render::next_phase_change_us(t);
    // With blinking text but no cursor, a turn of the cursor alone compares equal and is passed
    // over.
    if (visible_phase(video, render::phase_at(t)) != shown) return t;
  }
  return t;
}

std::vector<std::string> screen_rows(const TextAdapter& video) {
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(video.rows()));
  std::string bytes;
  for (int r = 0; r < video.rows(); ++r) {
    bytes.clear();
    for (int c = 0; c < video.columns(); ++c) bytes += static_cast<char>(video.cell_at(r, c).ch);
    rows.push_back(cp437::to_utf8(bytes));
  }
  return rows;
}

}  // namespace vz::browser
