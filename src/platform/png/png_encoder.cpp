#include "platform/png/png_encoder.hpp"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/png/png_deflate.hpp"

namespace vz::png {

namespace {

constexpr std::size_t kPaletteSize = 256;
// The PC's pixels are not square: the 720 x 400 text area fills a 4:3 screen, so a pixel is 20
// wide to 27 high, which pHYs gives as 27 pixels per unit across and 20 down (no unit).
constexpr std::uint32_t kPixelsAcross = 27;
constexpr std::uint32_t kPixelsDown = 20;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

std::uint32_t rgb_of(render::Pixel c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const auto crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  put32(out, static_cast<std::uint32_t>(crc));
}

// The rows of the image, each with its filter byte: palette indices packed at the bit depth
// (leftmost pixel in the high bits) or RGB, unfiltered.
struct Rows {
  std::size_t length = 0;  // bytes of one row, without its filter byte
  std::vector<std::uint8_t> bytes;
};

// A zlib stream that counts what it would write; a copy goes on from the same state.
class ZStream {
 public:
  ZStream() { open_ = deflateInit2(&z_, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) == Z_OK; }
  explicit ZStream(ZStream& from) { open_ = from.open_ && deflateCopy(&z_, &from.z_) == Z_OK; }
  ZStream(const ZStream&) = delete;
  ZStream& operator=(const ZStream&) = delete;
  ~ZStream() {
    if (open_) deflateEnd(&z_);
  }
  bool open() const { return open_; }
  // The bytes that the data adds to the stream: flushed to a byte boundary, or (not flushed) the
  // bytes the compressor gave out so far.
  std::size_t add(const std::uint8_t* data, std::size_t n, int flush = Z_SYNC_FLUSH) {
    std::uint8_t sink[16384];
    std::size_t produced = 0;
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(n);
    do {
      z_.next_out = sink;
      z_.avail_out = sizeof sink;
      if (deflate(&z_, flush) == Z_STREAM_ERROR) return n;
      produced += sizeof sink - z_.avail_out;
    } while (z_.avail_out == 0);
    return produced;
  }

