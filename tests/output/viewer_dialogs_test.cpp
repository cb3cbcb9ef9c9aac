// The print and save dialogs as the viewer opens them: through its keys, and gone again at the
// next key wait.
#include <gtest/gtest.h>

#include <string>

#include "support/golden.hpp"
#include "support/harness.hpp"

namespace vz {
namespace {

using testing::ProgramRun;
using testing::row_attrs;
using testing::row_text;

TEST(ViewerDialogs, PrintKeyPrintsTheDocumentAndTheWindowComesBack) {
  ProgramRun run;
  run.folder.write("DOC.TXT", testing::dos_text({"[14,1 Title", "plain line"}));
  run.keys("d\r");
  run.key(ordinary_key(27));
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);

  const auto& bytes = run.machine.printer.bytes;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Title\r\nplain line\r\n");
  ASSERT_EQ(run.screens.size(), 3u);
  EXPECT_NE(row_text(run.screens[1].screen, 11).find("Ensure you printer is online."), std::string::npos);
  EXPECT_EQ(row_attrs(run.screens[2].screen, 11), "17x80");
  EXPECT_EQ(row_text(run.screens[2].screen, 11), std::string(80, ' '));
}

TEST(ViewerDialogs, SaveKeyWritesTheFileAndTheWindowComesBack) {
  ProgramRun run;
  run.folder.write("DOC.TXT", testing::dos_text({"[14,1 Title", "plain line"}));
  run.key(extended_key(60));
  run.keys("out.txt\r");
  run.key(ordinary_key(27));
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);

  EXPECT_EQ(run.folder.read("OUT.TXT"), "Title\r\nplain line\r\n");
  EXPECT_EQ(row_text(run.screens.back().screen, 12), std::string(80, ' '));
  EXPECT_FALSE(run.screens.back().screen.cursor_visible());
}

}  // namespace
}  // namespace vz
