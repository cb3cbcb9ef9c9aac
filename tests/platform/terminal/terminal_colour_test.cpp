#include "platform/terminal/terminal_colour.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace vz::term {
namespace {

TEST(TerminalColour, SixBitLevelsScaleRoundedOverTheWholeRange) {
  for (int v = 0; v < 64; ++v)
    EXPECT_EQ(scale_6_to_8(static_cast<std::uint8_t>(v)), std::lround(v * 255.0 / 63.0)) << v;
}

TEST(TerminalColour, NearestOfThe256ColoursIsExactOnTheSetAndNeverASystemColour) {
  for (int i = 16; i < 256; ++i) EXPECT_EQ(nearest_xterm256(xterm256_rgb(static_cast<std::uint8_t>(i))), i) << i;
  EXPECT_EQ(nearest_xterm256({170, 0, 0}), 124);   // the PC's red: cube level 175
  EXPECT_EQ(nearest_xterm256({85, 85, 255}), 63);  // light blue: 95, 95, 255
  EXPECT_EQ(nearest_xterm256({0, 0, 0}), 16);
  EXPECT_EQ(nearest_xterm256({128, 128, 128}), 244);
  EXPECT_EQ(nearest_xterm256({135, 135, 135}), 102) << "a grey may be a grey of the cube";
}

bool is_grey(std::uint8_t index) {
  const Rgb888 c = xterm256_rgb(index);
  return c.r == c.g && c.g == c.b;
}

// Every step of a fade (each of the 16 PC colours scaled from black to its full value) keeps its
// hue in 256 colours: a coloured entry is never shown as a grey other than black, and a blue one
// never gets more red or green than blue.
TEST(TerminalColour, FadesKeepTheirHueIn256Colours) {
  for (int c = 0; c < 16; ++c) {
    const Rgb666 full = TextAdapter::standard_palette_entry(TextAdapter::standard_colour_entry(c));
    if (full.r == full.g && full.g == full.b) continue;
    for (int step = 1; step <= 63; ++step) {
      auto part = [step](std::uint8_t v) { return static_cast<std::uint8_t>(v * step / 63); };
      const Rgb666 level{part(full.r), part(full.g), part(full.b)};
      const std::uint8_t index = nearest_xterm256(to_rgb888(level));
      EXPECT_TRUE(index == 16 || !is_grey(index)) << "colour " << c << " step " << step << " gives " << int(index);
      if (full.r == 0 && full.g == 0) {
        const Rgb888 got = xterm256_rgb(index);
        EXPECT_TRUE(got.r == 0 && got.g == 0) << "blue step " << step << " gives " << int(index);
      }
    }
  }
  EXPECT_EQ(xterm256_rgb(nearest_xterm256(to_rgb888(Rgb666{0, 0, 21}))), (Rgb888{0, 0, 95})) << "dark navy stays blue";
}

// What every one of the 262,144 palette values is shown as (the nearest of the 256 colours, the
// nearest PC colour with and without the bright ones, the luminance to its last bit), as a
// fingerprint of the choices made with the C library's cube root and power: the own arithmetic
// that took their place chooses exactly the same.
TEST(TerminalColour, EveryPaletteValueKeepsItsChoices) {
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) {
      hash = (hash ^ ((v >> (8 * k)) & 0xFF)) * 1099511628211ull;
    }
  };
  for (std::uint8_t r = 0; r < 64; ++r)
    for (std::uint8_t g = 0; g < 64; ++g)
      for (std::uint8_t b = 0; b < 64; ++b) {
        const Rgb666 value{r, g, b};
        const Rgb888 c = to_rgb888(value);
        add(nearest_xterm256(c));
        add(static_cast<std::uint32_t>(nearest_pc_colour(c, true)));
        add(static_cast<std::uint32_t>(nearest_pc_colour(c, false)));
        const float light = luminance(value);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &light, sizeof bits);
        add(bits);
      }
  EXPECT_EQ(hash, 1491153799301937778u);
}

