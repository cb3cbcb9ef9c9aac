/*
 * Plays the part of a terminal that shows pictures: it takes the bytes a program sends, carries
 * them out on a canvas of pixels and notes in faults_ whatever it does not accept. feed cuts the
 * stream into escape sequences, and escape hands each one to csi, sixel or kitty, which share the
 * cursor, the margins and the current background. Sixel pixels are painted into the canvas itself,
 * while kitty images are kept apart and laid over a copy of it by screen. A test feeds it output,
 * then looks at the screen and the faults.
 */
#include "platform/pixels/image_terminal.hpp"

#include <zlib.h>

#include <algorithm>

#include "platform/pixels/sixel.hpp"

namespace vz::testing {

namespace {

// The list starts with one 0, so p[0] exists even for empty text, and an empty field reads as 0:
// "5;;7" gives 5, 0, 7. Characters such as '?' are passed over.
std::vector<int> numbers(std::string_view text) {
  std::vector<int> out{0};
  for (char c : text) {
    if (c == ';')
      out.push_back(0);
    else if (c >= '0' && c <= '9')
      out.back() = out.back() * 10 + (c - '0');
  }
  return out;
}

// Each character adds six bits and a byte leaves as soon as eight are there. "TQ==" gives 19 and
// 16, together 1232 in 12 bits; shifted right by 4 that is 77, 'M', and the 4 bits left over are
// dropped. The '=' padding is skipped like any other foreign character.
std::string from_base64(std::string_view text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    int d = -1;
    if (c >= 'A' && c <= 'Z') d = c - 'A';
    if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
    if (c >= '0' && c <= '9') d = c - '0' + 52;
    if (c == '+') d = 62;
    if (c == '/') d = 63;
    if (d < 0) continue;
    value = value << 6 | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// Splits "a=T,i=5" into a -> T and i -> 5. A part without a one-letter key and '=' is dropped, and
// a repeated key keeps its last value.
std::map<char, std::string> keys_of(std::string_view text) {
  std::map<char, std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(',', i);
    if (end == std::string_view::npos) end = text.size();
    if (end > i + 1 && text[i + 1] == '=') out[text[i]] = std::string(text.substr(i + 2, end - i - 2));
    i = end + 1;
  }
  return out;
}

// A missing key counts as 0. A value that does not start with a number makes std::stoi throw.
int number(const std::map<char, std::string>& keys, char name) {
  const auto it = keys.find(name);
  return it == keys.end() ? 0 : std::stoi(it->second);
}

// The nearest whole percent of each 8-bit channel value, v x 100 / 255, written out.
constexpr std::uint8_t kSixelPercent[256] = {
    0,  0,  1,  1,  2,  2,  2,  3,  3,  4,  4,  4,  5,  5,  5,  6,  6,  7,  7,  7,  8,   8,   9,  9,  9,  10,
    10, 11, 11, 11, 12, 12, 13, 13, 13, 14, 14, 15, 15, 15, 16, 16, 16, 17, 17, 18, 18,  18,  19, 19, 20, 20,
    20, 21, 21, 22, 22, 22, 23, 23, 24, 24, 24, 25, 25, 25, 26, 26, 27, 27, 27, 28, 28,  29,  29, 29, 30, 30,
    31, 31, 31, 32, 32, 33, 33, 33, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 38, 38, 38,  39,  39, 40, 40, 40,
    41, 41, 42, 42, 42, 43, 43, 44, 44, 44, 45, 45, 45, 46, 46, 47, 47, 47, 48, 48, 49,  49,  49, 50, 50, 51,
    51, 51, 52, 52, 53, 53, 53, 54, 54, 55, 55, 55, 56, 56, 56, 57, 57, 58, 58, 58, 59,  59,  60, 60, 60, 61,
    61, 62, 62, 62, 63, 63, 64, 64, 64, 65, 65, 65, 66, 66, 67, 67, 67, 68, 68, 69, 69,  69,  70, 70, 71, 71,
    71, 72, 72, 73, 73, 73, 74, 74, 75, 75, 75, 76, 76, 76, 77, 77, 78, 78, 78, 79, 79,  80,  80, 80, 81, 81,
    82, 82, 82, 83, 83, 84, 84, 84, 85, 85, 85, 86, 86, 87, 87, 87, 88, 88, 89, 89, 89,  90,  90, 91, 91, 91,
    92, 92, 93, 93, 93, 94, 94, 95, 95, 95, 96, 96, 96, 97, 97, 98, 98, 98, 99, 99, 100, 100,
};

}  // namespace

// Percent x 255 / 100 rounded to the nearest whole number, with both sides doubled to stay in
// integers: 50 gives 25600 / 200 = 128, and 100 gives 255.
std::uint8_t sixel_read_back(int percent) {
  return static_cast<std::uint8_t>((percent * 510 + 100) / 200);
}

// The level that is left after the trip through whole percents, which can differ from the one
// sent: 100 becomes 39 percent and comes back as 99.
std::uint8_t sixel_shown_level(std::uint8_t channel) {
  return sixel_read_back(kSixelPercent[channel]);
}

// Margins are zero-based and include their last row, so the scrolling area starts as the whole
// screen.
ImageTerminal::ImageTerminal(int columns, int rows, int cell_width, int cell_height, bool whole_cells)
    : columns_(columns),
      rows_(rows),
      cell_width_(cell_width),
      cell_height_(cell_height),
      whole_cells_(whole_cells),
      bottom_margin_(rows - 1),
      canvas_(static_cast<std::size_t>(columns * cell_width * rows * cell_height)),
      cell_back_(static_cast<std::size_t>(columns * rows)) {}

void ImageTerminal::cell_fill(int row, int column, render::Pixel colour) {
  const int width = columns_ * cell_width_;
  for (int y = row * cell_height_; y < (row + 1) * cell_height_; ++y)
    std::fill_n(canvas_.begin() + y * width + column * cell_width_, cell_width_, colour);
}

// to_column is exclusive. The background is stored for each cell as well as painted, because sixel
// may later have to restore a cell whose pixels have been drawn over.
void ImageTerminal::erase_cells(int row, int from_column, int to_column) {
  for (int c = from_column; c < to_column; ++c) {
    cell_back_[static_cast<std::size_t>(row * columns_ + c)] = background_;
    cell_fill(row, c, background_);
  }
}

// Nothing is carried over between calls, so each call must bring whole sequences. A length of 0
// means that the sequence has no end in these bytes; the rest is then dropped, since adding 0 to i
// would loop for ever.
void ImageTerminal::feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\x1b') {
      faults_ += "text byte " + std::to_string(static_cast<unsigned char>(bytes[i])) + "\n";
      ++i;
      continue;
    }
    const std::size_t n = escape(bytes.substr(i));
    if (n == 0) {
      faults_ += "cut-off sequence\n";
      return;
    }
    i += n;
  }
}

