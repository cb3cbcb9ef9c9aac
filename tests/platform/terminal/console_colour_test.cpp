// The frame writer on the Linux console, replayed in a model of the kernel's console (its SGR
// handling as drivers/tty/vt/vt.c has it: csi_m, build_attr, the colour table and the 256- and
// 24-bit colour mappings): every cell must get the PC's own attribute byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/terminal/frame_writer.hpp"

namespace vz::term {
namespace {

// Replays the writer's bytes into a grid of characters and attribute bytes. feed() splits the
// bytes into sequences and printable characters, csi() moves the cursor, erases or scrolls, and
// sgr() changes the current colours. Cells take those colours only when they are written or
// erased, so the order of the bytes decides the result. State lasts from one feed() to the next,
// which lets a later frame send only its changes.
class ConsoleModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // A sequence must be complete within one call, as no partial sequence is carried over. One cut
  // off inside its parameters reaches csi() with a zero final byte, which normally fails the test.
  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) params += bytes[j++];
        csi(params, bytes[j]);
        i = j + 1;
      } else if (b == 0x1b) {
        // ESC # has a third byte to skip. ESC D and ESC M move down and up with scrolling, and
        // other two-byte sequences are passed over without effect.
        const char next = bytes[i + 1];
        if (next == '#') {
          i += 3;
          continue;
        }
        if (next == 'D') index(true);
        if (next == 'M') index(false);
        i += 2;
      } else if (b == '\r') {
        column_ = 0;
        ++i;
      } else if (b == '\n') {
        index(true);
        ++i;
      } else {
        // The lead byte gives the length of the UTF-8 character, so a multi-byte glyph fills one
        // cell. The glyph itself is not kept: blank() needs only to tell a space from the rest.
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        put(b == ' ' ? ' ' : 'x');
        i += static_cast<std::size_t>(length);
      }
    }
  }

  unsigned char attr(int r, int c) const { return attrs_[static_cast<std::size_t>(r * kColumns + c)]; }
  bool blank(int r, int c) const { return chars_[static_cast<std::size_t>(r * kColumns + c)] == ' '; }

 private:
  enum Intensity { kNormal, kBold, kHalf };
  // drivers/tty/vt/vt.c: color_table, build_attr, rgb_foreground / rgb_background, rgb_from_256.
  static constexpr std::array<int, 8> kColorTable{0, 4, 2, 6, 1, 5, 3, 7};
  // Bit 7 comes only from blinking and bit 3 only from bold, since color_ holds just the two 3-bit
  // hues. Yellow on blue is color_ 0x16 and becomes 0x1E with bold, 0x9E with blinking too. kHalf
  // leaves the byte as it is.
  unsigned char build_attr(Intensity intensity) const {
    unsigned a = color_;
    if (blink_) a ^= 0x80;
    if (intensity == kBold) a ^= 0x08;
    return static_cast<unsigned char>(a);
  }
  // Erased cells keep the background and the blink bit but drop bold.
  unsigned char erase_attr() const { return build_attr(kNormal); }
  // A component counts when it is above half the largest one. 255,255,85 gives hue 6 and bold,
  // colour 14. Dark grey 85,85,85 would come out as hue 7, so it is turned into black with bold,
  // colour 8.
  void rgb_foreground(int r, int g, int b) {
    const int max = std::max({r, g, b});
    int hue = 0;
    if (r > max / 2) hue |= 4;
    if (g > max / 2) hue |= 2;
    if (b > max / 2) hue |= 1;
    if (hue == 7 && max <= 0x55) {
      hue = 0;
      intensity_ = kBold;
    } else {
      intensity_ = max > 0xaa ? kBold : kNormal;
    }
    color_ = (color_ & 0xf0) | static_cast<unsigned>(hue);
  }
  // Only the top bit of each component counts, so 85,85,255 gives plain blue, 0x10. A bright
  // background can't be reached this way; bit 7 has to come from blinking.
  void rgb_background(int r, int g, int b) {
    color_ = (color_ & 0x0f) | static_cast<unsigned>((r & 0x80) >> 1 | (g & 0x80) >> 2 | (b & 0x80) >> 3);
  }

  void sgr(const std::vector<int>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const int v = p[i];
      if (v == 0) {
        color_ = 0x07;
        intensity_ = kNormal;
        blink_ = false;
      } else if (v == 1) {
        intensity_ = kBold;
      } else if (v == 2) {
        intensity_ = kHalf;
      } else if (v == 22) {
        intensity_ = kNormal;
      } else if (v == 5) {
        blink_ = true;
      } else if (v == 25) {
        blink_ = false;
      } else if ((v == 38 || v == 48) && i + 1 < p.size()) {
        int r = 0, g = 0, b = 0;
        if (p[i + 1] == 5 && i + 2 < p.size()) {
          const int n = p[i + 2];
          if (n < 16) {
            const int on = n < 8 ? 0xaa : 0xff, off = n < 8 ? 0 : 0x55;
            r = n & 1 ? on : off, g = n & 2 ? on : off, b = n & 4 ? on : off;
          } else if (n < 232) {
            // Cube levels 0 to 5 become level x 85 / 2, rounded down. 208 is 5,2,0 and so
            // 212,85,0, which rgb_foreground() turns into hue 4 with bold, colour 12.
            r = (n - 16) / 36 * 85 / 2, g = (n - 16) / 6 % 6 * 85 / 2, b = (n - 16) % 6 * 85 / 2;
          } else {
            r = g = b = n * 10 - 2312;
          }
          // Steps over the colour's own parameters, or the 5 in 38;5;n would be taken for
          // blinking.
          i += 2;
        } else if (p[i + 1] == 2 && i + 4 < p.size()) {
          r = p[i + 2], g = p[i + 3], b = p[i + 4];
          i += 4;
        }
        if (v == 38)
          rgb_foreground(r, g, b);
        else
          rgb_background(r, g, b);
      } else if (v == 39) {
        color_ = (color_ & 0xf0) | 0x07;
      } else if (v == 49) {
        color_ = color_ & 0x0f;
      } else if (v >= 30 && v <= 37) {
        // SGR numbers its colours with red in bit 0, the PC with blue there, so 31 (red) becomes 4
        // and 34 (blue) becomes 1.
        color_ = (color_ & 0xf0) | static_cast<unsigned>(kColorTable[static_cast<std::size_t>(v - 30)]);
      } else if (v >= 40 && v <= 47) {
        color_ = (color_ & 0x0f) | static_cast<unsigned>(kColorTable[static_cast<std::size_t>(v - 40)] << 4);
      }
    }
  }

  void csi(const std::string& params, char final) {
    if (!params.empty() && (params[0] == '?' || params.back() == ' ')) return;  // modes, cursor shape
    // Starting with one zero makes an empty list act as parameter 0, so a bare CSI m resets the
    // colours.
    std::vector<int> p{0};
    for (char ch : params) {
      if (ch == ';')
        p.push_back(0);
      else
        p.back() = p.back() * 10 + (ch - '0');
    }
    // A missing or zero count means 1. H and r count from 1, the fields from 0.
    const int n = std::max(p[0], 1);
    switch (final) {
      case 'm': sgr(p); break;
      case 'H':
        row_ = n - 1;
        column_ = p.size() > 1 ? std::max(p[1], 1) - 1 : 0;
        break;
      case 'C': column_ = std::min(column_ + n, kColumns - 1); break;
      case 'X': fill(row_, column_, std::min(column_ + n, kColumns)); break;
      case 'K': fill(row_, column_, kColumns); break;
      // J and K erase from the cursor onwards whatever their parameter, and M and L move by one
      // row whatever their count.
      case 'J':
        fill(row_, column_, kColumns);
        for (int r = row_ + 1; r < kRows; ++r) fill(r, 0, kColumns);
        break;
      case 'r':
        // Both margins are inclusive. Setting them also homes the cursor, so the writer has to
        // position it again afterwards.
        top_ = params.empty() ? 0 : p[0] - 1;
        bottom_ = params.empty() ? kRows - 1 : p[1] - 1;
        row_ = column_ = 0;
        break;
      case 'M': move_rows(row_, bottom_, true); break;
      case 'L': move_rows(row_, bottom_, false); break;
      default: ADD_FAILURE() << "unexpected CSI " << params << final;
    }
  }

  void fill(int r, int from, int to) {
    for (int c = from; c < to; ++c) {
      chars_[static_cast<std::size_t>(r * kColumns + c)] = ' ';
      attrs_[static_cast<std::size_t>(r * kColumns + c)] = erase_attr();
    }
  }
  // The source and target rows overlap, so moving up copies from the front and moving down from
  // the back; the other direction would overwrite rows before they were copied. The freed row is
  // filled in the colours in effect at that moment.
  void move_rows(int top, int bottom, bool up) {
    auto row = [this](int r) { return static_cast<std::ptrdiff_t>(r * kColumns); };
    auto move = [&](auto& v) {
      if (up)
        std::copy(v.begin() + row(top + 1), v.begin() + row(bottom + 1), v.begin() + row(top));
      else
        std::copy_backward(v.begin() + row(top), v.begin() + row(bottom), v.begin() + row(bottom + 1));
    };
    move(chars_);
    move(attrs_);
    fill(up ? bottom : top, 0, kColumns);
  }
  // At a margin the region scrolls and the cursor stays on its row; elsewhere only the row
  // changes. The column is kept, so a line feed alone doesn't return to column 0.
  void index(bool down) {
    if (down && row_ == bottom_)
      move_rows(top_, bottom_, true);
    else if (!down && row_ == top_)
      move_rows(top_, bottom_, false);
    else
      row_ += down ? 1 : -1;
  }
  void put(char ch) {
    chars_[static_cast<std::size_t>(row_ * kColumns + column_)] = ch;
    attrs_[static_cast<std::size_t>(row_ * kColumns + column_)] = build_attr(intensity_);
    // There is no wrapping: after column 79 the cursor stays there, and another character would
    // overwrite that cell.
    if (column_ < kColumns - 1) ++column_;
  }

  std::vector<char> chars_ = std::vector<char>(kRows * kColumns, ' ');
  std::vector<unsigned char> attrs_ = std::vector<unsigned char>(kRows * kColumns, 0x07);
  unsigned color_ = 0x07;
  Intensity intensity_ = kNormal;
  bool blink_ = false;
  int row_ = 0;
  int column_ = 0;
  int top_ = 0;
  int bottom_ = kRows - 1;
};

