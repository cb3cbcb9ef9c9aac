// The snapshot run: the screen at the first wait after the last key, or the last screen when the
// program ends first; a polling loop with no key left is taken too, never run for ever.
#include "snap/snapshot.hpp"

#include <gtest/gtest.h>

#include "snap/key_names.hpp"
#include "startup/startup.hpp"
#include "support/golden.hpp"
#include "support/temp_folder.hpp"

namespace vz::snap {
namespace {

TEST(Snapshot, TakesTheScreenWhereTheKeysRunOut) {
  struct Case {
    const char* keys;
    bool at_key_wait;
    int rows;
  };
  const std::vector<Case> cases = {
      {"", true, 25},
      {"pgdn,down", true, 25},
      {"space", true, 25},  // the screensaver, polling for a key
      {"esc", false, 25},   // the program ends: its last screen
  };
  std::string first_row;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto keys = parse_keys(c.keys);
    ASSERT_TRUE(keys);
    const Snapshot shot = take(VIDEZIZA_SOURCE_DIR, read_command_line("MERU.HLP"), *keys, synthetic_fonts());
    EXPECT_EQ(shot.at_key_wait, c.at_key_wait);
    EXPECT_EQ(shot.exit_code, 0);
    EXPECT_EQ(shot.screen.rows(), c.rows);
    if (first_row.empty())
      first_row = testing::row_text(shot.screen, 1);
    else
      EXPECT_NE(testing::row_text(shot.screen, 1), first_row) << "the keys did not move the screen";
  }
}

// The arguments as the viewer takes them: a blank inside one is part of the name, a character
// beyond ASCII goes into code page 437.
TEST(Snapshot, TakesTheArgumentsAsTheViewerDoes) {
  testing::TempFolder folder;
  folder.write("my doc.dok", "TITEL=The blank one\r\n\r\ntext\r\n");
  folder.write("\u00e4.dok", "TITEL=The umlaut one\r\n\r\ntext\r\n");
  for (const auto& [argument, title] :
       {std::pair{"my doc.dok", "The blank one"}, std::pair{"\u00e4.dok", "The umlaut one"}}) {
    const std::vector<std::string> arguments{argument};
    const Snapshot shot = take(folder.path(), typed_command_line(arguments), {}, synthetic_fonts());
    EXPECT_TRUE(shot.at_key_wait) << argument;
    EXPECT_NE(testing::row_text(shot.screen, 0).find(title), std::string::npos) << testing::row_text(shot.screen, 0);
  }
}

}  // namespace
}  // namespace vz::snap
