#include "platform/terminal/terminal_colour.hpp"

#include "platform/terminal/escapes.hpp"

namespace vz::term {

namespace {

// xterm's cube levels: 0 then 95 + 40 * k.
constexpr std::uint8_t cube_level(int k) {
  return static_cast<std::uint8_t>(k == 0 ? 0 : 55 + 40 * k);
}

int distance(Rgb24 a, Rgb24 b) {
  const int dr = a.r - b.r;
  const int dg = a.g - b.g;
  const int db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

Rgb24 xterm256_rgb(std::uint8_t index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int n = index < 16 ? 0 : index - 16;
  return {cube_level(n / 36), cube_level((n / 6) % 6), cube_level(n % 6)};
}

std::uint8_t nearest_xterm256(Rgb24 c) {
  int best = 16;
  int best_distance = distance(c, xterm256_rgb(16));
  for (int i = 17; i < 256; ++i) {
    const int d = distance(c, xterm256_rgb(static_cast<std::uint8_t>(i)));
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return static_cast<std::uint8_t>(best);
}

ColourCode colour_code(Rgb palette_value, bool direct_colour) {
  const Rgb24 c = to_rgb24(palette_value);
  if (direct_colour) return (ColourCode{c.r} << 16) | (ColourCode{c.g} << 8) | c.b;
  return kIndexedFlag | nearest_xterm256(c);
}

void append_sgr_colour(std::string& out, bool background, ColourCode code) {
  if (code & kIndexedFlag)
    esc::append_sgr_indexed(out, background, static_cast<std::uint8_t>(code & 0xFF));
  else
    esc::append_sgr_direct(out, background, static_cast<std::uint8_t>(code >> 16), static_cast<std::uint8_t>(code >> 8),
                           static_cast<std::uint8_t>(code));
}

}  // namespace vz::term
