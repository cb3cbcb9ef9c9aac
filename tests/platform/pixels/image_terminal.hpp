#pragma once
// A model of a terminal that shows images, for the tests: it reads the bytes the pixels display
// sends (cursor moves, scroll regions and scrolls, background colour and erases, sixel images, and
// the kitty graphics commands) and keeps the pixels the terminal would show. With whole_cells set
// it shows sixel images as mlterm does: every cell an image touches shows the image's pixels over
// the cell's background, whatever was drawn in the cell before.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/renderer.hpp"

namespace vz::testing {

// The level a sixel terminal shows for an 8-bit colour channel: a colour definition gives it as the
// nearest whole percent, which the terminal reads back as the nearest 8-bit level.
std::uint8_t sixel_shown_level(std::uint8_t channel);
// The 8-bit level of a sixel colour percent (0 to 100), the nearest.
std::uint8_t sixel_read_back(int percent);

class ImageTerminal {
 public:
  ImageTerminal(int columns, int rows, int cell_width, int cell_height, bool whole_cells = false);
  void feed(std::string_view bytes);
  // What the screen shows: the cells' background colours with the images above them.
  render::Picture screen() const;
  // Faults found in the bytes (a command the model does not know, a bad image), one per line.
  const std::string& faults() const { return faults_; }
  int images() const { return static_cast<int>(kitty_images_.size()); }

 private:
  struct KittyImage {
    int width = 0;
    int height = 0;
    std::vector<render::Pixel> pixels;
    bool placed = false;
    int x = 0;  // placement, in screen pixels
    int y = 0;
  };
  std::size_t csi(std::string_view at);
  std::size_t escape(std::string_view at);
  void sixel(std::string_view body);
  void kitty(std::string_view body);
  void scroll(bool up);
  void erase_cells(int row, int from_column, int to_column);
  void cell_fill(int row, int column, render::Pixel colour);

  int columns_;
  int rows_;
  int cell_width_;
  int cell_height_;
  bool whole_cells_;
  int row_ = 0;
  int column_ = 0;
  int top_margin_ = 0;
  int bottom_margin_;
  render::Pixel background_{0, 0, 0};
  // The text layer's pixels (cell backgrounds) with sixel images drawn into them, as sixel
  // terminals do.
  std::vector<render::Pixel> canvas_;
  std::vector<render::Pixel> cell_back_;  // each cell's background colour, from the last erase
  std::map<std::uint32_t, KittyImage> kitty_images_;
  std::string kitty_command_;  // the keys of a command whose payload comes in chunks
  std::string kitty_payload_;
  std::string faults_;
};

}  // namespace vz::testing
