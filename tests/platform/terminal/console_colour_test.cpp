// The frame writer on the Linux console, replayed in a model of the kernel's console (its SGR
// handling as drivers/tty/vt/vt.c has it: csi_m, build_attr, the colour table and the 256- and
// 24-bit colour mappings): every cell must get the PC's own attribute byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/terminal/frame_writer.hpp"
#include "support/temp_folder.hpp"

namespace vz::term {
namespace {

// Plays a frame's bytes into an in-memory 80 by 25 screen and compares the attribute bytes there
// with those of the TextAdapter that the frame was drawn from. Bytes enter through feed, which
// sends control sequences to csi and sgr and characters to put; the pen, cursor and scroll margins
// carry over from one feed to the next, so a writer and its console have to stay paired for a
// whole run. The second test sends its frames to a kernel console through FreeConsole and reads
// the cells back, or skips where none can be had.
class ConsoleModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Parsing starts afresh on each call, so an escape sequence or a UTF-8 character must arrive
  // whole within one string.
  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        // Collects everything up to the final byte (40 to 7E hex), so an intermediate such as the
        // space in "2 q" ends up at the back of params, where csi looks for it.
        std::size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) params += bytes[j++];
        csi(params, bytes[j]);
        i = j + 1;
      } else if (b == 0x1b) {
        const char next = bytes[i + 1];
        if (next == '#') {
          // ESC # takes one more byte, so three are skipped; other two-byte escapes fall through
          // to the skip of two below.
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
        // A line feed keeps the column, as on a terminal without output processing; only '\r'
        // returns to column 0.
        index(true);
        ++i;
      } else {
        // The lead byte gives the UTF-8 length, so a multi-byte character fills one cell. Its
        // identity is dropped: the checks need to know only whether a cell is blank.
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
  // The pen's colours use three bits each, so the XORs simply set bit 7 for blink and bit 3 for
  // bold: colour 16 hex with bold gives 1E, and with blink too 9E. Half intensity leaves the byte
  // unchanged.
  unsigned char build_attr(Intensity intensity) const {
    unsigned a = color_;
    if (blink_) a ^= 0x80;
    if (intensity == kBold) a ^= 0x08;
    return static_cast<unsigned char>(a);
  }
  unsigned char erase_attr() const { return build_attr(kNormal); }
  // Keeps the channels above half of the largest one and takes brightness from that largest.
  // 255,255,85 gives hue 6 and bold, which is PC colour 14; 85,85,85 would be hue 7 but is turned
  // into bold black, colour 8. It overwrites intensity_, so a colour sent after SGR 1 decides the
  // bold anew.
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
  // Only the top bit of each channel counts, so 85,85,255 and 0,0,170 both give background 1. Bit
  // 7 of the attribute cannot come from here; it takes blink_.
  void rgb_background(int r, int g, int b) {
    color_ = (color_ & 0x0f) | static_cast<unsigned>((r & 0x80) >> 1 | (g & 0x80) >> 2 | (b & 0x80) >> 3);
  }

  // Parameters act from left to right on the pen and change no cell already written.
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
            // Palette indexes have red in bit 0, the PC's attribute has it in bit 2; going through
            // RGB reorders them. Index 14 becomes 85,255,255, which rgb_foreground turns into hue
            // 3 with bold, PC colour 11.
            r = n & 1 ? on : off, g = n & 2 ? on : off, b = n & 4 ? on : off;
          } else if (n < 232) {
            r = (n - 16) / 36 * 85 / 2, g = (n - 16) / 6 % 6 * 85 / 2, b = (n - 16) % 6 * 85 / 2;
          } else {
            r = g = b = n * 10 - 2312;
          }
          // Steps over the operands, which would otherwise be read as SGR codes of their own: the
          // 5 in 38;5;n would switch blinking on.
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
        // The table swaps the red and blue bits: SGR 31 is red, colour 4 on the PC. Intensity is
        // left alone, unlike with 38.
        color_ = (color_ & 0xf0) | static_cast<unsigned>(kColorTable[static_cast<std::size_t>(v - 30)]);
      } else if (v >= 40 && v <= 47) {
        color_ = (color_ & 0x0f) | static_cast<unsigned>(kColorTable[static_cast<std::size_t>(v - 40)] << 4);
      }
    }
  }

  void csi(const std::string& params, char final) {
    if (!params.empty() && (params[0] == '?' || params.back() == ' ')) return;  // modes, cursor shape
    // Starting with one zero makes p[0] exist even without parameters, and an omitted parameter
    // reads as 0.
    std::vector<int> p{0};
    for (char ch : params) {
      if (ch == ';')
        p.push_back(0);
      else
        p.back() = p.back() * 10 + (ch - '0');
    }
    // For counts and positions a missing or zero parameter means 1.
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
      case 'J':
        fill(row_, column_, kColumns);
        for (int r = row_ + 1; r < kRows; ++r) fill(r, 0, kColumns);
        break;
      // Margins arrive counted from 1 and are kept from 0, both inclusive; setting them also homes
      // the cursor.
      case 'r':
        top_ = params.empty() ? 0 : p[0] - 1;
        bottom_ = params.empty() ? kRows - 1 : p[1] - 1;
        row_ = column_ = 0;
        break;
      // Deleting or inserting a line moves the rows from the cursor to the bottom margin by one,
      // whatever count is given.
      case 'M': move_rows(row_, bottom_, true); break;
      case 'L': move_rows(row_, bottom_, false); break;
      default: ADD_FAILURE() << "unexpected CSI " << params << final;
    }
  }

  void fill(int r, int from, int to) {
    for (int c = from; c < to; ++c) {
      chars_[static_cast<std::size_t>(r * kColumns + c)] = ' ';
      // Erased cells take the current pen's background and blink, so the pen must be set before an
      // erase.
      attrs_[static_cast<std::size_t>(r * kColumns + c)] = erase_attr();
    }
  }
  // Source and destination overlap, hence a forward copy when moving up and a backward one when
  // moving down. The row left free is then erased with the current pen.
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
  // Rows scroll only when the cursor stands on the margin it is moving towards; elsewhere just the
  // cursor moves.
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
    // There is no wrap: after column 79 the cursor stays, and another character would overwrite
    // that cell.
    if (column_ < kColumns - 1) ++column_;
  }

  std::vector<char> chars_ = std::vector<char>(kRows * kColumns, ' ');
  std::vector<unsigned char> attrs_ = std::vector<unsigned char>(kRows * kColumns, 0x07);
  // The pen's background in the high nibble and foreground in the low one, without bold and blink,
  // which are merged in by build_attr.
  unsigned color_ = 0x07;
  Intensity intensity_ = kNormal;
  bool blink_ = false;
  int row_ = 0;
  int column_ = 0;
  int top_ = 0;
  int bottom_ = kRows - 1;
};

