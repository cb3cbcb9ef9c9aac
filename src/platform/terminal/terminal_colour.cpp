#include "platform/terminal/terminal_colour.hpp"

#include <array>
#include <bit>
#include <cstdint>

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

// The sRGB transfer function undone for every 8-bit level v: c / 12.92 up to c = 0.04045, else
// ((c + 0.055) / 1.055) ^ 2.4, with c = v / 255, worked out in float and written here to the bit,
// so that the viewer needs no maths library.
constexpr std::array<float, 256> kLinear{{
    0x0p+0f,         0x1.3e4568p-12f, 0x1.3e4568p-11f, 0x1.dd681cp-11f, 0x1.3e4568p-10f, 0x1.8dd6c2p-10f,
    0x1.dd681cp-10f, 0x1.167cbap-9f,  0x1.3e4568p-9f,  0x1.660e16p-9f,  0x1.8dd6c2p-9f,  0x1.b6a31ap-9f,
    0x1.e1e31ap-9f,  0x1.07c38cp-8f,  0x1.1fcc2cp-8f,  0x1.390ffap-8f,  0x1.53936ep-8f,  0x1.6f5adep-8f,
    0x1.8c6a92p-8f,  0x1.aac6c2p-8f,  0x1.ca7382p-8f,  0x1.eb74ep-8f,   0x1.06e76ap-7f,  0x1.18c2a4p-7f,
    0x1.2b4e06p-7f,  0x1.3e8b7cp-7f,  0x1.527cd6p-7f,  0x1.6723eep-7f,  0x1.7c8292p-7f,  0x1.929a86p-7f,
    0x1.a96d8ep-7f,  0x1.c0fd62p-7f,  0x1.d94bbep-7f,  0x1.f25a44p-7f,  0x1.06155p-6f,   0x1.135f3ep-6f,
    0x1.210bb6p-6f,  0x1.2f1b8ap-6f,  0x1.3d8f84p-6f,  0x1.4c6866p-6f,  0x1.5ba6fap-6f,  0x1.6b4c02p-6f,
    0x1.7b584p-6f,   0x1.8bcc72p-6f,  0x1.9ca956p-6f,  0x1.adefaap-6f,  0x1.bfa02p-6f,   0x1.d1bb72p-6f,
    0x1.e44258p-6f,  0x1.f73582p-6f,  0x1.054ad2p-5f,  0x1.0f31b8p-5f,  0x1.194fccp-5f,  0x1.23a55ep-5f,
    0x1.2e32c6p-5f,  0x1.38f85cp-5f,  0x1.43f678p-5f,  0x1.4f2d64p-5f,  0x1.5a9d76p-5f,  0x1.6647p-5f,
    0x1.722a56p-5f,  0x1.7e47c6p-5f,  0x1.8a9fa2p-5f,  0x1.973238p-5f,  0x1.a3ffdep-5f,  0x1.b108d4p-5f,
    0x1.be4d6ep-5f,  0x1.cbcdfcp-5f,  0x1.d98ac8p-5f,  0x1.e7841ep-5f,  0x1.f5ba52p-5f,  0x1.0216cep-4f,
    0x1.096f2ap-4f,  0x1.10e66p-4f,   0x1.187c94p-4f,  0x1.2031ecp-4f,  0x1.28068ap-4f,  0x1.2ffa94p-4f,
    0x1.380e2cp-4f,  0x1.404176p-4f,  0x1.489496p-4f,  0x1.5107aep-4f,  0x1.599aep-4f,   0x1.624e5p-4f,
    0x1.6b2224p-4f,  0x1.741676p-4f,  0x1.7d2b6ap-4f,  0x1.866124p-4f,  0x1.8fb7c4p-4f,  0x1.992f6cp-4f,
    0x1.a2c83ep-4f,  0x1.ac8258p-4f,  0x1.b65ddep-4f,  0x1.c05aeep-4f,  0x1.ca79aap-4f,  0x1.d4ba32p-4f,
    0x1.df1ca4p-4f,  0x1.e9a122p-4f,  0x1.f447dp-4f,   0x1.ff10c2p-4f,  0x1.04fe0ep-3f,  0x1.0a85p-3f,
    0x1.101d46p-3f,  0x1.15c6fp-3f,   0x1.1b820ap-3f,  0x1.214ea8p-3f,  0x1.272cd6p-3f,  0x1.2d1ca4p-3f,
    0x1.331e2p-3f,   0x1.39315ap-3f,  0x1.3f566p-3f,   0x1.458d46p-3f,  0x1.4bd612p-3f,  0x1.5230d8p-3f,
    0x1.589dap-3f,   0x1.5f1c82p-3f,  0x1.65ad88p-3f,  0x1.6c50c2p-3f,  0x1.73063cp-3f,  0x1.79ce06p-3f,
    0x1.80a82cp-3f,  0x1.8794bep-3f,  0x1.8e93c8p-3f,  0x1.95a55cp-3f,  0x1.9cc984p-3f,  0x1.a4004ep-3f,
    0x1.ab49ccp-3f,  0x1.b2a606p-3f,  0x1.ba1516p-3f,  0x1.c196f8p-3f,  0x1.c92bcp-3f,   0x1.d0d37ep-3f,
    0x1.d88e4p-3f,   0x1.e05c18p-3f,  0x1.e83d08p-3f,  0x1.f0312p-3f,   0x1.f8387p-3f,   0x1.002984p-2f,
    0x1.044078p-2f,  0x1.08611ap-2f,  0x1.0c8b74p-2f,  0x1.10bf8ap-2f,  0x1.14fd64p-2f,  0x1.194506p-2f,
    0x1.1d967ap-2f,  0x1.21f1c2p-2f,  0x1.2656e8p-2f,  0x1.2ac5fp-2f,   0x1.2f3ee2p-2f,  0x1.33c1c4p-2f,
    0x1.384e9cp-2f,  0x1.3ce56ep-2f,  0x1.418644p-2f,  0x1.463124p-2f,  0x1.4ae61p-2f,   0x1.4fa512p-2f,
    0x1.546e3p-2f,   0x1.59416ep-2f,  0x1.5e1ed2p-2f,  0x1.630666p-2f,  0x1.67f83p-2f,   0x1.6cf43p-2f,
    0x1.71fa6ep-2f,  0x1.770af2p-2f,  0x1.7c25c2p-2f,  0x1.814ae2p-2f,  0x1.867a5ap-2f,  0x1.8bb42ep-2f,
    0x1.90f866p-2f,  0x1.964706p-2f,  0x1.9ba016p-2f,  0x1.a1039ap-2f,  0x1.a67198p-2f,  0x1.abea16p-2f,
    0x1.b16d1ap-2f,  0x1.b6faa8p-2f,  0x1.bc92cap-2f,  0x1.c23582p-2f,  0x1.c7e2d6p-2f,  0x1.cd9acep-2f,
    0x1.d35d6cp-2f,  0x1.d92abap-2f,  0x1.df02bap-2f,  0x1.e4e574p-2f,  0x1.ead2ecp-2f,  0x1.f0cb28p-2f,
    0x1.f6ce2ep-2f,  0x1.fcdc04p-2f,  0x1.017a5ap-1f,  0x1.048c1cp-1f,  0x1.07a34ep-1f,  0x1.0abff2p-1f,
    0x1.0de20cp-1f,  0x1.11099ep-1f,  0x1.1436acp-1f,  0x1.176936p-1f,  0x1.1aa14p-1f,   0x1.1ddecep-1f,
    0x1.2121e2p-1f,  0x1.246a7cp-1f,  0x1.27b8a2p-1f,  0x1.2b0c56p-1f,  0x1.2e659ap-1f,  0x1.31c472p-1f,
    0x1.3528dep-1f,  0x1.3892e2p-1f,  0x1.3c0282p-1f,  0x1.3f77bep-1f,  0x1.42f29cp-1f,  0x1.46731cp-1f,
    0x1.49f94p-1f,   0x1.4d850cp-1f,  0x1.511682p-1f,  0x1.54ada6p-1f,  0x1.584a7ap-1f,  0x1.5bedp-1f,
    0x1.5f953cp-1f,  0x1.63432ep-1f,  0x1.66f6d8p-1f,  0x1.6ab04p-1f,   0x1.6e6f66p-1f,  0x1.72344cp-1f,
    0x1.75fef8p-1f,  0x1.79cf6ap-1f,  0x1.7da5a4p-1f,  0x1.8181a8p-1f,  0x1.85637cp-1f,  0x1.894b2p-1f,
    0x1.8d3896p-1f,  0x1.912be2p-1f,  0x1.952504p-1f,  0x1.992402p-1f,  0x1.9d28dcp-1f,  0x1.a13396p-1f,
    0x1.a5443p-1f,   0x1.a95aaep-1f,  0x1.ad7714p-1f,  0x1.b1996p-1f,   0x1.b5c19ap-1f,  0x1.b9efcp-1f,
    0x1.be23d8p-1f,  0x1.c25ddcp-1f,  0x1.c69ddep-1f,  0x1.cae3d2p-1f,  0x1.cf2fc6p-1f,  0x1.d381acp-1f,
    0x1.d7d99ap-1f,  0x1.dc377ep-1f,  0x1.e09b7p-1f,   0x1.e5055ep-1f,  0x1.e9755cp-1f,  0x1.edeb5cp-1f,
    0x1.f26772p-1f,  0x1.f6e98cp-1f,  0x1.fb71cp-1f,   0x1p+0f,
}};

