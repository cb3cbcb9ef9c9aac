// Where the adapter's three fonts come from: the ROM fonts, the console font standing in for what
// is missing, the synthetic set when nothing can be read; files that are no regular files refused
// without blocking.
#include "platform/fonts/builtin_fonts.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/fonts/freetype_calls.hpp"
#include "platform/posix/shared_library.hpp"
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

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned be16(const std::string& b, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 8 | static_cast<unsigned char>(b[at + 1]);
}
std::size_t be32(const std::string& b, std::size_t at) {
  return std::size_t{be16(b, at)} << 16 | be16(b, at + 2);
}

// The offset of a table in a TrueType file.
std::size_t table(const std::string& font, const char* tag) {
  for (std::size_t i = 0; i < be16(font, 4); ++i)
    if (font.compare(12 + 16 * i, 4, tag) == 0) return be32(font, 12 + 16 * i + 8);
  return 0;
}

// The TrueType font with the outline of character c taken out (no contours: the glyph draws
// nothing), as a damaged file loses it.
std::string without_outline(std::string font, char32_t c) {
  const FreeTypeCalls* ft = freetype_calls();
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (ft == nullptr || ft->init(&library) != 0) return {};
  unsigned index = 0;
  if (ft->new_memory_face(library, reinterpret_cast<const FT_Byte*>(font.data()), static_cast<FT_Long>(font.size()), 0,
                          &face) == 0) {
    index = ft->get_char_index(face, c);
    ft->done_face(face);
  }
  ft->done(library);
  const std::size_t head = table(font, "head");
  const std::size_t loca = table(font, "loca");
  const std::size_t glyf = table(font, "glyf");
  if (index == 0 || head == 0 || loca == 0 || glyf == 0) return {};
  const bool long_offsets = be16(font, head + 50) == 1;
  const std::size_t at =
      glyf + (long_offsets ? be32(font, loca + 4 * index) : 2 * std::size_t{be16(font, loca + 2 * index)});
  font[at] = 0;
  font[at + 1] = 0;
  return font;
}

// A ROM font that a damaged file leaves blank is not used: cut before its letters (FreeType reads
// such a file, every glyph blank), the console font is the 8 x 16 font and a note says why; one
// glyph without its outline is taken from the console font, the others from the ROM font.
TEST(BuiltinFonts, BlankRomGlyphsAreTakenFromTheConsoleFont) {
  const std::string vga = kRomFolder + "/Px_IBM_VGA8.ttf";
  if (!fs::exists(kConsoleFont) || !fs::exists(vga))
    GTEST_FAIL() << "fonts not installed (scripts/packages/build.txt lists the packages)";
  const auto fonts_of = [](const std::vector<std::string>& targets,
                           const std::vector<std::pair<std::string, std::string>>& files) {
    testing::TempFolder folder;
    link_fonts(folder, targets);
    for (const auto& [name, bytes] : files) folder.write(name, bytes);
    return load_builtin_fonts(folder.path()).font8x16;
  };
  const Font rom = fonts_of({vga}, {});
  const Font console = fonts_of({kConsoleFont}, {});
  const std::string bytes = file_bytes(vga);
  take_library_notes();

  const Font cut = fonts_of({kConsoleFont}, {{"Px_IBM_VGA8.ttf", bytes.substr(0, bytes.size() / 2)}});
  EXPECT_EQ(cut.glyphs, console.glyphs);
  const auto notes = take_library_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("Px_IBM_VGA8.ttf draws no letters"), std::string::npos) << notes[0];

  // A letter that the two fonts draw differently, so that the one shown tells where it came from.
  int letter = 'A';
  for (int c = 'A'; c <= 'z'; ++c)
    if (glyph(rom, c) != glyph(console, c)) {
      letter = c;
      break;
    }
  const std::string damaged = without_outline(bytes, static_cast<char32_t>(letter));
  ASSERT_FALSE(damaged.empty());
  const Font completed = fonts_of({kConsoleFont}, {{"Px_IBM_VGA8.ttf", damaged}});
  for (int c = 1; c < 255; ++c) EXPECT_EQ(glyph(completed, c), glyph(c == letter ? console : rom, c)) << "glyph " << c;
  EXPECT_NE(glyph(completed, letter), std::vector<std::uint8_t>(16, 0));
  EXPECT_TRUE(take_library_notes().empty());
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
