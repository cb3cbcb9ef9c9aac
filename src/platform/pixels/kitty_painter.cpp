// The picture as kitty images, one per band, kept by the terminal: a band that now shows what
// another band's image holds gets that image placed there (a line step moves the placements and
// sends one new row), a band that changed in a few cells gets those pixels edited into its image,
// any other changed band a new image.
#include <algorithm>
#include <map>

#include "platform/pixels/kitty.hpp"
#include "platform/pixels/painter.hpp"
#include "platform/pixels/pixel_escapes.hpp"

namespace vz::pixels {

namespace {

using render::Picture;
using render::Pixel;

struct Image {
  Band band;  // where it was made, for its height
  std::vector<Pixel> pixels;
};

class KittyPainter final : public Painter {
 public:
  explicit KittyPainter(const Layout& layout) : layout_(layout) {}

  std::string paint(const Picture& picture, TextRows text) override {
    std::string out;
    const Pixel border = picture.at(0, 0);
    if (!drawn_) {
      out += clear();
      images_.clear();
      slots_.clear();
      drawn_ = true;
      border_known_ = false;
    }
    if (!border_known_ || !(border == border_)) {
      out += border_fill(border);
      border_ = border;
      border_known_ = true;
    }
    const std::vector<Band> bands = picture_bands(picture.height, render::kBorderY, text.rows, text.font_height);
    std::vector<std::uint32_t> next(bands.size(), 0);
    std::vector<bool> claimed_slot(bands.size(), false);
    std::map<std::uint32_t, bool> claimed;
    // Bands that still show what they should.
    for (std::size_t s = 0; s < bands.size(); ++s) {
      if (s >= slots_.size() || slots_[s].id == 0 || !(slots_[s].band == bands[s])) continue;
      if (holds(slots_[s].id, picture, bands[s])) {
        next[s] = slots_[s].id;
        claimed[next[s]] = true;
        claimed_slot[s] = true;
      }
    }
    // Bands whose pixels another image holds: that image moves there.
    for (std::size_t s = 0; s < bands.size(); ++s) {
      if (claimed_slot[s]) continue;
      for (const auto& [id, image] : images_) {
        if (claimed.count(id) != 0 || !holds(id, picture, bands[s])) continue;
        next[s] = id;
        claimed[id] = true;
        claimed_slot[s] = true;
        out += kitty_place(id, where(bands[s]));
        break;
      }
    }
    // The rest: the band's own image edited where it differs, or a new image.
    for (std::size_t s = 0; s < bands.size(); ++s) {
      if (claimed_slot[s]) continue;
      const Band band = bands[s];
      const bool own =
          s < slots_.size() && slots_[s].id != 0 && slots_[s].band == band && claimed.count(slots_[s].id) == 0;
      if (own) {
        const std::uint32_t id = slots_[s].id;
        const Rect rect = difference(images_[id], picture, band);
        out += kitty_edit(id, picture, rect, layout_.scale, rect.left * layout_.scale.x, 0);
        store(id, picture, band);
        next[s] = id;
        claimed[id] = true;
        continue;
      }
      const std::uint32_t id = next_id_++;
      out += kitty_transmit(id, picture, Rect{0, band.top, picture.width, band.top + band.height}, layout_.scale,
                            where(band));
      store(id, picture, band);
      next[s] = id;
      claimed[id] = true;
    }
    // Images no band shows any more are freed.
    for (auto it = images_.begin(); it != images_.end();) {
      if (claimed.count(it->first) != 0) {
        ++it;
        continue;
      }
      out += kitty_delete(it->first);
      it = images_.erase(it);
    }
    slots_.assign(bands.size(), Slot{});
    for (std::size_t s = 0; s < bands.size(); ++s) slots_[s] = Slot{next[s], bands[s]};
    return out;
  }

  void forget() override { drawn_ = false; }
  std::string clear() const override { return std::string{esc::kKittyDeleteAll}; }

 private:
  struct Slot {
    std::uint32_t id = 0;
    Band band;
  };

  Placement where(Band band) const {
    return placement_at(layout_.left, layout_.top + band.top * layout_.scale.y, layout_.cell_width,
                        layout_.cell_height);
  }

  bool holds(std::uint32_t id, const Picture& picture, Band band) const {
    const Image& image = images_.at(id);
    if (image.band.height != band.height) return false;
    const auto begin = picture.pixels.begin() + static_cast<std::ptrdiff_t>(band.top * picture.width);
    return std::equal(begin, begin + static_cast<std::ptrdiff_t>(band.height * picture.width), image.pixels.begin());
  }

  // The columns of the band where the image differs from the picture.
  static Rect difference(const Image& image, const Picture& picture, Band band) {
    int left = picture.width;
    int right = 0;
    for (int y = 0; y < band.height; ++y) {
      const Pixel* now = &picture.pixels[static_cast<std::size_t>((band.top + y) * picture.width)];
      const Pixel* was = &image.pixels[static_cast<std::size_t>(y * picture.width)];
      for (int x = 0; x < picture.width; ++x) {
        if (now[x] == was[x]) continue;
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
    }
    return Rect{left, band.top, right, band.top + band.height};
  }

  void store(std::uint32_t id, const Picture& picture, Band band) {
    const auto begin = picture.pixels.begin() + static_cast<std::ptrdiff_t>(band.top * picture.width);
    images_[id] =
        Image{band, std::vector<Pixel>(begin, begin + static_cast<std::ptrdiff_t>(band.height * picture.width))};
  }

  Layout layout_;
  std::map<std::uint32_t, Image> images_;
  std::vector<Slot> slots_;
  std::uint32_t next_id_ = 1;
  Pixel border_;
  bool border_known_ = false;
  bool drawn_ = false;
};

}  // namespace

std::unique_ptr<Painter> make_kitty_painter(const Layout& layout) {
  return std::make_unique<KittyPainter>(layout);
}

}  // namespace vz::pixels
