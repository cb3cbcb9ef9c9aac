/*
 * Encodes a grid of colour blocks as one sixel string and counts colours so that a caller can tell
 * beforehand whether an image fits a register limit. The encoder numbers the distinct colours,
 * defines a register for each, then writes the image in lines six terminal pixels high. Within a
 * line the commonest colour is laid down first and each other colour present is drawn over it, its
 * sixels passing through a run-length writer.
 */
#include "platform/pixels/sixel.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/pixels/pixel_escapes.hpp"
#include "platform/terminal/escapes.hpp"

namespace vz::pixels {

namespace {

using render::Picture;
using render::Pixel;

std::uint32_t packed(Pixel p) {
  return static_cast<std::uint32_t>(p.r) << 16 | static_cast<std::uint32_t>(p.g) << 8 | p.b;
}

// Sixels with run-length encoding: a run of four or more equal sixels costs "!n" and the sixel.
class SixelRuns {
 public:
  explicit SixelRuns(std::string& out) : out_(out) {}
  // Holds the current run back until a different sixel or end() arrives, so neighbouring blocks
  // with the same sixel merge into one run whatever their widths.
  void add(char sixel, int count) {
    if (count <= 0) return;
    if (sixel == sixel_ && count_ > 0) {
      count_ += count;
      return;
    }
    flush();
    sixel_ = sixel;
    count_ = count;
  }
  // Ends the row of sixels; trailing empty sixels are left out.
  void end() {
    // Empty sixels at the end paint nothing, so they are dropped. Zeroing the count also keeps the
    // next row from joining this one's run.
    if (sixel_ != kEmpty) flush();
    count_ = 0;
  }

 private:
  static constexpr char kEmpty = '?';
  void flush() {
    // Three equal sixels take three bytes either way; from four on the repeat form is shorter.
    if (count_ >= 4) {
      out_ += esc::kSixelRepeat;
      vz::esc::append_number(out_, static_cast<unsigned>(count_));
      out_ += sixel_;
    } else {
      out_.append(static_cast<std::size_t>(count_), sixel_);
    }
    count_ = 0;
  }
  std::string& out_;
  char sixel_ = kEmpty;
  int count_ = 0;
};

// Bit 0 is the top pixel of the six. No bits give '?', which only moves right, and all six (63)
// give '~'.
char sixel_of(unsigned bits) {
  return static_cast<char>(63 + bits);
}

}  // namespace

int colour_count(const Picture& picture, Rect rect, int limit) {
  std::vector<std::uint32_t> seen;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      const std::uint32_t c = packed(picture.at(x, y));
      // Runs of one colour are the rule: the colour just seen needs no search.
      if (!seen.empty() && (c == seen.back() || std::find(seen.begin(), seen.end(), c) != seen.end())) continue;
      seen.push_back(c);
      // The result limit + 1 means "more than limit", not an exact count; stopping here keeps the
      // search list short.
      if (static_cast<int>(seen.size()) > limit) return limit + 1;
    }
  }
  return static_cast<int>(seen.size());
}

