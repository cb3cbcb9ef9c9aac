/*
 * Builds small PSF fonts byte by byte in a temporary folder, reads them back with
 * read_console_font and compares the glyphs of chosen codes with the rows that were written. The
 * rows come from formulas, so a glyph filed under the wrong code shows up as a mismatch. The
 * Unicode table that follows the glyphs decides which code gets which glyph, in both the
 * compressed PSF2 file and the plain PSF1 file.
 */
#include "platform/fonts/console_fonts.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"
#include "support/temp_folder.hpp"

namespace vz {
namespace {

std::vector<std::uint8_t> glyph(const Font& f, int c) {
  const auto h = static_cast<std::ptrdiff_t>(f.height);
  return {f.glyphs.begin() + c * h, f.glyphs.begin() + (c + 1) * h};
}

// Least significant byte first, as PSF headers store their numbers: 256 becomes 00 01 00 00.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Since 7 is odd, the 256 glyphs all differ in any given row, so no glyph can pass for another.
// Glyph 1, row 2 gives 7 + 62 + 1 = 70.
std::uint8_t pattern(int g, int row) {
  return static_cast<std::uint8_t>((g * 7 + row * 31 + 1) & 0xFF);
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A compressed PSF2 font whose glyphs lie in reverse code page 437 order: its Unicode table decides
// the order, a combining sequence names no character, and bytes 0, 32 and 255 stay blank.
TEST(ConsoleFonts, Psf2UnicodeTableOrdersTheGlyphs) {
  testing::TempFolder folder;
  std::vector<std::uint8_t> psf2 = {0x72, 0xB5, 0x4A, 0x86};
  // After the magic: version, header size, flags (1 announces the Unicode table), glyph count,
  // bytes per glyph, height and width. Four bytes and seven numbers make the 32 bytes that the
  // header size states.
  for (std::uint32_t v : {0u, 32u, 1u, 256u, 16u, 16u, 8u}) put32(psf2, v);
  for (int g = 0; g < 256; ++g)
    for (int j = 0; j < 16; ++j) psf2.push_back(pattern(g, j));
  for (int g = 0; g < 256; ++g) {
    std::string utf8;
    // Glyph g is named as code 255 - g, so code 65 must come back with the rows of glyph 190.
    utf8::append(utf8, cp437::glyph(static_cast<std::uint8_t>(255 - g)));
    psf2.insert(psf2.end(), utf8.begin(), utf8.end());
    psf2.push_back(0xFE);  // a combining sequence, which names no single character
    psf2.insert(psf2.end(), {'x', 'y'});
    psf2.push_back(0xFF);
  }
  const std::string gz_path = folder / "default8x16.psf.gz";
  gzFile gz = gzopen(gz_path.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, psf2.data(), static_cast<unsigned>(psf2.size()));
  gzclose(gz);

  const auto font = read_console_font(folder.path(), "default8x16", 16);
  ASSERT_TRUE(font);
  EXPECT_FALSE(read_console_font(folder.path(), "default8x16", 14)) << "a font of another height";
  for (int b : {0, 32, 255}) EXPECT_EQ(glyph(font->font, b), std::vector<std::uint8_t>(16, 0)) << b;
  for (int b : {1, 65, 120, 196, 219, 254}) {
    std::vector<std::uint8_t> want;
    for (int j = 0; j < 16; ++j) want.push_back(pattern(255 - b, j));
    EXPECT_EQ(glyph(font->font, b), want) << b;
    EXPECT_TRUE(font->present[static_cast<std::size_t>(b)]) << b;
  }
}

// An uncompressed PSF1 font whose table names only "A" and an empty "B": "A" takes its glyph, "B"
// and every character the table does not name count as missing.
TEST(ConsoleFonts, Psf1TableAndMissingGlyphs) {
  testing::TempFolder folder;
  std::vector<std::uint8_t> psf1 = {0x36, 0x04, 0x02, 16};
  for (int g = 0; g < 256; ++g)
    for (int j = 0; j < 16; ++j) psf1.push_back(g == 6 ? 0 : static_cast<std::uint8_t>(0x80 | j));
  for (int g = 0; g < 256; ++g) {
    // Names are 16-bit, low byte first, and FFFF ends each glyph's list, so a glyph without a name
    // still needs its terminator.
    if (g == 5) psf1.insert(psf1.end(), {'A', 0});
    if (g == 6) psf1.insert(psf1.end(), {'B', 0});
    psf1.insert(psf1.end(), {0xFF, 0xFF});
  }
  write_bytes(folder / "default8x16.psfu", psf1);
  const auto font = read_console_font(folder.path(), "default8x16", 16);
  ASSERT_TRUE(font);
  std::vector<std::uint8_t> a;
  for (int j = 0; j < 16; ++j) a.push_back(static_cast<std::uint8_t>(0x80 | j));
  EXPECT_EQ(glyph(font->font, 'A'), a);
  EXPECT_TRUE(font->present['A']);
  EXPECT_FALSE(font->present['B']);
  EXPECT_FALSE(font->present['C']);
  EXPECT_EQ(glyph(font->font, 'C'), std::vector<std::uint8_t>(16, 0));
}

TEST(ConsoleFonts, AFileThatIsNoFontReadsAsNone) {
  testing::TempFolder folder;
  folder.write("default8x16.psf.gz", "not a font");
  // The header promises 256 glyphs of 16 bytes, but only three bytes follow.
  write_bytes(folder / "short.psfu", {0x36, 0x04, 0x00, 16, 1, 2, 3});
  EXPECT_FALSE(read_console_font(folder.path(), "default8x16", 16));
  EXPECT_FALSE(read_console_font(folder.path(), "short", 16));
  EXPECT_FALSE(read_console_font(folder.path(), "missing", 16));
}

}  // namespace
}  // namespace vz
