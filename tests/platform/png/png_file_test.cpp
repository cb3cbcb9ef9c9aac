// PNG files of pictures: what is written reads back the same, scaled pictures repeat each pixel,
// numbered pictures never replace a file.
#include "platform/png/png_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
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

// A picture of n colours, none repeating along a row before all n have come.
render::Picture colours(int n, int w, int h) {
  render::Picture p{w, h, std::vector<render::Pixel>(static_cast<std::size_t>(w * h))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = (x + 3 * y) % n;
      p.pixels[static_cast<std::size_t>(y * w + x)] =
          render::Pixel{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), 200, 255};
    }
  return p;
}

// The chunk's data, or nothing when the PNG has no such chunk.
std::optional<std::vector<std::uint8_t>> chunk(const std::vector<std::uint8_t>& png, const char* type) {
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = static_cast<std::size_t>(png[at]) << 24 | static_cast<std::size_t>(png[at + 1]) << 16 |
                               static_cast<std::size_t>(png[at + 2]) << 8 | png[at + 3];
    if (std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(at + 4)))
      return std::vector<std::uint8_t>(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                       png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    at += length + 12;
  }
  return std::nullopt;
}

// A palette image at the smallest bit depth that holds the colours (RGB past 256), each row packed
// from its high bits, with the PC pixel's shape; both packings read back the same pixels.
TEST(PngFile, PaletteAtTheSmallestBitDepthWithThePixelShape) {
  struct Case {
    int colours;
    std::uint8_t depth;
    std::uint8_t type;  // 3 palette, 2 RGB
  };
  for (const Case& c : std::vector<Case>{
           {1, 1, 3}, {2, 1, 3}, {3, 2, 3}, {4, 2, 3}, {5, 4, 3}, {16, 4, 3}, {17, 8, 3}, {256, 8, 3}, {257, 8, 2}}) {
    for (const Packing packing : {Packing::fast, Packing::smallest}) {
      SCOPED_TRACE(std::to_string(c.colours) + " colours" + (packing == Packing::fast ? " fast" : " smallest"));
      const render::Picture p = colours(c.colours, 301, 4);
      for (const int scale : {1, 2}) {
        const std::vector<std::uint8_t> png = encode(p, scale, packing);
        const auto ihdr = chunk(png, "IHDR");
        ASSERT_TRUE(ihdr);
        EXPECT_EQ((*ihdr)[8], c.depth);
        EXPECT_EQ((*ihdr)[9], c.type);
        const auto plte = chunk(png, "PLTE");
        EXPECT_EQ(plte ? plte->size() : 0u, c.type == 3 ? 3u * static_cast<std::size_t>(c.colours) : 0u);
        EXPECT_EQ(chunk(png, "pHYs"), (std::vector<std::uint8_t>{0, 0, 0, 27, 0, 0, 0, 20, 0}));
        const auto back = decode(png);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->width, 301 * scale);
        for (int y = 0; y < back->height; ++y)
          for (int x = 0; x < back->width; ++x)
            ASSERT_EQ(back->at(x, y), p.at(x / scale, y / scale)) << x << "," << y << " at scale " << scale;
      }
    }
  }
}

// Whatever the picture, the smallest packing is never larger than the fast one (Zopfli's stream
// can lose to libdeflate's on a small picture, a filter chosen row by row to no filter), and both
// read back the same.
TEST(PngFile, SmallestIsNeverLargerThanFast) {
  for (const render::Picture& p : {gradient(64, 48), colours(5, 301, 40), colours(16, 97, 90)}) {
    SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height));
    const std::vector<std::uint8_t> fast = encode(p, 1, Packing::fast);
    const std::vector<std::uint8_t> smallest = encode(p, 1, Packing::smallest);
    ASSERT_FALSE(fast.empty());
    EXPECT_LE(smallest.size(), fast.size());
    EXPECT_EQ(decode(smallest), p);
    EXPECT_EQ(decode(fast), p);
  }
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

// What lies where a careless writer would put its part file (the user's own file, or a link to
// another file) is left alone when the picture is replaced.
TEST(PngFile, AReplacedPictureLeavesWhatLiesBesideItAlone) {
  for (const bool link : {false, true}) {
    testing::TempFolder folder;
    std::ofstream(folder / "victim") << "the user's file";
    const std::string part = folder / "OUT.PNG.part";
    if (link) {
      ASSERT_EQ(::symlink((folder / "victim").c_str(), part.c_str()), 0);
    } else {
      std::ofstream(part) << "the user's part file";
    }
    EXPECT_TRUE(write_file(folder / "OUT.PNG", gradient(2, 2), Replace::allowed));
    EXPECT_TRUE(write_file(folder / "OUT.PNG", gradient(3, 2), Replace::allowed));
    EXPECT_EQ(read_file(folder / "OUT.PNG"), gradient(3, 2));
    EXPECT_EQ(folder.read("victim"), "the user's file") << "link " << link;
    if (!link) {
      EXPECT_EQ(folder.read("OUT.PNG.part"), "the user's part file");
    }
    EXPECT_EQ(folder.listing().size(), 3u) << "link " << link;
  }
}

}  // namespace
}  // namespace vz::png
