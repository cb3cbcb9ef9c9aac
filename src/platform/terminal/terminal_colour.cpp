/*
 * Turns a palette colour into a colour code and that code into SGR parameter text. The colour is
 * widened to 24 bits, then kept as it is or matched against one of two tables of OKLab values,
 * which are built on first use and shared by later searches. The chosen number is stored with a
 * flag bit naming its kind, and the writing side reads that flag to pick the SGR form. One-colour
 * output takes a separate path, through luminance and the pen difference.
 */
#include "platform/terminal/terminal_colour.hpp"

#include <array>
#include <cmath>

#include "platform/terminal/escapes.hpp"

namespace vz::term {

namespace {

// xterm's cube levels: 0 then 95 + 40 * k.
constexpr std::uint8_t cube_level(int k) {
  // The formula starts at k = 1, which gives 95, and reaches 255 at k = 5; k = 0 would give 55, so
  // it is set apart.
  return static_cast<std::uint8_t>(k == 0 ? 0 : 55 + 40 * k);
}

struct Lab {
  float l = 0;
  float a = 0;
  float b = 0;
};

// Undoes the sRGB curve, giving 0 to 1. Values up to 10 (10 / 255 is about 0.039) take the
// straight part, 11 and above the power.
float linear(std::uint8_t v) {
  const float c = static_cast<float>(v) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// sRGB to OKLab (Björn Ottosson's matrices).
Lab to_oklab(Rgb888 c) {
  const float r = linear(c.r);
  const float g = linear(c.g);
  const float b = linear(c.b);
  const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
  const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
  const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// OKLab distance with the hue counted four times: the 256 colours are sparse near black, where a
// plain distance picks a colour of another hue that is as dark, rather than the one of the same
// hue.
float distance(const Lab& x, const Lab& y) {
  // The result stays squared: it is only compared with other distances, so a root would not change
  // the order.
  const float dl = x.l - y.l;
  const float da = x.a - y.a;
  const float db = x.b - y.b;
  return dl * dl + 4.0f * (da * da + db * db);
}

bool is_grey(Rgb888 c) {
  return c.r == c.g && c.g == c.b;
}

// Entries 0 to 15 stay zero, which equals black, so a search must start at 16 or it could return
// an index whose real colour is unknown.
const std::array<Lab, 256>& xterm_labs() {
  static const std::array<Lab, 256> labs = [] {
    std::array<Lab, 256> t{};
    for (int i = 16; i < 256; ++i)
      t[static_cast<std::size_t>(i)] = to_oklab(xterm256_rgb(static_cast<std::uint8_t>(i)));
    return t;
  }();
  return labs;
}

const std::array<Lab, 16>& pc_labs() {
  static const std::array<Lab, 16> labs = [] {
    std::array<Lab, 16> t{};
    for (int c = 0; c < 16; ++c)
      t[static_cast<std::size_t>(c)] =
          to_oklab(to_rgb888(TextAdapter::standard_palette_entry(TextAdapter::standard_colour_entry(c))));
    return t;
  }();
  return labs;
}

// The console's SGR colour numbers name red as 1 and blue as 4; the PC's colour numbers the other
// way round (the kernel's color_table swaps them back).
constexpr int ansi_of_pc(int c) {
  // Swaps bits 0 and 2 and keeps bit 1: PC 4 (red) becomes 1, PC 6 becomes 3. The bright bit is
  // dropped, so callers handle it themselves.
  return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
}

}  // namespace

Rgb888 xterm256_rgb(std::uint8_t index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  // Indices below 16 give black. Index 196 gives n = 180, so levels 5, 0, 0: pure red.
  const int n = index < 16 ? 0 : index - 16;
  return {cube_level(n / 36), cube_level((n / 6) % 6), cube_level(n % 6)};
}

std::uint8_t nearest_xterm256(Rgb888 c) {
  const Lab want = to_oklab(c);
  const auto& labs = xterm_labs();
  // A colour is never shown as a grey (but black): a fade of blue stays blue down to black.
  const bool coloured = !is_grey(c);
  int best = 16;
  float best_distance = distance(want, labs[16]);
  for (int i = 17; i < 256; ++i) {
    // This skips the greys inside the cube, such as 59 (95, 95, 95), as well as the ramp. Black
    // stays reachable because 16 is the starting best.
    if (coloured && is_grey(xterm256_rgb(static_cast<std::uint8_t>(i)))) continue;
    const float d = distance(want, labs[static_cast<std::size_t>(i)]);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return static_cast<std::uint8_t>(best);
}

int nearest_pc_colour(Rgb888 c, bool bright_allowed) {
  const Lab want = to_oklab(c);
  const auto& labs = pc_labs();
  int best = 0;
  float best_distance = distance(want, labs[0]);
  for (int i = 1; i < (bright_allowed ? 16 : 8); ++i) {
    const float d = distance(want, labs[static_cast<std::size_t>(i)]);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

ColourCode colour_code(Rgb666 palette_value, ColourDepth depth, bool background, bool blinking) {
  const Rgb888 c = to_rgb888(palette_value);
  switch (depth) {
    case ColourDepth::direct: return (ColourCode{c.r} << 16) | (ColourCode{c.g} << 8) | c.b;
    case ColourDepth::indexed: return kIndexedFlag | nearest_xterm256(c);
    case ColourDepth::pc16:
      // A blinking background is limited to colours 0 to 7, because the bright bit would be sent
      // as blink.
      return kPcColourFlag | static_cast<ColourCode>(nearest_pc_colour(c, !(background && blinking)));
    case ColourDepth::ansi16: return kAnsiColourFlag | static_cast<ColourCode>(nearest_pc_colour(c, true));
  }
  return 0;
}

void append_sgr_colour(std::string& out, bool background, ColourCode code) {
  if (code & kAnsiColourFlag) {
    const int pc = static_cast<int>(code & 15);
    // Bright colours lie 60 above the dark ones: foreground 9 gives 30 + 60 + 4 = 94, background
    // 12 gives 101.
    esc::append_number(out, static_cast<unsigned>((background ? 40 : 30) + (pc & 8 ? 60 : 0) + ansi_of_pc(pc & 7)));
  } else if (code & kPcColourFlag) {
    const int pc = static_cast<int>(code & 15);
    esc::append_sgr_console(out, background, ansi_of_pc(pc & 7), (pc & 8) != 0);
  } else if (code & kIndexedFlag) {
    esc::append_sgr_indexed(out, background, static_cast<std::uint8_t>(code & 0xFF));
  } else {
    esc::append_sgr_direct(out, background, static_cast<std::uint8_t>(code >> 16), static_cast<std::uint8_t>(code >> 8),
                           static_cast<std::uint8_t>(code));
  }
}

float luminance(Rgb666 palette_value) {
  const Rgb888 c = to_rgb888(palette_value);
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

std::string one_colour_sgr(const std::optional<OneColourPen>& from, const OneColourPen& to) {
  if (from == to) return {};
  const bool off = !from || (from->bold && !to.bold) || (from->blink && !to.blink) || (from->reversed && !to.reversed);
  // After a full reset nothing counts as already on, so attributes that stay are sent again: from
  // bold and reversed to reversed alone gives the reset, then reverse.
  const OneColourPen had = off ? OneColourPen{} : *from;
  std::string out{off ? esc::kSgrAllOff : ""};
  auto add = [&out](bool on, bool was, std::string_view sgr) {
    if (!on || was) return;
    if (!out.empty()) out += ';';
    out += sgr;
  };
  add(to.bold, had.bold, esc::kSgrBold);
  add(to.blink, had.blink, esc::kSgrBlink);
  add(to.reversed, had.reversed, esc::kSgrReverse);
  return out;
}

}  // namespace vz::term
