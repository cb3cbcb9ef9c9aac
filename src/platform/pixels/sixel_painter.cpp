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

  // The terminal pixels [left, right) x [top, bottom) of the whole cells under a rectangle of
  // the picture.
  Rect cells_under(Rect rect) const {
    const int x0 = layout_.left + rect.left * layout_.scale.x;
    const int y0 = layout_.top + rect.top * layout_.scale.y;
    const int x1 = layout_.left + rect.right * layout_.scale.x;
    const int y1 = layout_.top + rect.bottom * layout_.scale.y;
    const int cw = layout_.cell_width;
    const int ch = layout_.cell_height;
    return Rect{x0 / cw * cw, y0 / ch * ch, (x1 + cw - 1) / cw * cw, (y1 + ch - 1) / ch * ch};
  }

  // What the terminal should show in those pixels, as a grid of blocks: each picture pixel (its
  // part inside them at their edges) one block, the border colour around the picture a block on
  // either side.
  struct Blocks {
    Picture grid;
    std::vector<int> widths;
    std::vector<int> heights;
  };
  // The source of each block along one axis: runs of terminal pixels [from, to) that show the
  // same picture pixel (-1 for the border).
  static void spans(int from, int to, int origin, int size, int scale, std::vector<int>& source,
                    std::vector<int>& lengths) {
    for (int t = from; t < to;) {
      const int p = t - origin;
      int end = to;
      int of = -1;
      if (p < 0) {
        end = std::min(to, origin);
      } else if (p < size) {
        of = p / scale;
        end = std::min(to, origin + (of + 1) * scale);
      }
      source.push_back(of);
      lengths.push_back(end - t);
      t = end;
    }
  }
  Blocks screen_part(const Picture& picture, Rect part) const {
    Blocks out;
    std::vector<int> xs;
    std::vector<int> ys;
    spans(part.left, part.right, layout_.left, layout_.width, layout_.scale.x, xs, out.widths);
    spans(part.top, part.bottom, layout_.top, layout_.height, layout_.scale.y, ys, out.heights);
    const int w = static_cast<int>(xs.size());
    const int h = static_cast<int>(ys.size());
    out.grid = Picture{w, h, std::vector<render::Pixel>(static_cast<std::size_t>(w * h), border_)};
    for (int y = 0; y < h; ++y) {
      if (ys[static_cast<std::size_t>(y)] < 0) continue;
      for (int x = 0; x < w; ++x)
        if (xs[static_cast<std::size_t>(x)] >= 0)
          out.grid.pixels[static_cast<std::size_t>(y * w + x)] =
              picture.at(xs[static_cast<std::size_t>(x)], ys[static_cast<std::size_t>(y)]);
    }
    return out;
  }

  // One image of the whole cells under the rectangle, or several where they hold more colours than
  // the VT340 has registers or are larger than xterm draws: split between bands, else between
  // columns. Whole cells, because a terminal may show an image cell by cell: mlterm makes each
  // cell that an image touches a picture cell of the image's pixels alone, the pixels the image
  // leaves transparent in it showing the cell's background rather than what was drawn there
  // (found by experiment in mlterm 3.9: a line step with images that began and ended inside
  // cells took the title and help bars away). An image of whole cells that holds their pixels
  // shows the same in every sixel terminal.
  void draw(const Picture& picture, Rect rect, const std::vector<Band>& bands, std::string& out) {
    const Rect cells = cells_under(rect);
    const bool too_large = cells.width() > kSixelMaxSize || cells.height() > kSixelMaxSize;
    const Blocks part = screen_part(picture, cells);
    const Rect whole{0, 0, part.grid.width, part.grid.height};
    if (too_large || colour_count(part.grid, whole, kSixelRegisters) > kSixelRegisters) {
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
    vz::esc::append_cursor_to(out, cells.top / layout_.cell_height, cells.left / layout_.cell_width);
    out += sixel_image(part.grid, part.widths, part.heights);
    shown_.update(picture, rect);
  }

  Layout layout_;
  TerminalPicture shown_;
  render::Pixel border_;
  bool drawn_ = false;
};

}  // namespace

std::unique_ptr<Painter> make_sixel_painter(const Layout& layout) {
  return std::make_unique<SixelPainter>(layout);
}

}  // namespace vz::pixels