// Returns the number of bytes used, or 0 if the sequence is cut off. An unknown escape counts as
// two bytes, so that reading goes on behind it.
std::size_t ImageTerminal::escape(std::string_view at) {
  if (at.size() < 2) return 0;
  const char c = at[1];
  if (c == '[') return csi(at);
  if (c == 'D' || c == 'M') {
    if (c == 'D' && row_ == bottom_margin_) scroll(true);
    if (c == 'M' && row_ == top_margin_) scroll(false);
    return 2;
  }
  if (c == 'P' || c == '_') {
    // Sixel and kitty data both run up to ESC \, whose two bytes belong to the length returned but
    // not to the body passed on.
    const std::size_t end = at.find("\x1b\\");
    if (end == std::string_view::npos) return 0;
    if (c == 'P')
      sixel(at.substr(2, end - 2));
    else
      kitty(at.substr(2, end - 2));
    return end + 2;
  }
  faults_ += std::string("escape ") + c + "\n";
  return 2;
}

std::size_t ImageTerminal::csi(std::string_view at) {
  // Parameters run up to the first byte from 0x40 to 0x7E, which names the command.
  std::size_t i = 2;
  while (i < at.size() && !(at[i] >= 0x40 && at[i] <= 0x7E)) ++i;
  if (i == at.size()) return 0;
  const std::string_view params = at.substr(2, i - 2);
  const char f = at[i];
  const std::vector<int> p = numbers(params);
  const bool private_mode = !params.empty() && params[0] == '?';
  if (private_mode) return i + 1;  // modes: cursor, alternate screen, synchronized update
  switch (f) {
    case 'H':
      // Positions arrive counted from 1, and a missing or zero one means 1. They are clamped to
      // the screen, so row_ and column_ stay valid as indexes.
      row_ = std::clamp(std::max(p[0], 1) - 1, 0, rows_ - 1);
      column_ = std::clamp((p.size() > 1 ? std::max(p[1], 1) : 1) - 1, 0, columns_ - 1);
      break;
    case 'r':
      // "2;5" gives the zero-based rows 1 to 4; without two numbers the area is the whole screen
      // again. Setting margins also sends the cursor home.
      top_margin_ = p.size() > 1 ? std::max(p[0], 1) - 1 : 0;
      bottom_margin_ = p.size() > 1 ? std::min(p[1], rows_) - 1 : rows_ - 1;
      row_ = column_ = 0;
      break;
    case 'm':
      for (std::size_t k = 0; k < p.size(); ++k) {
        if (p[k] == 48 && k + 4 < p.size() && p[k + 1] == 2) {
          background_ = render::Pixel{static_cast<std::uint8_t>(p[k + 2]), static_cast<std::uint8_t>(p[k + 3]),
                                      static_cast<std::uint8_t>(p[k + 4])};
          // Steps over the colour's own numbers. Otherwise the zeros in "48;2;0;0;170" would be
          // read as resets and turn the background black.
          k += 4;
        } else if (p[k] == 0) {
          background_ = render::Pixel{0, 0, 0};
        }
      }
      break;
    case 'K': erase_cells(row_, column_, columns_); break;
    case 'J':
      erase_cells(row_, column_, columns_);
      for (int r = row_ + 1; r < rows_; ++r) erase_cells(r, 0, columns_);
      break;
    default: faults_ += std::string("CSI ") + std::string(params) + f + "\n";
  }
  return i + 1;
}

