// The picture in sixel images: the changed bands as images of their changed columns, and rows
// that moved by one text row moved by a terminal scroll where text rows lie on terminal rows.
#include <algorithm>

#include "platform/pixels/painter.hpp"
#include "platform/terminal/escapes.hpp"

namespace vz::pixels {

namespace {

using render::Picture;

class SixelPainter final : public Painter {
 public:
  explicit SixelPainter(const Layout& layout) : layout_(layout) {}

  std::string paint(const Picture& picture, TextRows text) override {
    std::string out;
    const render::Pixel border = picture.at(0, 0);
    if (!drawn_ || !(border == border_)) {
      out += border_fill(border);
      border_ = border;
      drawn_ = true;
      shown_.forget();
    }
    const std::vector<Band> bands = picture_bands(picture.height, render::kBorderY, text.rows, text.font_height);
    if (rows_on_cells(layout_, text.font_height, render::kBorderY)) scroll(picture, bands, out);
    // Runs of changed bands, each drawn as the union of its changed columns.
    Rect run;
    for (const Band& band : bands) {
      const Rect changed = shown_.changed(picture, band);
      if (changed.empty()) {
        if (!run.empty()) draw_run(picture, run, bands, out);
        run = Rect{};
        continue;
      }
      if (run.empty()) {
        run = changed;
      } else {
        run.left = std::min(run.left, changed.left);
        run.right = std::max(run.right, changed.right);
        run.bottom = changed.bottom;
      }
    }
    if (!run.empty()) draw_run(picture, run, bands, out);
    return out;
  }

  void forget() override { drawn_ = false; }
  std::string clear() const override { return {}; }

 private:
  // Rows that show what a neighbouring band showed, moved there by one terminal scroll of the
  // bands between them; the band uncovered is drawn afterwards.
  void scroll(const Picture& picture, const std::vector<Band>& bands, std::string& out) {
    const int first_text = 1;
    const int last_text = static_cast<int>(bands.size()) - 2;  // the last band is the rest
    bool scrolled = false;
    for (int pass = 0; pass < 4; ++pass) {
      int best_first = 0;
      int best_last = -1;
      bool best_up = true;
      for (const bool up : {true, false}) {
        int start = -1;
        for (int s = first_text; s <= last_text + 1; ++s) {
          const int from = up ? s + 1 : s - 1;
          const bool fits =
              s <= last_text && from >= first_text && from <= last_text &&
              equal_to_shown(picture, bands[static_cast<std::size_t>(s)], bands[static_cast<std::size_t>(from)]) &&
              !shown_.changed(picture, bands[static_cast<std::size_t>(s)]).empty();
          if (fits && start < 0) start = s;
          if (!fits && start >= 0) {
            if (s - start > best_last - best_first + 1) {
              best_first = start;
              best_last = s - 1;
              best_up = up;
            }
            start = -1;
          }
        }
      }
      // Moving fewer than two rows costs more than drawing them.
      if (best_last - best_first + 1 < 2) break;
      const Band top = bands[static_cast<std::size_t>(best_up ? best_first : best_first - 1)];
      const Band bottom = bands[static_cast<std::size_t>(best_up ? best_last + 1 : best_last)];
      const int top_row = (layout_.top + top.top * layout_.scale.y) / layout_.cell_height;
      const int bottom_row = (layout_.top + bottom.top * layout_.scale.y) / layout_.cell_height;
      vz::esc::append_scroll_region(out, top_row, bottom_row);
      const int pitch = top.height;
      if (best_up) {
        vz::esc::append_cursor_to(out, bottom_row, 0);
        out += vz::esc::kIndex;
        shown_.move_rows(top.top, top.top + pitch, bottom.top - top.top);
        shown_.forget_rows(bottom.top, pitch);
      } else {
        vz::esc::append_cursor_to(out, top_row, 0);
        out += vz::esc::kReverseIndex;
        shown_.move_rows(top.top + pitch, top.top, bottom.top - top.top);
        shown_.forget_rows(top.top, pitch);
      }
      scrolled = true;
    }
    if (scrolled) out += vz::esc::kResetScrollRegion;
  }

  bool equal_to_shown(const Picture& picture, Band band, Band shown_band) const {
    if (band.height != shown_band.height) return false;
    const auto width = static_cast<std::size_t>(picture.width);
    for (int i = 0; i < band.height; ++i) {
      if (!shown_.known(shown_band.top + i)) return false;
      const auto* now = &picture.pixels[static_cast<std::size_t>(band.top + i) * width];
      const auto* was = &shown_.picture().pixels[static_cast<std::size_t>(shown_band.top + i) * width];
      if (!std::equal(now, now + width, was)) return false;
    }
    return true;
  }

  void draw_run(const Picture& picture, Rect run, const std::vector<Band>& bands, std::string& out) {
    draw(picture, run, bands, out);
    // Rows drawn whole in parts are known whole.
    if (run.left == 0 && run.right == picture.width) shown_.mark_known(run.top, run.bottom);
  }

  // One image of the rectangle, or several where it holds more colours than the VT340 has
  // registers or is larger than xterm draws: split between bands, else between columns.
  void draw(const Picture& picture, Rect rect, const std::vector<Band>& bands, std::string& out) {
    const int x = layout_.left + rect.left * layout_.scale.x;
    const int y = layout_.top + rect.top * layout_.scale.y;
    const int pad_left = x % layout_.cell_width;
    const int pad_top = y % layout_.cell_height;
    const bool too_large = pad_left + rect.width() * layout_.scale.x > kSixelMaxSize ||
                           pad_top + rect.height() * layout_.scale.y > kSixelMaxSize;
    if (too_large || colour_count(picture, rect, kSixelRegisters) > kSixelRegisters) {
      // The band boundary nearest the middle.
      int split = rect.top;
      for (const Band& band : bands)
        if (band.top > rect.top && band.top < rect.bottom &&
            std::abs(band.top - (rect.top + rect.bottom) / 2) < std::abs(split - (rect.top + rect.bottom) / 2))
          split = band.top;
      if (split > rect.top) {
        draw(picture, Rect{rect.left, rect.top, rect.right, split}, bands, out);
        draw(picture, Rect{rect.left, split, rect.right, rect.bottom}, bands, out);
        return;
      }
      if (rect.width() > 1) {
        const int middle = rect.left + rect.width() / 2;
        draw(picture, Rect{rect.left, rect.top, middle, rect.bottom}, bands, out);
        draw(picture, Rect{middle, rect.top, rect.right, rect.bottom}, bands, out);
        return;
      }
    }
    vz::esc::append_cursor_to(out, y / layout_.cell_height, x / layout_.cell_width);
    out += sixel_image(picture, rect, layout_.scale, pad_left, pad_top);
    shown_.update(picture, rect);
  }

  Layout layout_;
  ShownPicture shown_;
  render::Pixel border_;
  bool drawn_ = false;
};

}  // namespace

std::unique_ptr<Painter> make_sixel_painter(const Layout& layout) {
  return std::make_unique<SixelPainter>(layout);
}

}  // namespace vz::pixels