constexpr float linear(std::uint8_t v) {
  return kLinear[v];
}

// The cube root of x (0 or more), rounded to float: a first guess from the exponent's bits, then
// Newton's steps in double, each doubling the correct digits (five reach double's precision).
constexpr float cube_root(float x) {
  if (!(x > 0.0f)) return 0.0f;
  const auto bits = std::bit_cast<std::uint32_t>(x) / 3 + 0x2A514067u;
  double y = std::bit_cast<float>(bits);
  const double value = x;
  for (int step = 0; step < 5; ++step) y = (2.0 * y + value / (y * y)) / 3.0;
  return static_cast<float>(y);
}

// sRGB to OKLab (Björn Ottosson's matrices).
constexpr Lab to_oklab(Rgb888 c) {
  const float r = linear(c.r);
  const float g = linear(c.g);
  const float b = linear(c.b);
  const float l = cube_root(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
  const float m = cube_root(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
  const float s = cube_root(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// OKLab distance with the hue counted four times: the 256 colours are sparse near black, where a
// plain distance picks a colour of another hue that is as dark, rather than the one of the same
// hue.
constexpr float distance(const Lab& x, const Lab& y) {
  const float dl = x.l - y.l;
  const float da = x.a - y.a;
  const float db = x.b - y.b;
  return dl * dl + 4.0f * (da * da + db * db);
}

constexpr bool is_grey(Rgb888 c) {
  return c.r == c.g && c.g == c.b;
}

// The colours of the 256-colour set that a search may give, in OKLab: first those that are not a
// grey, then the greys (the cube's six and the ramp's 24), each part in index order.
struct XtermColours {
  std::array<Lab, 240> labs{};
  std::array<std::uint8_t, 240> index{};
  int coloured = 0;  // how many come before the greys
};

// The colour that xterm shows for index 16..255 (index 0..15 as 16).
constexpr Rgb888 xterm_colour(std::uint8_t index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int n = index < 16 ? 0 : index - 16;
  return {cube_level(n / 36), cube_level((n / 6) % 6), cube_level(n % 6)};
}

// Worked out by the compiler: the program does none of it.
constexpr XtermColours make_xterm_colours() {
  XtermColours t;
  std::size_t n = 0;
  for (const bool grey : {false, true})
    for (int i = 16; i < 256; ++i) {
      const Rgb888 c = xterm_colour(static_cast<std::uint8_t>(i));
      if (is_grey(c) != grey) continue;
      t.labs[n] = to_oklab(c);
      t.index[n] = static_cast<std::uint8_t>(i);
      ++n;
    }
  t.coloured = static_cast<int>(n) - 30;
  return t;
}

constexpr XtermColours kXtermColours = make_xterm_colours();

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
  return xterm_colour(index);
}

std::uint8_t nearest_xterm256(Rgb888 c) {
  const Lab want = to_oklab(c);
  const XtermColours& colours = kXtermColours;
  // A colour is never shown as a grey (but black): a fade of blue stays blue down to black.
  const int candidates = is_grey(c) ? 240 : colours.coloured;
  // The lowest index wins a tie, as a search in index order would have it.
  int best = 0;
  float best_distance = distance(want, colours.labs[0]);
  for (int k = 1; k < candidates; ++k) {
    const float d = distance(want, colours.labs[static_cast<std::size_t>(k)]);
    if (d < best_distance || (d == best_distance && colours.index[static_cast<std::size_t>(k)] <
                                                        colours.index[static_cast<std::size_t>(best)])) {
      best = k;
      best_distance = d;
    }
  }
  std::uint8_t found = colours.index[static_cast<std::size_t>(best)];
  // Black (16) is the one grey a colour may become: it comes first in index order.
  if (candidates < 240 && distance(want, colours.labs[static_cast<std::size_t>(colours.coloured)]) <= best_distance)
    found = 16;
  return found;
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