// The attribute byte the console must show for a cell: the PC's, where a blank must have its
// background nibble with the blink bit (the bright background where blinking is off, and in
// /dev/vcsa the same byte as the letters beside it); its foreground does not show. An erase keeps
// the pen's blink bit but not its bold, so a blank's foreground may differ.
void expect_pc_attributes(const TextAdapter& video, const ConsoleModel& console) {
  for (int r = 0; r < ConsoleModel::kRows; ++r) {
    for (int c = 0; c < ConsoleModel::kColumns; ++c) {
      const unsigned char want = video.cell_at(r, c).attr;
      const unsigned char got = console.attr(r, c);
      // The ASSERTs end this helper at the first wrong cell but not the calling test.
      if (console.blank(r, c))
        ASSERT_EQ(got & 0xF0, want & 0xF0) << r << "," << c << " (a blank)";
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
    // As 256 leaves 1 when divided by 3, the three cells i, i + 256 and i + 512 share an attribute
    // but differ in i % 3: one is blank and two are letters. The first 768 cells thus try every
    // attribute both ways.
    for (int i = 0; i < video.cell_count(); ++i)
      video.put(i, static_cast<std::uint8_t>(i % 3 == 2 ? ' ' : 'A' + i % 26), static_cast<std::uint8_t>(i % 256));
    FrameWriter writer(TerminalTraits{ColourDepth::pc16, false});
    ConsoleModel console;
    console.feed(writer.frame(video, {}, 25, 80));
    expect_pc_attributes(video, console);

    // Line steps and changed cells keep it so.
    for (int step = 0; step < 10; ++step) {
      // Rows 0 and 24 stay outside the scrolled region. The row refilled next is 23 or 1,
      // depending on the direction, with attributes that differ from step to step.
      video.scroll(1, 0, 23, 79, step % 3 != 0, 0x1E);
      for (int c = 0; c < 80; ++c)
        video.put((step % 3 != 0 ? 23 : 1) * 80 + c, 'a', static_cast<std::uint8_t>(step * 37 + c));
      console.feed(writer.frame(video, video.take_scrolls(), 25, 80));
      expect_pc_attributes(video, console);
    }
  }
}

// A screen with blinking rows (yellow on blue, white on red), blanks among their letters.
TextAdapter blinking_rows() {
  TextAdapter video;
  video.set_cursor_shape(TextAdapter::kCursorHidden);
  const std::string text = "  ALARM  the pump  stopped  ";
  for (int r = 0; r < 25; ++r) {
    // 9E and CF hex have the blink bit; every third row is 17, without it, so the pen has to
    // switch blinking on and off between rows.
    const auto attr = static_cast<std::uint8_t>(r % 3 == 0 ? 0x9E : r % 3 == 1 ? 0xCF : 0x17);
    for (int c = 0; c < 80; ++c)
      video.put(r * 80 + c, static_cast<std::uint8_t>(text[static_cast<std::size_t>(c) % text.size()]), attr);
  }
  return video;
}

// A virtual console of this machine that nobody uses, opened for the test and given back after.
class FreeConsole {
 public:
  // A step that fails leaves its reason and returns early, so that the test can skip; the
  // descriptors opened so far are still closed by the destructor.
  FreeConsole() {
    control_ = ::open("/dev/tty0", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (control_ < 0) {
      reason_ = "no virtual console here (/dev/tty0 cannot be opened)";
      return;
    }
    if (::ioctl(control_, VT_OPENQRY, &number_) != 0 || number_ <= 0) {
      reason_ = "no free virtual console";
      return;
    }
    // The device nodes of the free console, made where the test may make them.
    const std::string tty = folder_.path() + "/tty";
    const std::string vcsa = folder_.path() + "/vcsa";
    // Virtual console n is character device 4,n, and its screen with attributes is 7,128+n: for
    // console 8 that is 4,8 and 7,136.
    if (::mknod(tty.c_str(), S_IFCHR | 0600, makedev(4, static_cast<unsigned>(number_))) != 0 ||
        ::mknod(vcsa.c_str(), S_IFCHR | 0600, makedev(7, 128 + static_cast<unsigned>(number_))) != 0) {
      reason_ = "the console's device nodes cannot be made here";
      return;
    }
    tty_ = ::open(tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    vcsa_ = ::open(vcsa.c_str(), O_RDONLY | O_CLOEXEC);
    if (tty_ < 0 || vcsa_ < 0) {
      reason_ = "the free console cannot be opened";
      return;
    }
    termios t{};
    ::tcgetattr(tty_, &t);
    // With output processing on, the tty could turn "\n" into "\r\n" and so move the cursor to
    // another column than the writer meant.
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(tty_, TCSANOW, &t);
  }
  ~FreeConsole() {
    if (tty_ >= 0) ::close(tty_);
    if (vcsa_ >= 0) ::close(vcsa_);
    // The console's own descriptors are closed first, since the kernel refuses to free one in use.
    // The check on number_ matters: 0 would ask for all unused consoles to be freed.
    if (number_ > 0 && control_ >= 0) ::ioctl(control_, VT_DISALLOCATE, number_);
    if (control_ >= 0) ::close(control_);
  }
  FreeConsole(const FreeConsole&) = delete;
  FreeConsole& operator=(const FreeConsole&) = delete;

  // Empty when the console is ready, else why not.
  const std::string& reason() const { return reason_; }
  void write_all(const std::string& bytes) const {
    for (std::size_t done = 0; done < bytes.size();) {
      // A write may take only part of the bytes, so the loop goes on from where it stopped.
      const ssize_t n = ::write(tty_, bytes.data() + done, bytes.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<std::size_t>(n);
    }
    ::tcdrain(tty_);
  }
  // The rows, the columns, and the character and attribute bytes of every cell (/dev/vcsa).
  std::vector<unsigned char> read_screen() const {
    // Rows and columns are one byte each in the 4-byte header, so the buffer holds any screen.
    // Reading at offset 0 gives the whole screen on each call, and a failed read gives an empty
    // vector.
    std::vector<unsigned char> bytes(4 + 2 * 512 * 512);
    const ssize_t n = ::pread(vcsa_, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
  }

 private:
  testing::TempFolder folder_;
  int control_ = -1;
  int number_ = 0;
  int tty_ = -1;
  int vcsa_ = -1;
  std::string reason_;
};

// The same as read back from a real console of this machine, where there is one.
TEST(FrameWriterOnTheConsole, VcsaHoldsThePcsAttributesInBlinkingRows) {
  FreeConsole console;
  if (!console.reason().empty()) GTEST_SKIP() << console.reason();
  std::vector<unsigned char> screen = console.read_screen();
  ASSERT_GE(screen.size(), 4u);
  const int rows = screen[0];
  const int columns = screen[1];
  if (rows < 25 || columns < 80) GTEST_SKIP() << "the console is " << columns << " x " << rows;
  TextAdapter video = blinking_rows();
  FrameWriter writer(TerminalTraits{ColourDepth::pc16, false});
  console.write_all(writer.frame(video, {}, rows, columns));
  for (int step = 0; step < 4; ++step) {
    video.scroll(1, 0, 23, 79, step != 2, 0xCF);
    console.write_all(writer.frame(video, video.take_scrolls(), rows, columns));
  }
  screen = console.read_screen();
  ASSERT_EQ(screen.size(), 4u + 2u * static_cast<std::size_t>(rows * columns));
  // The 80 by 25 picture is expected in the middle of a larger console. With 30 rows of 100
  // columns, top is 2 and left 10, so the first cell's character is at 4 + 2 * 210 = 424 and its
  // attribute at 425.
  const int top = (rows - 25) / 2;
  const int left = (columns - 80) / 2;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const std::size_t at = 4 + 2 * static_cast<std::size_t>((top + r) * columns + left + c);
      const Cell want = video.cell_at(r, c);
      if (want.ch == ' ')
        ASSERT_EQ(screen[at + 1] & 0xF0, want.attr & 0xF0) << r << "," << c << " (a blank)";
      else
        ASSERT_EQ(screen[at + 1], want.attr) << r << "," << c;
    }
  }
}

}  // namespace
}  // namespace vz::term
