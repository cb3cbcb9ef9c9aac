// The print and save dialogs as the viewer opens them: through its keys, and gone again at the
// next key wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A line step leaves only one window row to draw; the save key sets the whole window again, so
// the box is gone at the next key wait (with the rows it covered showing their lines).
TEST(ViewerDialogs, SaveBoxIsGoneAfterALineStepThenSave) {
  ProgramRun run;
  std::vector<std::string> lines;
  for (int n = 1; n <= 100; ++n) lines.push_back("line " + std::to_string(n));
  run.folder.write("DOC.TXT", testing::dos_text(lines));
  run.key(extended_key(80));
  run.keys("S");
  run.key(ordinary_key(27));
  run.key(ordinary_key(27));
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  ASSERT_EQ(run.screens.size(), 4U);
  EXPECT_NE(row_text(run.screens[2].screen, 12).find("File Name:"), std::string::npos);
  const TextAdapter& after = run.screens[3].screen;
  for (int row = 0; row < 25; ++row) {
    const std::string want = "line " + std::to_string(row + 2);
    EXPECT_EQ(row_text(after, row), want + std::string(80 - want.size(), ' ')) << "row " << row;
    EXPECT_EQ(row_attrs(after, row), "17x80") << "row " << row;
  }
}

// The printer's status is read once Enter is pressed, not when the box opens: a printer switched
// on while the box asks is printed on.
TEST(ViewerDialogs, PrinterStatusIsReadOnlyAfterEnter) {
  ProgramRun run;
  run.folder.write("DOC.TXT", testing::dos_text({"one line"}));
  run.machine.printer.fault_after_bytes = 0;  // off until the box is open
  run.machine.keyboard.on_wait = [&](const TextAdapter& screen) {
    run.screens.push_back({screen});
    if (run.screens.size() == 2) run.machine.printer.fault_after_bytes = -1;
  };
  run.keys("P\r");
  run.key(ordinary_key(27));
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  const auto& bytes = run.machine.printer.bytes;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "one line\r\n");
}

}  // namespace
}  // namespace vz
