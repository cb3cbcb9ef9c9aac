// Whole screens as the window and the snapshot command draw them with the ROM fonts, compared pixel
// for pixel with pictures checked by eye (VIDEZIZA_UPDATE_GOLDEN=1 rewrites them, packed as the
// snapshot command packs its pictures).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fonts/builtin_fonts.hpp"
#include "platform/png/png_file.hpp"
#include "platform/render/renderer.hpp"
#include "snap/key_names.hpp"
#include "snap/snapshot.hpp"

namespace vz {
namespace {

// An empty string when the picture matches the fixture, else what differs.
std::string compare_picture(const render::Picture& got, const std::string& name) {
  const std::string path = std::string(VIDEZIZA_FIXTURE_DIR) + "/pictures/" + name;
  const char* update = std::getenv("VIDEZIZA_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    return png::write_file(path, got, png::Replace::allowed, 1, png::Packing::smallest) ? "" : "cannot write " + path;
  }
  const auto want = png::read_file(path);
  if (!want) return "missing fixture " + path + " (run with VIDEZIZA_UPDATE_GOLDEN=1 to write it)";
  if (want->width != got.width || want->height != got.height)
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", fixture " +
           std::to_string(want->width) + "x" + std::to_string(want->height);
  int differ = 0;
  std::string first;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x)
      if (!(got.at(x, y) == want->at(x, y)) && differ++ == 0) first = std::to_string(x) + "," + std::to_string(y);
  if (differ == 0) return {};
  return std::to_string(differ) + " pixels differ, the first at " + first;
}

struct Screen {
  const char* fixture;
  const char* command_line;
  const char* keys;
  render::Phase phase = {};
};

TEST(GoldenPictures, WholeScreens) {
  const std::vector<Screen> screens = {
      {"meru_first_page.png", "MERU.HLP", ""},
      {"meru_help_panel.png", "MERU.HLP", "h"},
      {"cols40.png", "SAMPLES\\COLS40.TXT", ""},
      {"rows50.png", "SAMPLES\\ROWS50.TXT", ""},
      // 30 rows of 13 lines: the 10 scan lines below them show the border colour.
      {"german.png", "SAMPLES\\GERMAN.TXT", ""},
      // Double and single frames at 14 and 8 lines, the Greek letters, the blink's off phase.
      {"frames28.png", "TESTS\\FIXTURES\\PICTURES\\FRAMES28.TXT", ""},
      {"frames50.png", "TESTS\\FIXTURES\\PICTURES\\FRAMES50.TXT", ""},
      {"blink_off.png", "SAMPLES\\BLINK.TXT", "", render::Phase{false, false}},
  };
  const BuiltinFonts fonts = load_builtin_fonts({});
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.fixture);
    const auto keys = snap::parse_keys(s.keys);
    ASSERT_TRUE(keys);
    const snap::Snapshot shot = snap::take(VIDEZIZA_SOURCE_DIR, read_command_line(s.command_line), *keys, fonts);
    ASSERT_TRUE(shot.at_key_wait);
    EXPECT_EQ(compare_picture(render::render(shot.screen, s.phase), s.fixture), "");
  }
}

}  // namespace
}  // namespace vz
