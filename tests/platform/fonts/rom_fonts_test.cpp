// The ROM fonts as the viewer reads them (FreeType) against a second reading of the same files by
// another rasteriser: scripts/rom_glyphs.py reads their outlines itself and wrote a checksum of
// every glyph of every character height into tests/fixtures/rom_glyph_hashes.txt.
#include "platform/fonts/rom_fonts.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/fonts/builtin_fonts.hpp"
#include "screen/charset.hpp"
#include "support/temp_folder.hpp"

namespace vz {
namespace {

const std::string kRomFolder = "/usr/share/fonts/pc";

bool rom_fonts_installed() {
  for (const char* name : {"Px_IBM_VGA8.ttf", "Px_IBM_EGA8.ttf", "Px_IBM_BIOS.ttf"})
    if (!std::filesystem::exists(kRomFolder + "/" + name)) return false;
  return true;
}

std::uint32_t fnv1a(const std::uint8_t* rows, std::size_t n) {
  std::uint32_t h = 0x811C9DC5u;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ rows[i]) * 0x01000193u;
  return h;
}

// Height -> the checksum of each of its 256 glyphs.
std::map<int, std::vector<std::uint32_t>> read_table() {
  std::ifstream in(std::string(VIDEZIZA_FIXTURE_DIR) + "/rom_glyph_hashes.txt");
  std::map<int, std::vector<std::uint32_t>> table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    int height = 0;
    words >> height;
    std::vector<std::uint32_t>& hashes = table[height];
    std::string word;
    while (words >> word) hashes.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
  }
  return table;
}

// The codes whose glyph differs from the table, as "XX" hex, or empty.
std::string mismatches(const Font& font, const std::vector<std::uint32_t>& want) {
  if (want.size() != 256) return "no 256 checksums for height " + std::to_string(font.height);
  const auto h = static_cast<std::size_t>(font.height);
  std::string out;
  for (std::size_t c = 0; c < 256; ++c) {
    if (fnv1a(&font.glyphs[c * h], h) == want[c]) continue;
    char code[8];
    std::snprintf(code, sizeof code, " %02zX", c);
    out += code;
  }
  return out;
}

TEST(RomFonts, EveryGlyphOfEveryHeightMatchesTheSecondReading) {
  if (!rom_fonts_installed())
    GTEST_FAIL() << "fonts-pc and fonts-pc-extra are not installed (scripts/packages/build.txt)";
  const BuiltinFonts fonts = load_builtin_fonts({});
  const auto table = read_table();
  ASSERT_EQ(table.size(), 25u);

  // The heights that a wanted row count gives, built by the character set change.
  std::vector<bool> seen(33, false);
  for (int wanted = 1; wanted <= 51; ++wanted) {
    TextAdapter screen(fonts);
    auto rows = static_cast<std::int16_t>(wanted);
    CHANGEFONT(screen, rows);
    const Font& font = screen.font();
    if (seen[static_cast<std::size_t>(font.height)]) continue;
    seen[static_cast<std::size_t>(font.height)] = true;
    EXPECT_EQ(mismatches(font, table.at(font.height)), "") << "height " << font.height;
  }
  // The heights no row count gives (24, 27, 29, 31), built by the same nearest-row stretch.
  for (int h = 20; h <= 32; ++h) {
    if (seen[static_cast<std::size_t>(h)]) continue;
    std::vector<std::uint8_t> rows;
    for (int r = 1; r <= h; ++r) rows.push_back(static_cast<std::uint8_t>((32 * r + h) / (2 * h)));
    TextAdapter screen(fonts);
    ASSERT_TRUE(screen.load_builtin_rows(h, 16, rows));
    EXPECT_EQ(mismatches(screen.font(), table.at(h)), "") << "height " << h;
    seen[static_cast<std::size_t>(h)] = true;
  }
  for (int h = 8; h <= 32; ++h) EXPECT_TRUE(seen[static_cast<std::size_t>(h)]) << h;
}

// Each file is read at the size that makes its cells 8 pixels wide and only as a font of its own
// height; anything else named like a font gives nothing.
TEST(RomFonts, ReadOnlyAsPixelFontsOfTheirOwnHeight) {
  if (!rom_fonts_installed())
    GTEST_FAIL() << "fonts-pc and fonts-pc-extra are not installed (scripts/packages/build.txt)";
  struct Case {
    std::string name;
    int height;
    bool reads;
  };
  for (const Case& c : std::vector<Case>{{"Px_IBM_VGA8.ttf", 16, true},
                                         {"Px_IBM_EGA8.ttf", 14, true},
                                         {"Px_IBM_BIOS.ttf", 8, true},
                                         {"Px_IBM_VGA8.ttf", 14, false},
                                         {"Px_IBM_EGA8.ttf", 16, false},
                                         {"Px_IBM_BIOS.ttf", 16, false},
                                         {"Px_IBM_VGA8-2x.ttf", 16, false}}) {
    SCOPED_TRACE(c.name + " at " + std::to_string(c.height));
    const auto font = read_truetype_font(kRomFolder + "/" + c.name, c.height);
    ASSERT_EQ(font.has_value(), c.reads);
    if (!font) continue;
    for (int b = 0; b < 256; ++b) EXPECT_TRUE(font->present[static_cast<std::size_t>(b)]) << b;
    const auto h = static_cast<std::size_t>(c.height);
    // The full block fills the cell; the space is empty.
    EXPECT_EQ(std::vector<std::uint8_t>(font->font.glyphs.begin() + 219 * h, font->font.glyphs.begin() + 220 * h),
              std::vector<std::uint8_t>(h, 0xFF));
    EXPECT_EQ(std::vector<std::uint8_t>(font->font.glyphs.begin() + 32 * h, font->font.glyphs.begin() + 33 * h),
              std::vector<std::uint8_t>(h, 0));
  }

  testing::TempFolder folder;
  folder.write("text.ttf", "not a font at all");
  std::filesystem::create_directory(folder / "folder.ttf");
  ASSERT_EQ(::mkfifo((folder / "fifo.ttf").c_str(), 0600), 0);
  for (const char* name : {"text.ttf", "folder.ttf", "fifo.ttf", "missing.ttf"})
    EXPECT_FALSE(read_truetype_font(folder / name, 16)) << name;
}

}  // namespace
}  // namespace vz
