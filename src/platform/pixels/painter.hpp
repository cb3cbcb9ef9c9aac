#pragma once
// What the terminal shows of the PC's picture, and the bytes that make it show the next one: only
// the parts that changed are sent. Pure: pictures in, bytes out, so tests can decode the bytes and
// compare what a terminal would show with the picture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pixels/geometry.hpp"
#include "platform/pixels/sixel.hpp"
#include "platform/render/renderer.hpp"

namespace vz::pixels {

enum class Protocol { none, sixel, kitty };

// The picture's text rows, which a step compares and moves as bands.
struct TextRows {
  int rows = 25;
  int font_height = 16;
};

class Painter {
 public:
  virtual ~Painter() = default;
  // The bytes that turn what the terminal shows into the picture (render::kWidth x kHeight);
  // empty when it shows that already.
  virtual std::string paint(const render::Picture& picture, TextRows text) = 0;
  // The terminal's screen was cleared or its images lost: the next paint draws everything.
  virtual void forget() = 0;
  // The bytes that take every image of the picture off the screen.
  virtual std::string clear() const = 0;
};

std::unique_ptr<Painter> make_painter(Protocol protocol, const Layout& layout);

// What both protocols keep: the picture the terminal shows, with the rows it is known to show.
class TerminalPicture {
 public:
  TerminalPicture();
  void forget() { std::fill(known_.begin(), known_.end(), false); }
  bool known(int y) const { return known_[static_cast<std::size_t>(y)]; }
  const render::Picture& picture() const { return shown_; }
  // The columns [left, right) where rows of the band differ from the picture (every column where
  // a row is not known); an empty rectangle when they are equal.
  Rect changed(const render::Picture& picture, Band band) const;
  // The rectangle now shows the picture's pixels; rows drawn across the whole width are known.
  void update(const render::Picture& picture, Rect rect);
  void mark_known(int top, int bottom);
  // The rows [top, top + height) show what rows [from, from + height) showed.
  void move_rows(int top, int from, int height);
  void forget_rows(int top, int height);

 private:
  render::Picture shown_;
  std::vector<bool> known_;
};

// The bytes that give the terminal's cells the border colour, so the area around the picture
// shows it, and erase them.
std::string border_fill(render::Pixel border);

}  // namespace vz::pixels
