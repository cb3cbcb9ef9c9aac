/*
 * Checks that PosixFiles lets DOS names and patterns reach files on a POSIX file system: finding,
 * opening and creating. The fixture fills a temporary folder with ordinary files, links, a FIFO
 * and names that DOS cannot express, and the tests then address them by code page 437 names in
 * either letter case. Searches and opens share state, since a search result can serve the open
 * that follows it.
 */
#include "platform/posix/posix_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/upper_case.hpp"
#include "support/temp_folder.hpp"

namespace vz {
namespace {

using testing::TempFolder;

// The folder as DOS style: the path in upper case with "\" separators, under drive letter C.
std::string dos_form(const std::string& posix_path) {
  std::string out = "C:";
  for (char c : posix_path) out += c == '/' ? '\\' : c;
  return upper_case(out);
}

std::string read_all(FileReader& reader, std::size_t chunk) {
  std::string out;
  std::vector<std::uint8_t> buffer(chunk);
  // A count of zero ends the loop, so chunk must be above zero. A small chunk makes the reader
  // deliver a file in pieces: 7 bytes with chunk 3 arrive as 3, 3 and 1.
  while (const std::size_t n = reader.read(buffer).count)
    out.append(buffer.begin(), buffer.begin() + static_cast<long>(n));
  return out;
}

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("readme.txt", "hello\r\n");
    dir.write("Notes", "n");
    // The literal is split because b and e are hex digits and would otherwise be read as part of
    // the escape before them.
    dir.write(
        "\xC3\xBC"
        "ber.txt",
        "u");  // "über.txt"
    // This file, the folder and the FIFO share the ending .cfg, and none is a visible ordinary
    // file, so *.CFG must find nothing.
    dir.write(".hidden.cfg", "h");
    dir.make_folder("dir.cfg");
    ASSERT_EQ(::mkfifo((dir / "pipe.cfg").c_str(), 0600), 0);
    // The targets are relative to the folder of the link. A link may be made before its target, as
    // with docs here.
    ASSERT_EQ(::symlink("readme.txt", (dir / "link.lnk").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (dir / "dangling.lnk").c_str()), 0);
    ASSERT_EQ(::symlink("docs", (dir / "dirlink.lnk").c_str()), 0);
    dir.make_folder("docs/Sub");
    dir.write("docs/a.txt", "docs a");
    dir.write("docs/Sub/deep.md", "deep");
    dir.make_folder("plain");
    dir.write("plain/makefile", "m");
    dir.make_folder("odd");
    dir.write("odd/\xFF\xFE.txt", "not UTF-8");
    dir.write("odd/\xE6\x97\xA5.txt", "no code page 437 glyph");
    // Backslash, star, question mark and colon have a meaning of their own in DOS paths, so these
    // files must stay out of search results, as must the two names above that have no code page
    // 437 form.
    for (const char* unaddressable : {"odd/a\\b.txt", "odd/c*.txt", "odd/d?.txt", "odd/e:f.txt"})
      dir.write(unaddressable, "a name DOS cannot hold");
  }

  // Declared before files, which is built from its path. Both exist before SetUp runs, so files
  // must see entries that are added later.
  TempFolder dir;
  PosixFiles files{dir.path()};
};