// The attribute byte the console must show for a cell: the PC's, where a blank shows only its
// background nibble (with the blink bit, which is the bright background where blinking is off).
void expect_pc_attributes(const TextAdapter& video, const ConsoleModel& console) {
  // The first wrong cell ends this function, but not the test that called it.
  for (int r = 0; r < ConsoleModel::kRows; ++r) {
    for (int c = 0; c < ConsoleModel::kColumns; ++c) {
      const unsigned char want = video.cell_at(r, c).attr;
      const unsigned char got = console.attr(r, c);
      if (console.blank(r, c))
        ASSERT_EQ(got & 0x70, want & 0x70) << r << "," << c;
      else
        ASSERT_EQ(got, want) << r << "," << c;
    }
  }
}

TEST(FrameWriterOnTheConsole, EveryAttributeByteIsThePcsOwn) {
  for (bool blinking : {true, false}) {
    TextAdapter video;
    video.set_blinking(blinking);
    video.set_cursor_shape(TextAdapter::kCursorHidden);
    // Every third cell is a space. As 3 and 256 have no common factor, any 768 cells in a row show
    // each attribute byte on both a blank and a letter, and the screen has 2000.
    for (int i = 0; i < video.cell_count(); ++i)
      video.put(i, static_cast<std::uint8_t>(i % 3 == 2 ? ' ' : 'A' + i % 26), static_cast<std::uint8_t>(i % 256));
    FrameWriter writer(TerminalTraits{ColourDepth::pc16, false});
    ConsoleModel console;
    console.feed(writer.frame(video, {}, 25, 80));
    expect_pc_attributes(video, console);

    // Line steps and changed cells keep it so.
    for (int step = 0; step < 10; ++step) {
      // Steps 0, 3, 6 and 9 scroll rows 1 to 23 down and refill row 1; the others scroll up and
      // refill row 23. Rows 0 and 24 must stay untouched, which tests the margins as well as the
      // colours.
      video.scroll(1, 0, 23, 79, step % 3 != 0, 0x1E);
      for (int c = 0; c < 80; ++c)
        video.put((step % 3 != 0 ? 23 : 1) * 80 + c, 'a', static_cast<std::uint8_t>(step * 37 + c));
      // The same writer and console go on from the previous frame, so an error left by one step
      // can still show up in a later comparison.
      console.feed(writer.frame(video, video.take_scrolls(), 25, 80));
      expect_pc_attributes(video, console);
    }
  }
}

}  // namespace
}  // namespace vz::term
