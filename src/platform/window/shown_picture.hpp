#pragma once
// The picture a window shows, kept up to date with the text adapter by drawing again only the
// cells whose look changed (and moving the pixels of a scrolled rectangle with its cells).
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/render/renderer.hpp"
#include "platform/window/window_geometry.hpp"

namespace vz::window {

// What an update changed: everything (a new font, mode, row count or border colour), or the parts
// of text rows whose pixels changed, top to bottom, each as wide as its changed cells (rows next to
// each other whose changes span the same columns make one part).
struct Change {
  bool whole = false;
  std::vector<Rect> parts;
  bool any() const { return whole || !parts.empty(); }
};

class ShownPicture {
 public:
  ShownPicture();

  // Brings the picture up to the adapter at this blink phase.
  Change update(TextAdapter& video, std::uint64_t now_us);
  // Forgets what is drawn: the next update draws everything.
  void forget() { drawn_ = false; }

  // True when the adapter or the blink and cursor phase changed since the last update.
  bool stale(const TextAdapter& video, std::uint64_t now_us) const;
  // When what the screen shows next changes by blinking alone; 0 when nothing on it blinks.
  std::uint64_t next_visible_change_us(std::uint64_t now_us) const;

  const render::Picture& picture() const { return picture_; }
  render::Pixel border() const { return border_; }
  int columns() const { return columns_; }

 private:
  // The phase as far as it shows: phases of things not on the screen do not count.
  render::Phase visible_phase(std::uint64_t now_us) const;
  // The cells of each row that changed, first and last column (-1 for none).
  struct Span {
    int left = -1;
    int right = -1;
    void add(int from, int to) {
      left = left < 0 ? from : std::min(left, from);
      right = std::max(right, to);
    }
  };
  // Moves the shown cells and their pixels as the adapter scrolled its cells, marking the cells
  // that moved as changed.
  void scroll(const ScrollRecord& s, std::vector<Span>& changed);

  // What, besides a cell's character and attribute, decides its look: when none of it changed,
  // a cell whose character and attribute stayed looks the same.
  struct Context {
    std::array<Rgb666, 16> colours{};
    bool blinking = false;
    bool text_on = true;
    int cursor = -1;  // the cell with the cursor, -1 for none
    friend bool operator==(const Context&, const Context&) = default;
  };
  Context context(const TextAdapter& video, render::Phase phase) const;

  render::Picture picture_;
  std::vector<render::CellLook> shown_;
  // The character and attribute each shown look was made from (kUnknown when it was moved in).
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
  std::vector<std::uint32_t> shown_cells_;
  Context context_;
  Font font_;
  int columns_ = 0;
  int rows_ = 0;
  render::Pixel border_;
  bool drawn_ = false;
  bool blinking_cells_ = false;
  bool cursor_shown_ = false;
  render::Phase phase_;
  std::uint64_t generation_ = 0;
};

}  // namespace vz::window
