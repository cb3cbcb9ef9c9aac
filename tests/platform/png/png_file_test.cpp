// PNG files of pictures: what is written reads back the same, scaled pictures repeat each pixel,
// numbered pictures never replace a file.
#include "platform/png/png_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/temp_folder.hpp"

namespace vz::png {
namespace {

render::Picture gradient(int w, int h) {
  render::Picture p{w, h, std::vector<render::Pixel>(static_cast<std::size_t>(w * h))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.pixels[static_cast<std::size_t>(y * w + x)] = render::Pixel{
          static_cast<std::uint8_t>(x * 17), static_cast<std::uint8_t>(y * 29), static_cast<std::uint8_t>(x ^ y), 255};
  return p;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

TEST(PngFile, ReadsBackWhatItWrote) {
  const render::Picture p = gradient(7, 5);
  const auto back = decode(encode(p));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);

  const auto scaled = decode(encode(p, 3));
  ASSERT_TRUE(scaled);
  ASSERT_EQ(scaled->width, 21);
  ASSERT_EQ(scaled->height, 15);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 21; ++x) EXPECT_EQ(scaled->at(x, y), p.at(x / 3, y / 3)) << x << "," << y;

  EXPECT_TRUE(encode(p, 0).empty());
  EXPECT_TRUE(encode(p, 17).empty());
  const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(decode(junk));
}

TEST(PngFile, NumberedPicturesTakeTheNextFreeName) {
  testing::TempFolder folder;
  std::ofstream(folder.path() + "/VIDEZ000.PNG") << "kept";
  std::ofstream(folder.path() + "/VIDEZ002.PNG") << "kept";
  const render::Picture p = gradient(4, 4);
  EXPECT_EQ(write_numbered(folder.path(), p), "VIDEZ001.PNG");
  EXPECT_EQ(write_numbered(folder.path(), p), "VIDEZ003.PNG");
  std::ifstream kept(folder.path() + "/VIDEZ002.PNG");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(read_file(folder.path() + "/VIDEZ003.PNG"), p);
  // A folder that cannot be written gives no name, and no file is claimed.
  EXPECT_FALSE(write_numbered(folder.path() + "/missing", p));
}

TEST(PngFile, ExclusiveWriteKeepsAnExistingFile) {
  testing::TempFolder folder;
  const std::string path = folder.path() + "/OUT.PNG";
  std::ofstream(path) << "kept";
  EXPECT_FALSE(write_file(path, gradient(2, 2), Replace::never));
  EXPECT_FALSE(read_file(path));
  EXPECT_TRUE(write_file(path, gradient(2, 2), Replace::allowed));
  EXPECT_EQ(read_file(path), gradient(2, 2));
  EXPECT_FALSE(exists(path + ".part"));
}

}  // namespace
}  // namespace vz::png
