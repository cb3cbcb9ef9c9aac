// Where the adapter's three fonts come from: the ROM fonts, the console font standing in for what
// is missing, the synthetic set when nothing can be read; files that are no regular files refused
// without blocking.
#include "platform/fonts/builtin_fonts.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "pc/text_adapter.hpp"
#include "screen/charset.hpp"
#include "support/temp_folder.hpp"

namespace vz {
namespace {

namespace fs = std::filesystem;

const std::string kRomFolder = "/usr/share/fonts/pc";
const std::string kConsoleFont = "/usr/share/consolefonts/default8x16.psf.gz";

std::vector<std::uint8_t> glyph(const Font& f, int c) {
  const auto h = static_cast<std::ptrdiff_t>(f.height);
  return {f.glyphs.begin() + c * h, f.glyphs.begin() + (c + 1) * h};
}

// The runs of consecutive rows for which `has` holds.
template <typename Has>
int runs(const std::vector<std::uint8_t>& rows, Has has) {
  int count = 0;
  bool in = false;
  for (std::uint8_t row : rows) {
    if (has(row) && !in) ++count;
    in = has(row);
  }
  return count;
}

// The runs of ink along one row.
int ink_runs(std::uint8_t row) {
  int count = 0;
  for (int x = 0; x < 8; ++x)
    if (((row >> (7 - x)) & 1) != 0 && (x == 0 || ((row >> (8 - x)) & 1) == 0)) ++count;
  return count;
}

// A folder whose font files link to the files given.
void link_fonts(const testing::TempFolder& folder, const std::vector<std::string>& targets) {
  for (const std::string& t : targets) fs::create_symlink(t, folder / fs::path(t).filename().string());
}

// Every built height (8 to 32 through the wanted row counts 1 to 51) draws the double frames as
// double: the horizontal lines of ═ ╔ ╗ ╚ ╝ ╠ ╣ ╦ ╩ ╬ (the rows reaching the cell's side) are two
// runs of rows, and every row of ║ that is not a blank row of the height's table is two strokes. For the ROM fonts, and
// for the stand-ins that the console font gives when they are missing.
TEST(BuiltinFonts, DoubleFramesStayDoubleAtEveryHeight) {
  struct Set {
    const char* name;
    std::vector<std::string> files;
  };
  const std::vector<Set> sets = {
      {"ROM fonts",
       {kRomFolder + "/Px_IBM_VGA8.ttf", kRomFolder + "/Px_IBM_EGA8.ttf", kRomFolder + "/Px_IBM_BIOS.ttf"}},
      {"8 x 16 ROM font alone", {kRomFolder + "/Px_IBM_VGA8.ttf"}},
      {"console font alone", {kConsoleFont}},
  };
  for (const Set& set : sets) {
    SCOPED_TRACE(set.name);
    bool installed = true;
    for (const auto& f : set.files) installed = installed && fs::exists(f);
    if (!installed) {
      ADD_FAILURE() << "not installed (scripts/packages/build.txt lists the packages)";
      continue;
    }
    testing::TempFolder folder;
    link_fonts(folder, set.files);
    const BuiltinFonts fonts = load_builtin_fonts(folder.path());
    for (int wanted = 1; wanted <= 51; ++wanted) {
      TextAdapter screen(fonts);
      auto rows = static_cast<std::int16_t>(wanted);
      CHANGEFONT(screen, rows);
      const Font& font = screen.font();
      SCOPED_TRACE("height " + std::to_string(font.height));
      for (int code : {0xCD, 0xC9, 0xBB, 0xC8, 0xBC, 0xCC, 0xB9, 0xCB, 0xCA, 0xCE}) {
        const auto g = glyph(font, code);
        EXPECT_EQ(runs(g, [](std::uint8_t r) { return (r & 0x81) != 0; }), 2) << std::hex << code;
      }
      int stroked = 0;
      for (std::uint8_t row : glyph(font, 0xBA)) {
        if (row == 0) continue;  // the blank rows that heights 9 to 11 add
        EXPECT_EQ(ink_runs(row), 2);
        ++stroked;
      }
      EXPECT_GE(stroked, 8);
    }
  }
}

// Without the ROM fonts the console font is the 8 x 16 font and the two others are made from it
// by nearest row; without the 8 x 8 ROM font alone, only that one is.
TEST(BuiltinFonts, TheConsoleFontStandsInForMissingRomFonts) {
  if (!fs::exists(kConsoleFont) || !fs::exists(kRomFolder + "/Px_IBM_EGA8.ttf"))
    GTEST_FAIL() << "fonts not installed (scripts/packages/build.txt lists the packages)";
  testing::TempFolder folder;
  link_fonts(folder, {kConsoleFont, kRomFolder + "/Px_IBM_EGA8.ttf"});
  const BuiltinFonts fonts = load_builtin_fonts(folder.path());

  testing::TempFolder rom_only;
  link_fonts(rom_only, {kRomFolder + "/Px_IBM_EGA8.ttf"});
  const BuiltinFonts ega = load_builtin_fonts(rom_only.path());
  const BuiltinFonts synthetic = synthetic_fonts();
  EXPECT_EQ(ega.font8x14.glyphs, fonts.font8x14.glyphs) << "the 8 x 14 ROM font is read as it is";
  EXPECT_EQ(ega.font8x16.glyphs, synthetic.font8x16.glyphs) << "nothing stands in for the 8 x 16 font";
  EXPECT_EQ(ega.font8x8.glyphs, synthetic.font8x8.glyphs);

  // Letters by nearest row: row r of the 8 x 8 glyph is row 2r + 1 of the 8 x 16 one.
  for (int c : {0x41, 0x67, 0x01, 0xE1, 0xDB, 0xDC}) {
    const auto tall = glyph(fonts.font8x16, c);
    std::vector<std::uint8_t> want;
    for (std::size_t r = 0; r < 8; ++r) want.push_back(tall[2 * r + 1]);
    EXPECT_EQ(glyph(fonts.font8x8, c), want) << c;
  }
  EXPECT_NE(glyph(fonts.font8x16, 'A'), std::vector<std::uint8_t>(16, 0));
}

// FIFOs named like every font file: reading them would wait for a writer for ever. The fonts are
// read at once, as none.
TEST(BuiltinFonts, FontFilesThatAreNoRegularFilesAreRefusedWithoutBlocking) {
  testing::TempFolder folder;
  const std::vector<std::string> names = {"Px_IBM_VGA8.ttf",     "Px_IBM_EGA8.ttf",    "Px_IBM_BIOS.ttf",
                                          "default8x16.psfu.gz", "default8x16.psf.gz", "default8x16.psfu",
                                          "default8x16.psf"};
  for (const auto& name : names) ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
  auto loading = std::async(std::launch::async, [&folder] { return load_builtin_fonts(folder.path()); });
  if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "reading the fonts blocks on a FIFO";
    // Opening the other end lets a blocked open return, so the test can end.
    for (const auto& name : names) {
      const int fd = ::open((folder / name).c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }
  const BuiltinFonts fonts = loading.get();
  EXPECT_EQ(fonts.font8x16.glyphs, synthetic_fonts().font8x16.glyphs);
}

TEST(BuiltinFonts, NoReadableFontGivesTheSyntheticSet) {
  testing::TempFolder folder;
  folder.write("default8x16.psf.gz", "not a font");
  folder.write("Px_IBM_VGA8.ttf", "not a font either");
  const BuiltinFonts fonts = load_builtin_fonts(folder.path());
  const BuiltinFonts synthetic = synthetic_fonts();
  EXPECT_EQ(fonts.font8x8.glyphs, synthetic.font8x8.glyphs);
  EXPECT_EQ(fonts.font8x14.glyphs, synthetic.font8x14.glyphs);
  EXPECT_EQ(fonts.font8x16.glyphs, synthetic.font8x16.glyphs);
}

}  // namespace
}  // namespace vz