TEST(TerminalColour, NearestPcColourIsExactOnThePcColoursAndDarkWhereAsked) {
  for (int c = 0; c < 16; ++c) {
    const Rgb888 value = to_rgb888(TextAdapter::standard_palette_entry(TextAdapter::standard_colour_entry(c)));
    EXPECT_EQ(nearest_pc_colour(value, true), c);
    const int dark = nearest_pc_colour(value, false);
    EXPECT_LT(dark, 8) << c;
    // A dark colour is itself; the light blue to light magenta keep their hue.
    if (c < 8 || (c >= 9 && c <= 13)) {
      EXPECT_EQ(dark, c & 7) << c;
    }
  }
}

TEST(TerminalColour, CodesNameDirectIndexedOrConsoleColour) {
  const Rgb666 grey{42, 42, 42};
  struct Case {
    ColourDepth depth;
    bool background;
    Rgb666 value;
    std::string sgr;
  };
  const Case cases[] = {
      {ColourDepth::direct, false, grey, "38;2;170;170;170"},
      {ColourDepth::indexed, true, grey, "48;5;" + std::to_string(nearest_xterm256({170, 170, 170}))},
      {ColourDepth::pc16, false, grey, "37;22"},
      {ColourDepth::pc16, false, Rgb666{63, 63, 21}, "33;1"},  // yellow: bold brown
      {ColourDepth::pc16, true, Rgb666{0, 0, 42}, "44;25"},    // blue: SGR 44
      {ColourDepth::pc16, true, Rgb666{63, 21, 21}, "41;5"},   // light red background: the blink bit
      {ColourDepth::ansi16, false, Rgb666{63, 63, 21}, "93"},
      {ColourDepth::ansi16, true, Rgb666{63, 21, 21}, "101"},
      {ColourDepth::ansi16, true, Rgb666{0, 0, 42}, "44"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_sgr_colour(out, c.background, colour_code(c.value, c.depth, c.background, false));
    EXPECT_EQ(out, c.sgr);
  }
}

// One colour: the luminance of what is shown orders the colours as the eye does.
TEST(TerminalColour, LuminanceOrdersThePcColoursAsSeen) {
  auto of = [](int c) { return luminance(TextAdapter::standard_palette_entry(TextAdapter::standard_colour_entry(c))); };
  EXPECT_EQ(of(0), 0.0f);
  EXPECT_FLOAT_EQ(of(15), 1.0f);
  EXPECT_LT(of(1), of(7)) << "blue is darker than light grey";
  EXPECT_LT(of(8), of(7)) << "dark grey is darker than light grey";
  EXPECT_LT(of(1), of(4)) << "blue is darker than red";
  EXPECT_LT(of(7), of(14)) << "light grey is darker than yellow";
  EXPECT_EQ(luminance(Rgb666{10, 20, 30}), luminance(Rgb666{10, 20, 30}));
}

// The pen's attributes change by what comes on, or by SGR 0 and what stays on, as a VT100 knows
// no SGR 22, 25 or 27.
TEST(TerminalColour, OneColourPenChangesInVt100Terms) {
  struct Case {
    std::optional<OneColourPen> from;
    OneColourPen to;
    const char* sgr;
  };
  const Case cases[] = {
      {std::nullopt, {}, "0"},
      {std::nullopt, {true, false, true}, "0;1;7"},
      {OneColourPen{}, {}, ""},
      {OneColourPen{}, {false, false, true}, "7"},
      {OneColourPen{false, false, true}, {true, true, true}, "1;5"},
      {OneColourPen{true, false, true}, {true, false, false}, "0;1"},
      {OneColourPen{false, true, false}, {false, false, false}, "0"},
      {OneColourPen{true, true, true}, {true, true, true}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(one_colour_sgr(c.from, c.to), c.sgr);
}

}  // namespace
}  // namespace vz::term
