#include "platform/browser/canvas_display.hpp"

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>

// The page's side (web/page.js): it puts the pixels into the canvas and the rows into the text
// layer.
// clang-format off
EM_JS(void, vz_page_draw, (const std::uint8_t* rgba, int x, int y, int w, int h, int phase), {
  Module.page.draw(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), x, y, w, h, phase);
});
EM_JS(void, vz_page_text, (const char* text, int length), {
  Module.page.text(UTF8ToString(text, length));
});
// clang-format on

namespace vz::browser {

bool CanvasDisplay::phase_changed(std::uint64_t now_us) const {
  return visible_phase(video_, render::phase_at(now_us)) != phase_;
}

std::uint64_t CanvasDisplay::next_change_us(std::uint64_t now_us) const {
  return next_visible_change_us(video_, now_us);
}

void CanvasDisplay::end(std::span<const std::string> /*final_lines*/) {
  // Nothing blinks after the end: the last picture shows the blinking text and the cursor.
  draw_in(render::Phase{});
}

void CanvasDisplay::draw(std::uint64_t now_us) {
  draw_in(visible_phase(video_, render::phase_at(now_us)));
}

void CanvasDisplay::draw_in(render::Phase phase) {
  // The whole picture is compared with the one shown, so the scrolls need no moving of pixels.
  video_.take_scrolls();
  render::Picture picture = render::render(video_, phase);
  const render::Rect d = drawn_ ? changed_part(shown_, picture) : render::Rect{0, 0, picture.width, picture.height};
  if (!d.empty()) {
    const int w = d.width();
    const int h = d.height();
    rgba_.resize(static_cast<std::size_t>(w * h * 4));
    std::uint8_t* out = rgba_.data();
    for (int y = d.top; y < d.bottom; ++y) {
      const render::Pixel* in = &picture.pixels[static_cast<std::size_t>(y * picture.width + d.left)];
      for (int x = 0; x < w; ++x) {
        // A pixel as one little-endian word (WebAssembly's order): blue and red change places,
        // alpha opaque.
        std::uint32_t v = 0;
        std::memcpy(&v, &in[x], 4);
        v = (v & 0x0000FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16) | 0xFF000000u;
        std::memcpy(out, &v, 4);
        out += 4;
      }
    }
    // The phase drawn, as bits: 1 blinking text shown, 2 the cursor shown.
    vz_page_draw(rgba_.data(), d.left, d.top, w, h, (phase.text_on ? 1 : 0) | (phase.cursor_on ? 2 : 0));
    ++frames_;
  }
  std::vector<std::string> rows = screen_rows(video_);
  if (rows != rows_) {
    std::string text;
    for (const std::string& row : rows) {
      text += row;
      text += '\n';
    }
    vz_page_text(text.data(), static_cast<int>(text.size()));
    rows_ = std::move(rows);
  }
  shown_ = std::move(picture);
  phase_ = phase;
  drawn_ = true;
}

}  // namespace vz::browser
