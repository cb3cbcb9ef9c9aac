// The frame writer on random adapter work in terminals from 1 x 1 to 320 x 120: no byte below 32
// (or DEL, or a C1 control) may leave except as part of the writer's own sequences, and libvterm
// fed the frames must show exactly the adapter.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adapter_on_screen.hpp"
#include "platform/terminal/frame_writer.hpp"
#include "vterm_screen.hpp"

namespace {

// The bytes of the input, read one value at a time; zeros once they run out.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  int next(int n) { return at_ < size_ ? data_[at_++] % n : 0; }
  int wide(int n) {
    const int high = next(256);
    return (high * 256 + next(256)) % n;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// Control bytes only inside the sequences the writer sends: CSI parameters and a final byte, IND,
// RI, DECDWL / DECSWL, CR and LF. No C1 control (U+0080..U+009F) among the glyphs.
void check_controls(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1b) {
      if (i + 1 >= out.size()) fail("a lone ESC at the end");
      const char next = out[i + 1];
      if (next == '[') {
        std::size_t j = i + 2;
        while (j < out.size() && static_cast<unsigned char>(out[j]) >= 0x20 &&
               static_cast<unsigned char>(out[j]) < 0x40)
          ++j;
        if (j >= out.size() || out[j] < 0x40 || out[j] > 0x7e) fail("a CSI sequence without its final byte");
        i = j;
      } else if (next == 'D' || next == 'M') {
        i += 1;
      } else if (next == '#' && i + 2 < out.size() && (out[i + 2] == '5' || out[i + 2] == '6')) {
        i += 2;
      } else {
        fail("an escape sequence the writer does not send");
      }
    } else if (b == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0) {
      fail("a C1 control among the glyphs");
    } else if ((b < 0x20 && b != '\r' && b != '\n') || b == 0x7f) {
      fail("control byte " + std::to_string(b) + " outside a sequence");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const bool direct = in.next(2) == 0;
  const bool dwl = in.next(2) == 0;
  int rows = 1 + in.next(120);
  int columns = 1 + in.wide(320);
  vz::TextAdapter video;
  vz::testing::VtScreen screen(rows, columns);
  screen.feed("\x1b[?1049h");
  vz::term::FrameWriter writer(
      vz::term::TerminalTraits{direct ? vz::term::ColourDepth::direct : vz::term::ColourDepth::indexed, true, dwl});
  auto present = [&] {
    const std::string out = writer.frame(video, video.take_scrolls(), rows, columns);
    check_controls(out);
    screen.feed(out);
    const std::string diff = vz::testing::difference(video, screen, direct, dwl);
    if (!diff.empty()) fail("the terminal differs from the adapter: " + diff);
  };
  while (in.more()) {
    switch (in.next(11)) {
      case 0:
      case 1: {
        const int start = in.wide(video.cell_count());
        const auto attr = static_cast<std::uint8_t>(in.next(256));
        for (int k = in.next(80); k >= 0; --k) video.put(start + k, static_cast<std::uint8_t>(in.next(256)), attr);
        break;
      }
      case 2: {
        const int top = in.next(video.rows());
        const int bottom = top + in.next(video.rows() - top);
        const bool full = in.next(4) != 0;
        const int left = full ? 0 : in.next(video.columns());
        const int right = full ? video.columns() - 1 : left + in.next(video.columns() - left);
        const bool up = in.next(2) == 0;
        const auto blank = static_cast<std::uint8_t>(in.next(256));
        for (int k = in.next(8); k >= 0; --k) video.scroll(top, left, bottom, right, up, blank);
        break;
      }
      case 3:
        video.set_palette(in.next(64), static_cast<std::uint8_t>(in.next(64)), static_cast<std::uint8_t>(in.next(64)),
                          static_cast<std::uint8_t>(in.next(64)));
        break;
      case 4:
        video.set_blinking(in.next(2) == 0);
        video.set_border_entry(in.next(64));
        break;
      case 5:
        video.set_cursor(in.next(video.rows() + 2), in.next(video.columns() + 2));
        video.set_cursor_shape(static_cast<std::uint16_t>(in.wide(65536)));
        break;
      case 6: video.set_mode(in.next(2) == 0 ? 40 : 80); break;
      case 7: {
        const int height = 8 + in.next(25);
        video.load_font(height, std::vector<std::uint8_t>(256 * static_cast<std::size_t>(height)));
        break;
      }
      case 8:
        rows = 1 + in.next(120);
        columns = 1 + in.wide(320);
        screen.resize(rows, columns);
        // As the display does on every resize signal: the terminal may have moved things.
        writer.invalidate();
        break;
      default: present(); break;
    }
  }
  present();
  return 0;
}
