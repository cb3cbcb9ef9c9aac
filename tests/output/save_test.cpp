/*
 * Runs save_dialog with queued keys against a real temporary folder and checks the box, the files
 * that result and the name left in SPFL. That name carries over to the next run: it stays when the
 * file already exists, and is emptied after a save, after Esc and when the save fails. Refusals
 * are silent, whereas a failure once the file exists removes it and shows a message that waits for
 * a key. The number of copied screens therefore tells which way a run went: one for each key read,
 * plus one if the message came up.
 */
#include "output/save.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "output/dialog_fixture.hpp"
#include "support/golden.hpp"
#include "support/small_disk.hpp"

namespace vz {
namespace {

using testing::row_attrs;
using testing::row_text;
using testing::SmallDisk;

const Key kEnter = ordinary_key(13);
const Key kEsc = ordinary_key(27);

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class SaveDialog : public testing::DialogTest {
 protected:
  // Names are as the folder holds them, so the letter case of a saved file is checked too; the set
  // evens out the unspecified order of the directory.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

// Prefixes are removed as in printing, but lines are not cut to 79: the 100 w stay whole.
TEST_F(SaveDialog, TypedNameIsUpperCasedAndTheDocumentSavedWithoutPrefixes) {
  document({"[14,1 Title", "[14,1", "[3,1  two", "plain \x84\xC9", "", std::string(100, 'w')});
  type("readme.txt");
  press(kEnter);
  save_dialog(p);

  EXPECT_EQ(files(), std::set<std::string>{"README.TXT"});
  EXPECT_EQ(folder.read("README.TXT"), "Title\r\n\r\n two\r\nplain \x84\xC9\r\n\r\n" + std::string(100, 'w') + "\r\n");
  EXPECT_EQ(machine.files.take_notes(),
            std::vector<std::string>{"saved README.TXT: 6 lines, code page 437 with CR LF line ends"});
  EXPECT_EQ(p.SPFL, "");
  EXPECT_EQ(machine.keyboard.remaining(), 0u);
  // The high byte is the cursor's first scan line and the low byte its last; 0x2000 added to it
  // hides the cursor. It shows while the dialog waits and is hidden afterwards.
  for (const TextAdapter& s : screens) EXPECT_EQ(s.cursor_shape(), 0x0607);
  EXPECT_EQ(machine.video.cursor_shape(), 0x2607);
}

TEST_F(SaveDialog, At80ColumnsTheFieldFollowsTheLabel) {
  p.set.BBI1 = 14;
  p.set.BBI2 = 4;
  type("readme.txt");
  press(kEsc);
  save_dialog(p);

  // Ten characters and Esc make 11 waits, and screens[n] shows the box after n characters. The
  // name starts at column 36, so after ten the cursor is at 46.
  ASSERT_EQ(screens.size(), 11u);
  const TextAdapter& s = screens[10];
  EXPECT_EQ(p.MIDROW, 12);
  EXPECT_EQ(row_text(s, 11, 13, 55), "┌" + repeat("─", 53) + "┐");
  EXPECT_EQ(row_text(s, 12, 13, 55), "│ File Name:           README.TXT                     │");
  EXPECT_EQ(row_text(s, 13, 13, 55), "└" + repeat("─", 53) + "┘");
  for (int row = 11; row <= 13; ++row) EXPECT_EQ(row_attrs(s, row), "07x13 4Ex55 07x12") << row;
  for (int typed = 0; typed <= 10; ++typed) {
    EXPECT_EQ(screens[typed].cursor_row(), 12);
    EXPECT_EQ(screens[typed].cursor_column(), 36 + typed);
  }
}

TEST_F(SaveDialog, At40ColumnsTheCentredFieldKeepsTheCursorOnItsTrailingBlank) {
  screen(40);
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  type(name);
  press(kEsc);
  save_dialog(p);

  ASSERT_EQ(screens.size(), 31u);
  EXPECT_EQ(row_text(screens[30], 11), " ┌" + repeat("─", 15) + "Save..." + repeat("─", 14) + "┐ ");
  EXPECT_EQ(row_text(screens[30], 12), " │   " + name + "   │ ");
  // The field is centred anew as the name grows, so positions are counted back from the cursor.
  // With 30 characters the name fills columns 5 to 34, the cursor is on 35 and the blank before
  // the name on 35 - 30 - 1 = 4.
  for (int typed = 0; typed <= 30; ++typed) {
    const TextAdapter& s = screens[static_cast<std::size_t>(typed)];
    const int cursor = s.cursor_column();
    ASSERT_EQ(s.cursor_row(), 12);
    EXPECT_EQ(s.cell_at(12, cursor).ch, ' ') << typed;
    EXPECT_EQ(s.cell_at(12, cursor - typed - 1).ch, ' ') << typed;
    if (typed > 0) {
      EXPECT_EQ(s.cell_at(12, cursor - 1).ch, name[static_cast<std::size_t>(typed - 1)]) << typed;
    }
  }
}

// The field goes AB, A, AC, A, AD: extended 75, the left arrow, deletes like backspace. No
// document is set, yet the file is created.
TEST_F(SaveDialog, EditingKeys) {
  type("ab");
  press(ordinary_key(8));
  type("c");
  press(extended_key(75));
  type("d");
  // Ignored: blank, a control character, a code above 225, an extended key.
  press(ordinary_key(' '));
  press(ordinary_key(1));
  press(ordinary_key(226));
  press(extended_key(59));
  // Accepted: the code page 437 letters and ß; ä arrives upper-cased.
  press(ordinary_key(225));
  press(ordinary_key(132));
  press(kEnter);
  save_dialog(p);
  EXPECT_EQ(files(), std::set<std::string>{"ADßÄ"});
}

TEST_F(SaveDialog, ThirtyFirstCharacterIsIgnored) {
  type(std::string(31, 'x'));
  press(kEnter);
  save_dialog(p);
  EXPECT_EQ(files(), std::set<std::string>{std::string(30, 'X')});
}

// Were ABC kept, Enter in the second run would save the text under it.
TEST_F(SaveDialog, EscForgetsTheNameAndAnEmptyFieldSavesNothing) {
  document({"text"});
  type("abc");
  press(kEsc);
  save_dialog(p);
  EXPECT_EQ(p.SPFL, "");

  press(kEnter);
  save_dialog(p);
  EXPECT_EQ(p.SPFL, "");
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(machine.video.cursor_shape(), 0x2607);
}

// The match ignores case: readme.txt blocks README.TXT. The refused name is already in the field
// at the second run's first key wait, and Enter alone is refused again.
TEST_F(SaveDialog, ExistingFileIsNeverTouchedAndItsNameComesBack) {
  folder.write("readme.txt", "old");
  document({"new"});
  type("README.TXT");
  press(kEnter);
  save_dialog(p);
  EXPECT_EQ(p.SPFL, "README.TXT");

  screens.clear();
  press(kEnter);
  save_dialog(p);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(row_text(screens[0], 12, 36, 10), "README.TXT");
  EXPECT_EQ(p.SPFL, "README.TXT");
  EXPECT_EQ(files(), std::set<std::string>{"readme.txt"});
  EXPECT_EQ(folder.read("readme.txt"), "old");
}

// A pattern that matches a file is kept like the name of an existing one; one that matches nothing
// is dropped. The Esc run between them empties the field, which would otherwise still hold *.TXT.
TEST_F(SaveDialog, WildcardNameIsRefusedWhetherItMatchesOrNot) {
  folder.write("A.TXT", "a");
  document({"text"});
  type("*.txt");
  press(kEnter);
  save_dialog(p);
  EXPECT_EQ(p.SPFL, "*.TXT");

  press(kEsc);
  save_dialog(p);
  type("*.xyz");
  press(kEnter);
  save_dialog(p);
  EXPECT_EQ(p.SPFL, "");
  EXPECT_EQ(files(), std::set<std::string>{"A.TXT"});
  EXPECT_EQ(folder.read("A.TXT"), "a");
}

TEST_F(SaveDialog, NameThatCannotBeCreatedIsDroppedSilently) {
  document({"text"});
  type("nodir\\x.txt");
  press(kEnter);
  save_dialog(p);
  EXPECT_EQ(p.SPFL, "");
  EXPECT_TRUE(files().empty());
}

// A save that fails once its file exists removes the file and says so in the box until a key.
TEST_F(SaveDialog, FullDiskLeavesNoFileAndSaysSoAtEitherWidth) {
  SmallDisk disk(folder / "DISK", 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.skip_reason();
  const testing::BoxRow widths[] = {
      {80, 13, 55, "│              Save failed. Press a key.              │"},
      {40, 0, 40, " │     Save failed. Press a key.      │ "},
  };
  // 1000 lines of 100 characters: 102,000 bytes for a disk of 64 KB.
  document(std::vector<std::string>(1000, std::string(100, 'w')));
  // The second round needs BIG.TXT gone, since an existing file is refused without the message.
  for (const auto& w : widths) {
    screens.clear();
    screen(w.columns);
    type("disk\\big.txt");
    press(kEnter);
    press(ordinary_key('x'));
    save_dialog(p);
    EXPECT_FALSE(folder.exists("DISK/BIG.TXT")) << "the cut-short file is removed";
    EXPECT_TRUE(folder.listing("DISK").empty());
    // Twelve characters and Enter make 13 waits; the fourteenth is for the message.
    ASSERT_EQ(screens.size(), 14u);
    EXPECT_EQ(row_text(screens[13], 12, w.left, w.width), w.text);
    EXPECT_FALSE(screens[13].cursor_visible());
    EXPECT_EQ(machine.keyboard.remaining(), 0u);
    EXPECT_EQ(p.SPFL, "");
  }
}

// Files whose writers report that closing failed (as a delayed write error would).
class FailingClose final : public Files {
 public:
  explicit FailingClose(Files& real) : real_(real) {}
  std::string find_first(std::string_view pattern) override { return real_.find_first(pattern); }
  OpenedFile open_read(std::string_view name) override { return real_.open_read(name); }
  std::unique_ptr<FileWriter> create_new(std::string_view name) override {
    auto file = real_.create_new(name);
    // A refused creation stays null; wrapped in a Writer it would look like a file that was
    // created.
    if (!file) return nullptr;
    return std::make_unique<Writer>(std::move(file));
  }

 private:
  struct Writer final : FileWriter {
    explicit Writer(std::unique_ptr<FileWriter> file) : real(std::move(file)) {}
    bool write(std::span<const std::uint8_t> bytes) override { return real->write(bytes); }
    bool close() override {
      // The real close comes first, so a finished file exists when the failure is reported and
      // there is something to remove.
      real->close();
      return false;
    }
    void discard() override { real->discard(); }
    std::unique_ptr<FileWriter> real;
  };
  Files& real_;
};

TEST_F(SaveDialog, CloseThatFailsLeavesNoFileAndSaysSo) {
  FailingClose failing_files(machine.files);
  Platform failing = machine.platform();
  // Only the files are exchanged. Keyboard and video are still the machine's own, so type, press
  // and the copies in screens work for q as well.
  Platform with_failing{failing.console, failing_files,     failing.video, failing.keyboard,
                        failing.printer, failing.stopwatch, failing.random};
  Program q(with_failing);
  // The fixture set up only p; q needs the same screen and window for the box to land where
  // expected.
  q.set = p.set;
  q.view = p.view;
  q.doc.set(1, "text");
  q.doc.ANZ = 1;
  type("out.txt");
  press(kEnter);
  press(ordinary_key('x'));
  save_dialog(q);
  EXPECT_TRUE(files().empty());
  ASSERT_EQ(screens.size(), 9u);
  EXPECT_EQ(row_text(screens[8], 12, 13, 55), "│              Save failed. Press a key.              │");
}

// A file that cannot even be created stays a silent refusal, as the viewer always had it.
TEST_F(SaveDialog, ReadOnlyFolderSavesNothingSilently) {
  SmallDisk disk(folder / "LOCKED", 64 * 1024, SmallDisk::Mode::read_only);
  if (!disk.mounted()) GTEST_SKIP() << disk.skip_reason();
  document({"text"});
  type("locked\\out.txt");
  press(kEnter);
  save_dialog(p);
  EXPECT_TRUE(folder.listing("LOCKED").empty());
  // Fourteen characters and Enter make 15; a message would add one more.
  EXPECT_EQ(screens.size(), 15u) << "no key is waited for after Enter";
  EXPECT_EQ(p.SPFL, "");
}

// No lines give a file of no bytes, not one with a lone line end.
TEST_F(SaveDialog, EmptyDocumentGivesAnEmptyFile) {
  type("e.txt");
  press(kEnter);
  save_dialog(p);
  ASSERT_EQ(files(), std::set<std::string>{"E.TXT"});
  EXPECT_EQ(folder.read("E.TXT"), "");
}

}  // namespace
}  // namespace vz