// Moves the rows between the margins by one cell height, pixels and stored backgrounds together,
// and erases the row that comes free with the current background. Source and target overlap, so
// moving up copies from the front and moving down from the back; the other way round, rows would
// be overwritten before they are read.
void ImageTerminal::scroll(bool up) {
  const int width = columns_ * cell_width_;
  const int top = top_margin_ * cell_height_;
  const int bottom = (bottom_margin_ + 1) * cell_height_;
  auto row = [&](int y) { return canvas_.begin() + y * width; };
  auto cells = [&](int r) { return cell_back_.begin() + r * columns_; };
  if (up) {
    std::copy(row(top + cell_height_), row(bottom), row(top));
    std::copy(cells(top_margin_ + 1), cells(bottom_margin_ + 1), cells(top_margin_));
    erase_cells(bottom_margin_, 0, columns_);
  } else {
    std::copy_backward(row(top), row(bottom - cell_height_), row(bottom));
    std::copy_backward(cells(top_margin_), cells(bottom_margin_), cells(bottom_margin_ + 1));
    erase_cells(top_margin_, 0, columns_);
  }
}

void ImageTerminal::sixel(std::string_view body) {
  // The 1 in second place asks that pixels not drawn keep what lies under them. The prefix is six
  // characters long, which is why reading starts at index 6.
  if (!body.starts_with("0;1;0q")) {
    faults_ += "sixel image without transparent pixels\n";
    return;
  }
  const int width = columns_ * cell_width_;
  const int height = rows_ * cell_height_;
  const int x0 = column_ * cell_width_;
  const int y0 = row_ * cell_height_;
  std::map<int, render::Pixel> registers;
  int colour = 0;
  int x = 0;
  int line = 0;
  int image_width = 0;
  int image_height = 0;
  std::size_t i = 6;
  auto read_number = [&]() {
    int n = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') n = n * 10 + (body[i++] - '0');
    return n;
  };
  while (i < body.size()) {
    const char c = body[i];
    if (c == '"') {
      ++i;
      std::vector<int> p;
      for (int k = 0; k < 4; ++k) {
        p.push_back(read_number());
        if (i < body.size() && body[i] == ';') ++i;
      }
      if (p[0] != 1 || p[1] != 1) faults_ += "pixels that are not square\n";
      image_width = p[2];
      image_height = p[3];
      // On such a terminal an image first resets every cell it touches, even in part: with cells 8
      // pixels wide, an image 10 wide starting at column 0 clears two columns. The colour is the
      // one each cell was erased with, not the current background.
      if (whole_cells_) {
        for (int r = row_; r < rows_ && r * cell_height_ < y0 + image_height; ++r)
          for (int k = column_; k < columns_ && k * cell_width_ < x0 + image_width; ++k)
            cell_fill(r, k, cell_back_[static_cast<std::size_t>(r * columns_ + k)]);
      }
    } else if (c == '#') {
      ++i;
      colour = read_number();
      // "#3" only selects register 3, while "#3;2;0;0;67" also defines it, the 2 standing for red,
      // green and blue in percent.
      if (i < body.size() && body[i] == ';') {
        std::vector<int> p;
        while (i < body.size() && body[i] == ';') {
          ++i;
          p.push_back(read_number());
        }
        if (p.size() == 4 && p[0] == 2 && p[1] <= 100 && p[2] <= 100 && p[3] <= 100)
          registers[colour] = render::Pixel{sixel_read_back(p[1]), sixel_read_back(p[2]), sixel_read_back(p[3])};
        else
          faults_ += "colour definition\n";
      }
    } else if (c == '$') {
      ++i;
      // Back to the left edge of the same band of six rows, so that another colour can be drawn
      // there; '-' goes on to the next band.
      x = 0;
    } else if (c == '-') {
      ++i;
      x = 0;
      ++line;
    } else if (c == '!' || (c >= 63 && c <= 126)) {
      int count = 1;
      if (c == '!') {
        ++i;
        count = read_number();
      }
      // Each of the six bits stands for one pixel, the lowest at the top: '~' is 126 - 63 = 63, a
      // full column, and "!12~" repeats it twelve times.
      const int bits = body[i++] - 63;
      if (registers.count(colour) == 0) faults_ += "colour register used before it is defined\n";
      if (registers.size() > static_cast<std::size_t>(pixels::kSixelRegisters)) faults_ += "more than 16 colours\n";
      for (int k = 0; k < count; ++k, ++x) {
        for (int b = 0; b < 6; ++b) {
          if ((bits >> b & 1) == 0) continue;
          const int px = x0 + x;
          const int py = y0 + line * 6 + b;
          if (x >= image_width || line * 6 + b >= image_height) faults_ += "pixel outside the image's size\n";
          // Checked before writing, because a pixel past the right edge would land in the next row
          // and one below the screen outside the canvas.
          if (px >= width || py >= height) {
            faults_ += "pixel off the screen\n";
            continue;
          }
          canvas_[static_cast<std::size_t>(py * width + px)] = registers[colour];
        }
      }
    } else {
      faults_ += std::string("sixel byte ") + c + "\n";
      ++i;
    }
  }
  if (image_width > pixels::kSixelMaxSize || image_height > pixels::kSixelMaxSize) faults_ += "image too large\n";
}