 private:
  z_stream z_{};
  bool open_ = false;
};

// The rows with every row filtered by Up (the difference to the row above); the first row stays
// unfiltered.
std::vector<std::uint8_t> filtered_up(const Rows& rows, std::size_t count) {
  const std::size_t stride = rows.length + 1;
  std::vector<std::uint8_t> up = rows.bytes;
  for (std::size_t y = 1; y < count; ++y) {
    std::uint8_t* row = &up[y * stride];
    const std::uint8_t* above = &rows.bytes[(y - 1) * stride + 1];
    row[0] = kFilterUp;
    for (std::size_t i = 0; i < rows.length; ++i) row[i + 1] = static_cast<std::uint8_t>(row[i + 1] - above[i]);
  }
  return up;
}

// The rows each filtered with None or Up, whichever adds fewer bytes to a zlib stream of the rows
// before it (the other filters do not pay for palette indices).
std::vector<std::uint8_t> filtered_by_row(const Rows& rows, const std::vector<std::uint8_t>& up, std::size_t count) {
  const std::size_t stride = rows.length + 1;
  std::vector<std::uint8_t> chosen = rows.bytes;
  ZStream stream;
  if (!stream.open()) return chosen;
  for (std::size_t y = 0; y < count; ++y) {
    std::uint8_t* row = &chosen[y * stride];
    if (y > 0) {
      const std::uint8_t* as_up = &up[y * stride];
      ZStream none_stream(stream);
      ZStream up_stream(stream);
      if (none_stream.open() && up_stream.open() && up_stream.add(as_up, stride) < none_stream.add(row, stride))
        std::memcpy(row, as_up, stride);
    }
    stream.add(row, stride, Z_NO_FLUSH);
  }
  return chosen;
}

// The smallest of the ways' quick compressions (libdeflate's quick level, or zlib where that
// cannot be loaded) and its way; nothing when every one failed.
struct Quick {
  std::vector<std::uint8_t> bytes;
  std::size_t way = 0;
  bool by_libdeflate = true;
};
Quick quickest(const std::vector<std::vector<std::uint8_t>>& ways) {
  Quick best;
  for (std::size_t i = 0; i < ways.size(); ++i) {
    std::vector<std::uint8_t> bytes;
    if (best.by_libdeflate) bytes = deflate_by_libdeflate(ways[i], kLibdeflateChoosing);
    if (bytes.empty()) {
      best.by_libdeflate = false;
      bytes = deflate_by_zlib(ways[i]);
    }
    if (!bytes.empty() && (best.bytes.empty() || bytes.size() < best.bytes.size())) {
      best.bytes = std::move(bytes);
      best.way = i;
    }
  }
  return best;
}

// The image data compressed: the rows unfiltered and filtered by Up, the way that compresses
// smaller found by libdeflate's quick level, and that way compressed again by its level for fast
// pictures (where libdeflate cannot be loaded, each way by zlib and the smaller kept). For the
// smallest also the rows filtered one by one, the way of the three that compresses smallest
// compressed by Zopfli, and the smaller stream kept. A filter that saves bytes on one row can
// cost more over the image, so the choice is made on the whole image's size. (Sub, Average and
// Paeth lose to both on a text screen's palette indices.)
std::vector<std::uint8_t> compress(const Rows& rows, std::size_t count, Packing packing) {
  std::vector<std::vector<std::uint8_t>> ways;
  ways.push_back(rows.bytes);
  if (count > 1) ways.push_back(filtered_up(rows, count));
  Quick fast = quickest(ways);
  std::vector<std::uint8_t> best = std::move(fast.bytes);
  if (best.empty()) return best;
  if (fast.by_libdeflate) {
    std::vector<std::uint8_t> bytes = deflate_by_libdeflate(ways[fast.way], kLibdeflateFast);
    if (!bytes.empty() && bytes.size() < best.size()) best = std::move(bytes);
  }
  if (packing == Packing::smallest) {
    std::size_t way = fast.way;
    if (count > 1) {
      ways.push_back(filtered_by_row(rows, ways[1], count));
      way = quickest(ways).way;
    }
    // Zopfli's stream is kept only where it is the smaller (on a tiny picture it can lose).
    std::vector<std::uint8_t> bytes = deflate_by_zopfli(ways[way]);
    if (!bytes.empty() && bytes.size() < best.size()) best = std::move(bytes);
  }
  return best;
}

}  // namespace

std::vector<std::uint8_t> encode(const render::Picture& picture, int scale, Packing packing) {
  if (scale < 1 || scale > 16 || picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
    return {};
  const auto s = static_cast<std::size_t>(scale);
  const auto w = static_cast<std::size_t>(picture.width) * s;
  const auto h = static_cast<std::size_t>(picture.height) * s;

  // The colours in the order they first appear (a picture of the text screen holds a few) and
  // each pixel's index, or no colours when there are more than a palette holds. Runs of one
  // colour are long, so the last colour is asked first.
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> indices(picture.pixels.size());
  {
    std::unordered_map<std::uint32_t, std::uint8_t> index_of;
    std::uint32_t last = 0;
    std::uint8_t last_index = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
      const std::uint32_t rgb = rgb_of(picture.pixels[i]);
      if (i == 0 || rgb != last) {
        const auto [at, added] = index_of.try_emplace(rgb, static_cast<std::uint8_t>(colours.size()));
        if (added) {
          if (colours.size() == kPaletteSize) {
            colours.clear();
            break;
          }
          colours.push_back(rgb);
        }
        last = rgb;
        last_index = at->second;
      }
      indices[i] = last_index;
    }
  }
  const bool indexed = !colours.empty();
  // The smallest bit depth that holds the palette's indices.
  const int depth = !indexed ? 8 : colours.size() <= 2 ? 1 : colours.size() <= 4 ? 2 : colours.size() <= 16 ? 4 : 8;

  Rows rows;
  rows.length = indexed ? (w * static_cast<std::size_t>(depth) + 7) / 8 : w * 3;
  rows.bytes.assign((rows.length + 1) * h, 0);
  const auto d = static_cast<std::size_t>(depth);
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t line = y / s * static_cast<std::size_t>(picture.width);
    std::uint8_t* out = &rows.bytes[y * (rows.length + 1)];
    *out++ = kFilterNone;
    if (y % s != 0) {
      // A row of a scaled pixel repeats the row above it.
      std::memcpy(out, out - rows.length - 1, rows.length);
      continue;
    }
    for (std::size_t x = 0; x < w; ++x) {
      if (indexed) {
        const std::size_t bit = x * d;
        out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | indices[line + x / s] << (8 - d - bit % 8));
      } else {
        const render::Pixel c = picture.pixels[line + x / s];
        out[3 * x] = c.r;
        out[3 * x + 1] = c.g;
        out[3 * x + 2] = c.b;
      }
    }
  }
  const std::vector<std::uint8_t> idat = compress(rows, h, packing);
  if (idat.empty()) return {};

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(w));
  put32(ihdr, static_cast<std::uint32_t>(h));
  // Bit depth, colour type (3 palette, 2 RGB), deflate, adaptive filters, not interlaced.
  ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(indexed ? 3 : 2), 0, 0, 0});
  put_chunk(png, "IHDR", ihdr);
  if (indexed) {
    std::vector<std::uint8_t> plte;
    for (const std::uint32_t c : colours)
      plte.insert(plte.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c)});
    put_chunk(png, "PLTE", plte);
  }
  std::vector<std::uint8_t> phys;
  put32(phys, kPixelsAcross);
  put32(phys, kPixelsDown);
  phys.push_back(0);
  put_chunk(png, "pHYs", phys);
  put_chunk(png, "IDAT", idat);
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace vz::png
