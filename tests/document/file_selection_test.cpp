#include "document/file_selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/program.hpp"
#include "document/loader.hpp"
#include "platform/headless/headless.hpp"
#include "platform/headless/memory_files.hpp"
#include "platform/posix/posix_files.hpp"
#include "support/temp_folder.hpp"

namespace vz {
namespace {

const std::string kNotFound1 = "Error: File MERU.HLP was not found. Please ensure that all files were";
const std::string kNotFound2 = "       extracted or specify a different file on the command line.";

class FileSelectionTest : public ::testing::Test {
 protected:
  // Runs the selection on the argument; returns the chosen name, or "FAIL" when it was refused.
  std::string select(std::string argument) {
    p.argument = std::move(argument);
    return select_file(p) ? p.argument : "FAIL";
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> lines;
    for (const auto& [stream, text] : machine.console.log) {
      EXPECT_EQ(stream, ConsoleStream::error);
      lines.push_back(text);
    }
    return lines;
  }

  // The folder's entries, in directory order as they are added.
  struct Folder {
    MemoryFiles& files;
    void write(std::string_view name, std::string_view bytes) const { files.add(name, bytes); }
    void make_folder(std::string_view name) const { files.add_folder(name); }
  };

  HeadlessMachine machine{"."};
  MemoryFiles files;
  Folder dir{files};
  Platform pc{machine.console,   files,         machine.video, machine.keyboard, machine.printer,
              machine.stopwatch, machine.random};
  Program p{pc};
};

TEST_F(FileSelectionTest, ChoosesTheNamedFileOrAFallbackInItsFolder) {
  dir.write("meru.hlp", "help");
  dir.write("readme.txt", "r");
  dir.write("notes.doc", "n");
  dir.make_folder("docs");
  dir.write("docs/z.doc", "z");
  dir.make_folder("manual");
  dir.write("manual/meru.hlp", "m");
  dir.write("manual/guide.txt", "g");
  dir.make_folder("texts");
  dir.write("texts/only.txt", "o");
  dir.write("license", "l");
  dir.write("docs/readme", "d");
  const struct {
    std::string argument;
    std::string chosen;
  } cases[] = {
      {"", "MERU.HLP"},
      {"README.TXT", "README.TXT"},
      {"MISSING.TXT", "MERU.HLP"},
      {"*.DOC", "NOTES.DOC"},
      {"DOCS", "DOCS\\Z.DOC"},
      {"DOCS\\", "DOCS\\Z.DOC"},
      {"DOCS/", "DOCS/Z.DOC"},
      {"DOCS\\Z.DOC", "DOCS\\Z.DOC"},
      {"DOCS/Z.DOC", "DOCS/Z.DOC"},
      {"MANUAL\\MISSING.TXT", "MANUAL\\MERU.HLP"},
      {"TEXTS\\MISSING.DOC", "TEXTS\\ONLY.TXT"},
      {"D:README.TXT", "D:README.TXT"},
      {"D:MISSING.TXT", "D:MERU.HLP"},
      {"D:DOCS", "D:DOCS\\Z.DOC"},
      // A name without a dot is a folder only where it names no file.
      {"LICENSE", "LICENSE"},
      {"DOCS/README", "DOCS/README"},
      // ... or, as a pattern, matches one: the first match.
      {"LICEN?E", "LICENSE"},
      {"DOCS/READ*", "DOCS/README"},
  };
  for (const auto& c : cases) EXPECT_EQ(select(c.argument), c.chosen) << c.argument;
  EXPECT_TRUE(machine.console.log.empty());
}

TEST_F(FileSelectionTest, WithoutHelpFileTakesTheFirstTextFileInDirectoryOrder) {
  for (const char* name : {"other.doc", "c.txt", "a.txt", "b.txt"}) dir.write(name, "x");
  EXPECT_EQ(select(""), "C.TXT");
  EXPECT_EQ(select("MISSING.DOC"), "C.TXT");
}

TEST_F(FileSelectionTest, NotFoundPrintsTheChosenNameAndTheMessage) {
  dir.write("meru.hlp", "help");
  dir.make_folder("empty");
  const struct {
    std::string argument;
    std::string first_line;
  } cases[] = {
      {"README", "README\\"},  // taken as a folder, so even the help file beside it is not looked for
      {"EMPTY", "EMPTY\\"},   {"EMPTY\\A.TXT", "EMPTY\\A.TXT"},
      {"NOPE\\", "NOPE\\"},   {"READ?E", "READ?E\\"},  // a pattern names no file: still a folder
  };
  for (const auto& c : cases) {
    machine.console.log.clear();
    EXPECT_EQ(select(c.argument), "FAIL") << c.argument;
    EXPECT_EQ(messages(), (std::vector<std::string>{c.first_line, kNotFound1, kNotFound2})) << c.argument;
  }
}

TEST_F(FileSelectionTest, NoArgumentAndNoFilesGivesAnEmptyFirstLine) {
  dir.write("notes.doc", "n");
  dir.make_folder("sub.txt");
  EXPECT_EQ(select(""), "FAIL");
  EXPECT_EQ(messages(), (std::vector<std::string>{"", kNotFound1, kNotFound2}));
}

// "D:" has no dot, so it is taken as a folder: the root of the drive, whose first file is chosen.
TEST_F(FileSelectionTest, DriveAloneMeansItsRootFolder) {
  EXPECT_EQ(select("D:"), "FAIL");
  EXPECT_EQ(messages().front(), "D:\\");
  dir.make_folder("docs");
  dir.write("docs/a.txt", "in a folder");
  dir.write("notes.doc", "n");
  dir.write("readme.txt", "r");
  EXPECT_EQ(select("D:"), "D:\\NOTES.DOC");
}

// The installed program: its help file in a data folder of its own, looked for after every choice
// in the folder the argument points to. Real folders, so that the data folder's name is shown to
// resolve and open through the machine's files as the loader uses them.
class InstalledHelpTest : public ::testing::Test {
 protected:
  std::string select(std::string argument) {
    p.argument = std::move(argument);
    return select_file(p) ? p.argument : "FAIL";
  }

