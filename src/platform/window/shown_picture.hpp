#pragma once
// The picture a window shows, kept up to date with the text adapter by drawing again only the
// cells whose look changed (and moving the pixels of a scrolled rectangle with its cells).
#include <cstdint>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/render/renderer.hpp"

namespace vz::window {

// Scan lines first..last-1 of the text area.
struct Band {
  int first = 0;
  int last = 0;
  friend bool operator==(const Band&, const Band&) = default;
};

// What an update changed: everything (a new font, mode, row count or border colour), or the bands
// of whole text rows whose pixels changed, top to bottom.
struct Change {
  bool whole = false;
  std::vector<Band> bands;
  bool any() const { return whole || !bands.empty(); }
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
  // Moves the shown cells and their pixels as the adapter scrolled its cells, marking the rows
  // that moved as changed.
  void scroll(const ScrollRecord& s, std::vector<bool>& changed);

  render::Picture picture_;
  std::vector<render::CellLook> shown_;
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
