/*
 * Checks that load_builtin_fonts gives fonts of 8, 14 and 16 rows in code page 437 order, whether
 * it finds installed fonts, hand-built PSF files or junk. An environment variable steers the
 * loader, so each test sets up a FontDir before it loads. The hand-built 8 x 16 file takes its
 * rows from a formula, which lets the test work out the expected rows of a byte again and compare
 * them.
 */
#include "platform/posix/console_fonts.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"
#include "support/harness.hpp"

namespace vz {
namespace {

// Sets VIDEZIZA_FONTDIR (or removes it) for one test and puts the former value back.
class FontDir {
 public:
  explicit FontDir(const std::optional<std::string>& folder) {
    // The value is copied into a string, since the pointer from getenv may go stale once setenv
    // changes the variable.
    if (const char* old = std::getenv("VIDEZIZA_FONTDIR")) old_ = old;
    if (folder)
      setenv("VIDEZIZA_FONTDIR", folder->c_str(), 1);
    else
      unsetenv("VIDEZIZA_FONTDIR");
  }
  ~FontDir() {
    // A variable that was not set is removed again; an empty value would be a different state.
    if (old_)
      setenv("VIDEZIZA_FONTDIR", old_->c_str(), 1);
    else
      unsetenv("VIDEZIZA_FONTDIR");
  }
  FontDir(const FontDir&) = delete;
  FontDir& operator=(const FontDir&) = delete;