  testing::TempFolder dir;
  testing::TempFolder data;
  HeadlessMachine machine{dir.path()};
  PosixFiles files{dir.path(), data.path()};
  Platform pc{machine.console,   files,         machine.video, machine.keyboard, machine.printer,
              machine.stopwatch, machine.random};
  Program p{pc};
};

TEST_F(InstalledHelpTest, IsTheLastChoice) {
  data.write("MERU.HLP", "installed help\r\n");
  const std::string installed = data.path() + "/MERU.HLP";
  dir.write("readme", "a file, not a folder");
  dir.make_folder("empty");
  dir.make_folder("local");
  dir.write("local/meru.hlp", "local help");
  dir.make_folder("texts");
  dir.write("texts/a.txt", "a");
  const struct {
    std::string argument;
    std::string chosen;
  } cases[] = {
      {"", installed},
      {"MISSING.TXT", installed},
      {"README", "README"},
      {"README2", installed},
      {"EMPTY", installed},
      {"NOPE\\A.TXT", installed},
      {"LOCAL\\MISSING.TXT", "LOCAL\\MERU.HLP"},
      {"TEXTS\\MISSING.DOC", "TEXTS\\A.TXT"},
      {"TEXTS\\A.TXT", "TEXTS\\A.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(select(c.argument), c.chosen) << c.argument;
  EXPECT_TRUE(machine.console.log.empty());

  // The chosen name opens the installed file.
  ASSERT_EQ(select(""), installed);
  ASSERT_TRUE(load_document(p));
  EXPECT_EQ(p.doc.ANZ, 1);
  EXPECT_EQ(p.doc.T(1), "installed help");
}

// The notes name the file as the user typed it, and say which file was shown where the user named
// none, or a folder.
TEST_F(InstalledHelpTest, NotesNameWhatWasTypedAndWhatWasShown) {
  data.write("MERU.HLP", "installed help\r\n");
  const std::string installed = data.path() + "/MERU.HLP";
  dir.make_folder("docs");
  dir.write("docs/MyNotes.txt", "n");
  dir.write("saved.txt", "s");
  const struct {
    std::string argument;
    std::string typed;
    std::vector<std::string> notes;
  } cases[] = {
      {"NOSUCH", "nosuch", {"nosuch was not found; shown instead: " + installed}},
      {"/DEV/NULL", "/dev/null", {"/dev/null was not found; shown instead: " + installed}},
      {std::string("\0.TXT", 5), "?.txt", {"?.txt was not found; shown instead: saved.txt"}},
      {"DOCS/NOSUCH.TXT", "docs/nosuch.txt", {"docs/nosuch.txt was not found; shown instead: docs/MyNotes.txt"}},
      {"", "", {"no file was named and there is no MERU.HLP here; shown: saved.txt"}},
      {"DOCS", "docs", {"docs is a folder; shown: docs/MyNotes.txt"}},
      {"DOCS/", "docs/", {"docs/ is a folder; shown: docs/MyNotes.txt"}},
      {"SAVED.TXT", "saved.txt", {}},
  };
  for (const auto& c : cases) {
    p.typed_name = c.typed;
    EXPECT_NE(select(c.argument), "FAIL") << c.typed;
    EXPECT_EQ(files.take_notes(), c.notes) << c.typed;
  }
  // The loader's notes name the file by the same rule: as typed, or as stored where the name was
  // a pattern.
  for (const auto& [argument, typed, shown] :
       {std::tuple{"SAVED.TXT", "Saved.txt", "Saved.txt"}, std::tuple{"S*.TXT", "s*.txt", "saved.txt"},
        std::tuple{"", "", "saved.txt"}}) {
    p.typed_name = typed;
    EXPECT_NE(select(argument), "FAIL") << typed;
    EXPECT_EQ(p.shown_name, shown) << typed;
  }
  files.take_notes();
}

TEST_F(InstalledHelpTest, ADataFolderWithoutTheHelpFileStillEndsWithTheMessage) {
  data.write("SAMPLE.TXT", "not the help file");
  EXPECT_EQ(select(""), "FAIL");
  ASSERT_EQ(machine.console.log.size(), 3u);
  EXPECT_EQ(machine.console.log[0].second, "");
  EXPECT_EQ(machine.console.log[1].second, kNotFound1);
}

}  // namespace
}  // namespace vz
