#include "output/save.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "output/dialog_fixture.hpp"
#include "support/golden.hpp"

namespace vz {
namespace {

using testing::row_attrs;
using testing::row_text;

const Key kEnter = ordinary_key(13);
const Key kEsc = ordinary_key(27);

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class SaveDialog : public testing::DialogTest {
 protected:
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(SaveDialog, TypedNameIsUpperCasedAndTheDocumentSavedWithoutPrefixes) {
  document({"[14,1 Title", "[14,1", "[3,1  two", "plain \x84\xC9", "", std::string(100, 'w')});
  type("readme.txt");
  press(kEnter);
  save_dialog(p);

  EXPECT_EQ(files(), std::set<std::string>{"README.TXT"});
  EXPECT_EQ(folder.read("README.TXT"), "Title\r\n\r\n two\r\nplain \x84\xC9\r\n\r\n" + std::string(100, 'w') + "\r\n");
  EXPECT_EQ(p.SPFL, "");
  EXPECT_EQ(machine.keyboard.remaining(), 0u);
  for (const TextAdapter& s : screens) EXPECT_EQ(s.cursor_shape(), 0x0607);
  EXPECT_EQ(machine.video.cursor_shape(), 0x2607);
}

TEST_F(SaveDialog, At80ColumnsTheFieldFollowsTheLabel) {
  p.set.BBI1 = 14;
  p.set.BBI2 = 4;
  type("readme.txt");
  press(kEsc);
  save_dialog(p);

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

TEST_F(SaveDialog, EmptyDocumentGivesAnEmptyFile) {
  type("e.txt");
  press(kEnter);
  save_dialog(p);
  ASSERT_EQ(files(), std::set<std::string>{"E.TXT"});
  EXPECT_EQ(folder.read("E.TXT"), "");
}

}  // namespace
}  // namespace vz