void ImageTerminal::kitty(std::string_view body) {
  if (body.empty() || body[0] != 'G') {
    faults_ += "APC without G\n";
    return;
  }
  const std::size_t semicolon = body.find(';');
  const std::string_view control =
      body.substr(1, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - 1);
  const std::string_view payload =
      semicolon == std::string_view::npos ? std::string_view{} : body.substr(semicolon + 1);
  std::map<char, std::string> chunk = keys_of(control);
  if (payload.size() > 4096) faults_ += "kitty chunk of more than 4096 bytes\n";
  // A kitty_command_ that is not empty means a transfer is under way. Chunks with m=1 only add to
  // the payload; the last one brings back the keys of the first, which say what to do with the
  // whole.
  if (!kitty_command_.empty()) {
    kitty_payload_ += payload;
    if (number(chunk, 'm') == 1) return;
    chunk = keys_of(kitty_command_);
    kitty_command_.clear();
  } else if (number(chunk, 'm') == 1) {
    kitty_command_ = std::string(control);
    kitty_payload_ = std::string(payload);
    return;
  } else {
    kitty_payload_ = std::string(payload);
  }
  const std::map<char, std::string>& keys = chunk;
  // With q=2 the terminal sends no reply; a reply would reach the program as if it were typed
  // input.
  if (number(keys, 'q') != 2) faults_ += "kitty command that the terminal answers\n";
  const char action = keys.count('a') != 0 ? keys.at('a')[0] : 't';
  const auto id = static_cast<std::uint32_t>(number(keys, 'i'));
  // Decodes the payload to three bytes per pixel, inflating it first if the key o is there. Data
  // that does not come to exactly w x h x 3 bytes gives an empty list and a fault.
  auto pixels_of = [&](int w, int h) {
    std::string data = from_base64(kitty_payload_);
    if (keys.count('o') != 0) {
      uLongf size = static_cast<uLongf>(w * h * 3);
      std::string raw(size, '\0');
      if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                     static_cast<uLong>(data.size())) != Z_OK)
        faults_ += "bad zlib data\n";
      raw.resize(size);
      data = raw;
    }
    std::vector<render::Pixel> out;
    if (data.size() != static_cast<std::size_t>(w * h * 3)) {
      faults_ += "pixel data of the wrong size\n";
      return out;
    }
    for (std::size_t k = 0; k + 2 < data.size(); k += 3)
      out.emplace_back(static_cast<std::uint8_t>(data[k]), static_cast<std::uint8_t>(data[k + 1]),
                       static_cast<std::uint8_t>(data[k + 2]));
    return out;
  };
  // X and Y shift the image by pixels inside the cursor's cell, so they must be smaller than the
  // cell: column 2 of 8-pixel cells with X=3 puts the left edge at 19.
  auto place = [&](KittyImage& image) {
    if (number(keys, 'C') != 1) faults_ += "placement that moves the cursor\n";
    if (number(keys, 'X') >= cell_width_ || number(keys, 'Y') >= cell_height_) faults_ += "offset outside the cell\n";
    image.placed = true;
    image.x = column_ * cell_width_ + number(keys, 'X');
    image.y = row_ * cell_height_ + number(keys, 'Y');
  };
  switch (action) {
    case 'T': {
      KittyImage image;
      image.width = number(keys, 's');
      image.height = number(keys, 'v');
      image.pixels = pixels_of(image.width, image.height);
      place(image);
      kitty_images_[id] = image;
      break;
    }
    case 'p':
      if (kitty_images_.count(id) == 0)
        faults_ += "placement of an unknown image\n";
      else
        place(kitty_images_[id]);
      break;
    case 'f': {
      // r=1 names the first frame, which is the image itself; no other frames are kept here.
      if (kitty_images_.count(id) == 0 || number(keys, 'r') != 1) {
        faults_ += "edit of an unknown image\n";
        break;
      }
      KittyImage& image = kitty_images_[id];
      const int w = number(keys, 's');
      const int h = number(keys, 'v');
      const int ex = number(keys, 'x');
      const int ey = number(keys, 'y');
      const std::vector<render::Pixel> part = pixels_of(w, h);
      // Must come before the copy, which does not check bounds itself. An empty part means that
      // the pixel data was refused.
      if (part.empty() || ex + w > image.width || ey + h > image.height) {
        faults_ += "edit outside the image\n";
        break;
      }
      for (int y = 0; y < h; ++y)
        std::copy_n(part.begin() + y * w, w, image.pixels.begin() + (ey + y) * image.width + ex);
      break;
    }
    case 'd':
      if (keys.count('d') != 0 && keys.at('d') == "I") {
        if (kitty_images_.erase(id) == 0) faults_ += "deletion of an unknown image\n";
      } else if (keys.count('d') != 0 && keys.at('d') == "A") {
        kitty_images_.clear();
      } else {
        faults_ += "deletion of another kind\n";
      }
      break;
    default: faults_ += std::string("kitty action ") + action + "\n";
  }
  kitty_payload_.clear();
}

// Lays the placed images over a copy and cuts them at the right and bottom edges. canvas_ stays as
// it is, so deleting or moving an image uncovers what lies beneath.
render::Picture ImageTerminal::screen() const {
  render::Picture out{columns_ * cell_width_, rows_ * cell_height_, canvas_};
  for (const auto& [id, image] : kitty_images_) {
    if (!image.placed) continue;
    for (int y = 0; y < image.height && image.y + y < out.height; ++y)
      for (int x = 0; x < image.width && image.x + x < out.width; ++x)
        out.pixels[static_cast<std::size_t>((image.y + y) * out.width + image.x + x)] =
            image.pixels[static_cast<std::size_t>(y * image.width + x)];
  }
  return out;
}

}  // namespace vz::testing
