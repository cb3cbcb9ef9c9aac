// The compressors of pictures' image data: each stream inflates back to exactly what was given,
// from nothing to more than one block of data that does not compress.
#include "platform/png/png_deflate.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vz::png {
namespace {

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& stream, std::size_t size) {
  std::vector<std::uint8_t> out(size + 1);
  uLongf length = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) return {0xEE};
  out.resize(length);
  return out;
}

// Rows of a text screen's palette indices: a few glyph rows repeated at an odd stride, so that
// matches fall at every distance and across row ends.
std::vector<std::uint8_t> text_rows() {
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < 400; ++y) {
    rows.push_back(0);
    for (int x = 0; x < 369; ++x) rows.push_back(static_cast<std::uint8_t>((x * 7 + y / 16 * 3) % 9 < 2 ? 0x1E : 0x11));
  }
  return rows;
}

std::vector<std::uint8_t> noise(std::size_t size) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes(size);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(PngDeflate, EveryStreamInflatesToItsInput) {
  struct Compressor {
    std::string name;
    std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)> run;
  };
  const std::vector<Compressor> compressors = {
      {"zlib", [](const auto& d) { return deflate_by_zlib(d); }},
      {"libdeflate choosing", [](const auto& d) { return deflate_by_libdeflate(d, kLibdeflateChoosing); }},
      {"libdeflate fast", [](const auto& d) { return deflate_by_libdeflate(d, kLibdeflateFast); }},
      {"zopfli", [](const auto& d) { return deflate_by_zopfli(d); }},
  };
  const std::vector<std::vector<std::uint8_t>> inputs = {{}, {0x42}, text_rows(), noise(300000)};
  for (const Compressor& c : compressors) {
    for (const std::vector<std::uint8_t>& input : inputs) {
      if (c.name == "zopfli" && input.size() > 200000) continue;  // seconds for no other path
      SCOPED_TRACE(c.name + ", " + std::to_string(input.size()) + " bytes");
      const std::vector<std::uint8_t> stream = c.run(input);
      ASSERT_FALSE(stream.empty());
      EXPECT_EQ(inflated(stream, input.size()), input);
    }
  }
}

}  // namespace
}  // namespace vz::png