 private:
  std::optional<std::string> old_;
};

std::vector<std::uint8_t> glyph(const Font& f, int c) {
  // Glyphs lie end to end, one byte a row: glyph 65 of a 16-row font is bytes 1040 to 1055.
  const auto h = static_cast<std::ptrdiff_t>(f.height);
  return {f.glyphs.begin() + c * h, f.glyphs.begin() + (c + 1) * h};
}

bool blank(const std::vector<std::uint8_t>& rows) {
  for (auto r : rows)
    if (r != 0) return false;
  return true;
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// As 7 is odd, two different glyphs below 256 differ in each row, and neighbouring rows differ by
// 31, so no glyph is blank. Glyph 190, row 0 gives 1331 & 0xFF = 0x33.
std::uint8_t pattern(int g, int row) {
  return static_cast<std::uint8_t>((g * 7 + row * 31 + 1) & 0xFF);
}

TEST(ConsoleFonts, RealConsoleFontsLoadInCodePage437Order) {
  if (!std::filesystem::exists("/usr/share/consolefonts/default8x16.psf.gz") &&
      !std::filesystem::exists("/usr/share/consolefonts/default8x16.psfu.gz"))
    GTEST_SKIP() << "no console fonts installed";
  // Without the variable, a folder set by whoever runs the tests cannot change which fonts are
  // loaded.
  FontDir dir(std::nullopt);
  const BuiltinFonts fonts = load_builtin_fonts();
  for (const Font* f : {&fonts.font8x8, &fonts.font8x14, &fonts.font8x16}) {
    SCOPED_TRACE("height " + std::to_string(f->height));
    ASSERT_EQ(f->glyphs.size(), 256u * static_cast<std::size_t>(f->height));
    EXPECT_EQ(glyph(*f, 219), std::vector<std::uint8_t>(static_cast<std::size_t>(f->height), 0xFF));
    for (int b = 0; b < 256; ++b) {
      const bool should_be_blank = b == 0 || b == 32 || b == 255;
      EXPECT_EQ(blank(glyph(*f, b)), should_be_blank) << "byte " << b;
    }
    // The top half block (223) fills the upper rows only, the lower half block (220) the lower.
    EXPECT_EQ(glyph(*f, 223).front(), 0xFF);
    EXPECT_EQ(glyph(*f, 223).back(), 0x00);
    EXPECT_EQ(glyph(*f, 220).front(), 0x00);
    EXPECT_EQ(glyph(*f, 220).back(), 0xFF);
  }
}

// A folder with a compressed PSF2 8 x 16 font whose glyphs lie in reverse code page 437 order, and an
// uncompressed PSF1 8 x 8 font that names only "A" and an empty "B": the tables decide the order,
// and what the smaller fonts lack or hold empty is scaled down from the 8 x 16 font by nearest row.
TEST(ConsoleFonts, UnicodeTablesOrderTheGlyphsAndTheLargeFontFillsGaps) {
  testing::TempFolder folder;

  std::vector<std::uint8_t> psf2 = {0x72, 0xB5, 0x4A, 0x86};
  // Version 0, a header of 32 bytes, flag 1 for a Unicode table, 256 glyphs of 16 bytes, height
  // 16, width 8.
  for (std::uint32_t v : {0u, 32u, 1u, 256u, 16u, 16u, 8u}) put32(psf2, v);
  for (int g = 0; g < 256; ++g)
    for (int j = 0; j < 16; ++j) psf2.push_back(pattern(g, j));
  // Entry g names the character of byte 255 - g, so byte 65 must be drawn by glyph 190.
  for (int g = 0; g < 256; ++g) {
    std::string utf8;
    utf8::append(utf8, cp437::glyph(static_cast<std::uint8_t>(255 - g)));
    psf2.insert(psf2.end(), utf8.begin(), utf8.end());
    psf2.push_back(0xFE);  // a combining sequence, which names no single character
    // Bytes 120 and 121 are checked below: a loader that took x and y from these sequences would
    // give them the wrong glyph.
    psf2.insert(psf2.end(), {'x', 'y'});
    psf2.push_back(0xFF);
  }
  const std::string gz_path = folder.path() + "/default8x16.psf.gz";
  gzFile gz = gzopen(gz_path.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, psf2.data(), static_cast<unsigned>(psf2.size()));
  gzclose(gz);

  // Mode 2 announces a Unicode table; its entries are 16-bit values, low byte first, each list
  // ended by 0xFFFF.
  std::vector<std::uint8_t> psf1 = {0x36, 0x04, 0x02, 8};
  for (int g = 0; g < 256; ++g)
    for (int j = 0; j < 8; ++j) psf1.push_back(g == 6 ? 0 : static_cast<std::uint8_t>(0x80 | j));
  for (int g = 0; g < 256; ++g) {
    if (g == 5) psf1.insert(psf1.end(), {'A', 0});
    if (g == 6) psf1.insert(psf1.end(), {'B', 0});
    psf1.insert(psf1.end(), {0xFF, 0xFF});
  }
  std::ofstream(folder.path() + "/Uni2-VGA8.psfu", std::ios::binary)
      .write(reinterpret_cast<const char*>(psf1.data()), static_cast<std::streamsize>(psf1.size()));

  FontDir dir(folder.path());
  const BuiltinFonts fonts = load_builtin_fonts();

  for (int b : {0, 32, 255}) {
    EXPECT_TRUE(blank(glyph(fonts.font8x16, b))) << b;
    EXPECT_TRUE(blank(glyph(fonts.font8x8, b))) << b;
  }
  for (int b : {1, 65, 66, 120, 121, 196, 219, 254}) {
    std::vector<std::uint8_t> want16, want14, want8;
    for (int j = 0; j < 16; ++j) want16.push_back(pattern(255 - b, j));
    // The middle of each target row picks the source row: row 3 gives 7 * 16 / 28 = 4, so source
    // row 3 is skipped. With 8 rows the same rule gives the odd rows, 2 * r + 1.
    for (int r = 0; r < 14; ++r) want14.push_back(want16[static_cast<std::size_t>((2 * r + 1) * 16 / 28)]);
    for (int r = 0; r < 8; ++r)
      want8.push_back(b == 'A' ? static_cast<std::uint8_t>(0x80 | r) : want16[static_cast<std::size_t>(2 * r + 1)]);
    EXPECT_EQ(glyph(fonts.font8x16, b), want16) << b;
    EXPECT_EQ(glyph(fonts.font8x14, b), want14) << b;
    EXPECT_EQ(glyph(fonts.font8x8, b), want8) << b;
  }
}

TEST(ConsoleFonts, NoReadableFontGivesTheSyntheticSet) {
  testing::TempFolder folder;
  folder.write("default8x16.psf.gz", "not a font");
  FontDir dir(folder.path());
  const BuiltinFonts fonts = load_builtin_fonts();
  const BuiltinFonts synthetic = synthetic_fonts();
  EXPECT_EQ(fonts.font8x8.glyphs, synthetic.font8x8.glyphs);
  EXPECT_EQ(fonts.font8x14.glyphs, synthetic.font8x14.glyphs);
  EXPECT_EQ(fonts.font8x16.glyphs, synthetic.font8x16.glyphs);
}

}  // namespace
}  // namespace vz
