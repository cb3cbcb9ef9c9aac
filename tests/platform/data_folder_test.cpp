/*
 * Checks how the folder of shared data is found from the executable's path, and how PosixFiles
 * then names that folder to the program. Both tests build real folders under a TempFolder, because
 * the answer depends on what exists on disk.
 */
#include "platform/posix/data_folder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/posix_files.hpp"
#include "support/temp_folder.hpp"

namespace vz {
namespace {

using testing::TempFolder;

TEST(DataFolderTest, IsShareVidezizaAboveTheExecutablesFolder) {
  TempFolder dir;
  dir.make_folder("usr/share/videziza");
  dir.make_folder("build");
  dir.make_folder("odd/share");
  // A plain file at the right place must not pass for the folder, so odd/bin/videziza gives "".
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
  // The literal is split because "b" and "e" are hex digits and would be read as part of the
  // escape.
  dir.write(
      "\xC3\xBC"
      "ber/share/videziza/MERU.HLP",
      "help");                                                // "über"
  // This folder exists, so the empty answer below comes from its name alone.
  dir.write("\xE6\x95\xB0/share/videziza/MERU.HLP", "help");  // a folder name outside code page 437

  PosixFiles named(".", dir /
                            "\xC3\xBC"
                            "ber/share/videziza");
  const std::string folder = named.data_folder();
  EXPECT_EQ(folder, dir.path() +
                        "/\x81"
                        "ber/share/videziza/");
  EXPECT_EQ(named.find_first(folder + "MERU.HLP"), "MERU.HLP");
  EXPECT_NE(named.open_read(folder + "MERU.HLP"), nullptr);

  EXPECT_EQ(PosixFiles(".", dir / "\xE6\x95\xB0/share/videziza").data_folder(), "");
  EXPECT_EQ(PosixFiles(".", "").data_folder(), "");
  // A slash already at the end is not doubled.
  EXPECT_EQ(PosixFiles(".", "/usr/share/videziza/").data_folder(), "/usr/share/videziza/");
}

}  // namespace
}  // namespace vz