std::string sixel_image(const Picture& grid, const std::vector<int>& widths, const std::vector<int>& heights) {
  const int columns = grid.width;
  int width = 0;
  for (const int w : widths) width += w;
  int height = 0;
  // The grid row of each terminal pixel row.
  std::vector<int> row_of;
  for (std::size_t r = 0; r < heights.size(); ++r) {
    row_of.insert(row_of.end(), static_cast<std::size_t>(heights[r]), static_cast<int>(r));
    height += heights[r];
  }
  // The grid as colour register numbers.
  std::vector<Pixel> colours;
  std::vector<std::uint32_t> keys;
  std::vector<std::uint16_t> index(static_cast<std::size_t>(columns * grid.height));
  std::uint32_t last_key = 0;
  std::uint16_t last_index = 0;
  for (std::size_t i = 0; i < grid.pixels.size(); ++i) {
    const Pixel p = grid.pixels[i];
    const std::uint32_t key = packed(p);
    // last_key starts as 0, which is also black's key. Without the empty test a black first pixel
    // would pass as already seen and get no register.
    if (keys.empty() || key != last_key) {
      auto found = std::find(keys.begin(), keys.end(), key);
      if (found == keys.end()) {
        keys.push_back(key);
        colours.push_back(p);
        found = keys.end() - 1;
      }
      last_key = key;
      last_index = static_cast<std::uint16_t>(found - keys.begin());
    }
    index[i] = last_index;
  }

  std::string out{esc::kSixelStart};
  // Pixel aspect 1:1, then the image's size in terminal pixels.
  out += "\"1;1;";
  vz::esc::append_number(out, static_cast<unsigned>(width));
  out += ';';
  vz::esc::append_number(out, static_cast<unsigned>(height));
  for (std::size_t c = 0; c < colours.size(); ++c) {
    out += esc::kSixelColour;
    vz::esc::append_number(out, static_cast<unsigned>(c));
    out += ";2;";
    vz::esc::append_number(out, static_cast<unsigned>(sixel_percent(colours[c].r)));
    out += ';';
    vz::esc::append_number(out, static_cast<unsigned>(sixel_percent(colours[c].g)));
    out += ';';
    vz::esc::append_number(out, static_cast<unsigned>(sixel_percent(colours[c].b)));
  }

  const std::size_t colour_total = colours.size();
  // One byte per colour and grid column: bit k is set where row k of the current six has that
  // colour.
  std::vector<std::uint8_t> bits(colour_total * static_cast<std::size_t>(columns));
  std::vector<int> used(colour_total);
  SixelRuns runs(out);
  for (int line_top = 0; line_top < height; line_top += 6) {
    std::fill(bits.begin(), bits.end(), 0);
    std::fill(used.begin(), used.end(), 0);
    unsigned line_mask = 0;
    for (int k = 0; k < 6; ++k) {
      const int t = line_top + k;
      // The last line may be short: a height of 16 leaves rows 12 to 15, so the mask is 15 and its
      // sixel 'N'.
      if (t >= height) continue;
      line_mask |= 1u << k;
      const std::uint16_t* row = &index[static_cast<std::size_t>(row_of[static_cast<std::size_t>(t)] * columns)];
      for (int x = 0; x < columns; ++x) {
        bits[row[x] * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x)] |=
            static_cast<std::uint8_t>(1u << k);
        // Counts grid blocks, not terminal pixels, so wide columns weigh no more than narrow ones.
        // That affects only the output's size, since every other colour is painted over the fill.
        ++used[row[x]];
      }
    }
    if (line_top > 0) out += esc::kSixelNextLine;
    if (line_mask == 0) continue;
    // The commonest colour fills the whole line; the others are painted over it.
    const auto dominant = static_cast<std::size_t>(std::max_element(used.begin(), used.end()) - used.begin());
    out += esc::kSixelColour;
    vz::esc::append_number(out, static_cast<unsigned>(dominant));
    runs.add(sixel_of(line_mask), width);
    runs.end();
    for (std::size_t c = 0; c < colour_total; ++c) {
      if (c == dominant || used[c] == 0) continue;
      // Goes back to the left edge of the same six rows, so this colour lands on top of the fill.
      out += esc::kSixelReturn;
      out += esc::kSixelColour;
      vz::esc::append_number(out, static_cast<unsigned>(c));
      const std::uint8_t* own = &bits[c * static_cast<std::size_t>(columns)];
      // Columns without this colour still add their empty sixels, which keep the later ones in
      // place.
      for (int x = 0; x < columns; ++x) runs.add(sixel_of(own[x]), widths[static_cast<std::size_t>(x)]);
      runs.end();
    }
  }
  out += esc::kStringEnd;
  return out;
}

}  // namespace vz::pixels