// The result is the bare name in upper case, without its folder. One question mark may stand past
// the end of a name (NOTES? finds NOTES), but not two, nor one after a dot. A closing separator
// means the first file in that folder, and wildcards in a folder part match nothing.
TEST_F(PosixFilesTest, FindFirstMatchesDosPatterns) {
  const std::string abs = dos_form(dir.path());
  const struct {
    std::string pattern;
    std::string found;
  } cases[] = {
      {"README.TXT", "README.TXT"},
      {"readme.txt", "README.TXT"},
      {"NOTES", "NOTES"},
      {"NOTES.", "NOTES"},
      {"NOTES.*", "NOTES"},
      {"NOTES?", "NOTES"},
      {"NOTE", ""},
      {"NOTES??", ""},
      {"NOTES.?", ""},
      {"R?ADME.TXT", "README.TXT"},
      {"R?DME.TXT", ""},
      {"READ*", "README.TXT"},
      {"*ME.T?T", "README.TXT"},
      {"\x9A"
       "BER.TXT",
       "\x9A"
       "BER.TXT"},
      {"\x81"
       "ber.txt",
       "\x9A"
       "BER.TXT"},
      {"*.LNK", "LINK.LNK"},  // a link counts by its target: the dangling one and the folder one do not
      {"*.CFG", ""},          // hidden file, folder and FIFO
      {"DOCS", ""},
      {"*.MD", ""},
      {"DOCS\\A.TXT", "A.TXT"},
      {"docs/sub/deep.md", "DEEP.MD"},
      {"DOCS\\SUB\\", "DEEP.MD"},
      {"DOCS/SUB/", "DEEP.MD"},
      {"DOCS\\..\\README.TXT", "README.TXT"},
      {"DIRLINK.LNK\\A.TXT", "A.TXT"},
      {"PLAIN\\*.*", "MAKEFILE"},
      {"PLAIN\\", "MAKEFILE"},
      {"PLAIN\\*", "MAKEFILE"},
      {"PLAIN\\*.", "MAKEFILE"},
      {"PLAIN\\*.?", ""},
      {"ODD\\*.*", ""},
      {"C:DOCS\\A.TXT", "A.TXT"},
      {"c:docs\\a.txt", "A.TXT"},
      {abs + "\\DOCS\\A.TXT", "A.TXT"},
      {abs.substr(2) + "/docs/a.txt", "A.TXT"},
      {abs + "\\PLAIN\\", "MAKEFILE"},
      {"", ""},
      {"NOPE\\A.TXT", ""},
      {"README.TXT\\", ""},
      {"README.TXT\\*.*", ""},
      {"D*S\\A.TXT", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(files.find_first(c.pattern), c.found) << c.pattern;
}

// Opening the name that the last search made takes the file that search found, without resolving
// the path again: even a folder renamed in between does not change which file is read.
TEST_F(PosixFilesTest, OpeningTheFoundNameUsesTheSearchsResolution) {
  ASSERT_EQ(files.find_first("DOCS\\*.TXT"), "A.TXT");
  std::filesystem::rename(dir / "docs", dir / "moved");
  // The name opened is the folder of the search joined to the name it found. The result serves one
  // open only: the same name fails the second time, as docs is gone by then.
  auto opened = files.open_read("DOCS\\A.TXT");
  ASSERT_TRUE(opened);
  EXPECT_EQ(read_all(*opened.reader, 64), "docs a");
  // Any other name is resolved as it stands now.
  EXPECT_FALSE(files.open_read("DOCS\\A.TXT"));
  EXPECT_TRUE(files.open_read("MOVED\\A.TXT"));
}

TEST(PosixFilesOrder, FindFirstTakesTheFirstInDirectoryOrder) {
  TempFolder order;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt", "h.txt"})
    order.write(name, "x");
  // The folder matches *.TXT too, and must be passed over wherever it comes in the listing.
  order.make_folder("aaa.txt");
  const auto listing = order.listing();
  // The expected file is taken from the listing, since the order in which a directory gives its
  // entries need not be alphabetical or the order of creation.
  const auto first_file =
      std::find_if(listing.begin(), listing.end(), [](const std::string& n) { return n != "aaa.txt"; });
  ASSERT_NE(first_file, listing.end());
  EXPECT_EQ(PosixFiles(order.path()).find_first("*.TXT"), upper_case(*first_file));
}

TEST(PosixFilesOrder, FirstMatchingFolderInDirectoryOrderIsUsed) {
  // Two folders that are one name to DOS: the one the directory lists first is the one searched.
  TempFolder twins;
  twins.make_folder("data");
  twins.make_folder("DATA");
  twins.write("data/lower.txt", "l");
  twins.write("DATA/upper.txt", "u");
  const auto listing = twins.listing();
  // Needs a file system that tells upper from lower case; otherwise both calls would make one
  // folder.
  ASSERT_EQ(listing.size(), 2u);
  EXPECT_EQ(PosixFiles(twins.path()).find_first("Data\\*.TXT"), listing[0] == "data" ? "LOWER.TXT" : "UPPER.TXT");
}

TEST_F(PosixFilesTest, OpenReadResolvesEveryComponent) {
  // The absolute path is given under C and another case uses X: the drive letter does not affect
  // which file is opened.
  const std::string abs = dos_form(dir.path());
  const struct {
    std::string name;
    std::string content;
  } cases[] = {
      {"README.TXT", "hello\r\n"},
      {"DOCS\\SUB\\DEEP.MD", "deep"},
      {"docs/Sub/DEEP.md", "deep"},
      {abs + "\\DOCS\\A.TXT", "docs a"},
      {"X:DOCS\\A.TXT", "docs a"},
      {"\x9A"
       "BER.TXT",
       "u"},
      {"LINK.LNK", "hello\r\n"},
      {"NOTES.", "n"},
  };
  for (const auto& c : cases) {
    auto opened = files.open_read(c.name);
    ASSERT_TRUE(opened) << c.name;
    EXPECT_EQ(read_all(*opened.reader, 3), c.content) << c.name;
  }
}

TEST_F(PosixFilesTest, OpenReadRefusesWhatIsNoOrdinaryFile) {
  // The FIFO matters most here: a plain blocking open for reading would wait for a writer and hang
  // the test. Wildcards are refused as well, even where a file would match.
  for (const char* name : {"", "DOCS", "DOCS\\", "DIR.CFG", "PIPE.CFG", "DANGLING.LNK", "DIRLINK.LNK", "*.TXT",
                           "READ?E.TXT", "MISSING.TXT", "NOPE\\A.TXT", "README.TXT\\X"})
    EXPECT_FALSE(files.open_read(name)) << name;
}

TEST_F(PosixFilesTest, CreateNewMakesTheFileAsNamed) {
  auto writer = files.create_new("DOCS\\OUT.TXT");
  ASSERT_NE(writer, nullptr);
  const std::string text = "line\r\n";
  EXPECT_TRUE(writer->write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
  EXPECT_TRUE(writer->close());
  // The existing folder is matched without regard to case, while the new file keeps the upper case
  // it was asked for.
  EXPECT_EQ(dir.read("docs/OUT.TXT"), text);

  auto accented = files.create_new(
      "\x9A"
      "BER2.TXT");
  ASSERT_NE(accented, nullptr);
  EXPECT_TRUE(accented->close());
  EXPECT_TRUE(
      dir.exists("\xC3\x9C"
                 "BER2.TXT"));  // "ÜBER2.TXT"
}

TEST_F(PosixFilesTest, CreateNewNeverReplacesAnything) {
  // An existing entry blocks a name that differs only in case, even a hidden file, which searches
  // leave out, or a dangling link. Wildcards, an empty name and a path through a missing folder or
  // a file are refused too.
  for (const char* name :
       {"readme.txt", "README.TXT", "Readme.Txt", "DOCS", "DOCS\\SUB", "PIPE.CFG", "DANGLING.LNK", ".HIDDEN.CFG",
        "\x81"
        "BER.TXT",
        "*.TXT", "NEW?.TXT", "", "DOCS\\", "NOPE\\NEW.TXT", "README.TXT\\NEW.TXT", ".."})
    EXPECT_EQ(files.create_new(name), nullptr) << name;
  EXPECT_EQ(dir.read("readme.txt"), "hello\r\n");
  EXPECT_EQ(dir.read(".hidden.cfg"), "h");
  // Creating through the dangling link would have made its target, so the target must still be
  // absent.
  EXPECT_FALSE(dir.exists("missing"));
  EXPECT_FALSE(dir.exists("NEW.TXT"));
}

}  // namespace
}  // namespace vz
