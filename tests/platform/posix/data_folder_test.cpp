/*
 * Checks how the data folder is found from the executable's path, and how PosixFiles then hands
 * that folder to the program as a code page 437 name that works as a prefix for searching and
 * opening files.
 */
#include "platform/posix/data_folder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/posix_files.hpp"
#include "support/temp_folder.hpp"

namespace vz {
namespace {

using testing::TempFolder;

// No bin or games folder is made, so the answer rests on share/videziza alone. It must be a real
// folder, and a relative executable path gives nothing.
TEST(DataFolderTest, IsShareVidezizaAboveTheExecutablesFolder) {
  TempFolder dir;
  dir.make_folder("usr/share/videziza");
  dir.make_folder("build");
  dir.make_folder("odd/share");
  dir.write("odd/share/videziza", "a file, not a folder");
  const struct {
    std::string executable;
    std::string folder;
  } cases[] = {
      {dir / "usr/bin/videziza", dir / "usr/share/videziza"},
      {dir / "usr/games/videziza", dir / "usr/share/videziza"},
      {dir / "usr/bin//videziza", dir / "usr/share/videziza"},
      {dir / "build/videziza", ""},
      {dir / "odd/bin/videziza", ""},
      {"videziza", ""},
      {"bin/videziza", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(data_folder_beside(c.executable), c.folder) << c.executable;
}

TEST(DataFolderTest, IsNamedToTheProgramInCodePage437) {
  TempFolder dir;
  const std::string uber_utf8 = std::string("\xC3\xBC") + "ber";  // "über"
  const std::string uber_cp437 = std::string("\x81") + "ber";
  const std::string outside = "\xE6\x95\xB0";  // a folder name outside code page 437
  dir.write(uber_utf8 + "/share/videziza/MERU.HLP", "help");
  dir.write(outside + "/share/videziza/MERU.HLP", "help");

  PosixFiles named(".", dir / (uber_utf8 + "/share/videziza"));
  const std::string folder = named.data_folder();
  // The two UTF-8 bytes of the first letter become the single byte 0x81, letter case is kept, and
  // a closing slash lets a file name be appended directly.
  EXPECT_EQ(folder, dir.path() + "/" + uber_cp437 + "/share/videziza/");
  EXPECT_EQ(named.find_first(folder + "MERU.HLP"), "MERU.HLP");
  EXPECT_TRUE(named.open_read(folder + "MERU.HLP"));

  // This folder exists and holds a file, but its name cannot be spelled in code page 437, so it is
  // reported like no folder at all.
  EXPECT_EQ(PosixFiles(".", dir / (outside + "/share/videziza")).data_folder(), "");
  EXPECT_EQ(PosixFiles(".", "").data_folder(), "");
  EXPECT_EQ(PosixFiles(".", "/usr/share/videziza/").data_folder(), "/usr/share/videziza/");
}

}  // namespace
}  // namespace vz
