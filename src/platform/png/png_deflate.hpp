#pragma once
// The compressors of a PNG picture's image data: each gives one zlib stream of the data.
#include <cstdint>
#include <span>
#include <vector>

namespace vz::png {

// libdeflate's levels: the quick one tells which filtering of the rows packs smaller (1-2 ms on a
// text screen's picture), the best one that is still fast packs the picture. Level 10 takes
// 8-18 ms there and is 9-16 % smaller than zlib's best level with its full search (11-29 ms);
// 11 and 12 take about twice and three times as long for 2-3 % and 4-5 % fewer bytes.
constexpr int kLibdeflateChoosing = 6;
constexpr int kLibdeflateFast = 10;

// By zlib at its best level with a short search for each match; empty when zlib fails.
std::vector<std::uint8_t> deflate_by_zlib(std::span<const std::uint8_t> data);
// By libdeflate at the level (1..12); empty when libdeflate cannot be loaded or fails.
std::vector<std::uint8_t> deflate_by_libdeflate(std::span<const std::uint8_t> data, int level);
// By Zopfli: the smallest and by far the slowest (about a second for a screen).
std::vector<std::uint8_t> deflate_by_zopfli(std::span<const std::uint8_t> data);

}  // namespace vz::png
