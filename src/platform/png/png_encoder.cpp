#include "platform/png/png_encoder.hpp"

#include <zlib.h>
#include <zopfli/zopfli.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace vz::png {

namespace {

constexpr std::size_t kPaletteSize = 256;
// The PC's pixels are not square: the 720 x 400 text area fills a 4:3 screen, so a pixel is 20
// wide to 27 high, which pHYs gives as 27 pixels per unit across and 20 down (no unit).
constexpr std::uint32_t kPixelsAcross = 27;
constexpr std::uint32_t kPixelsDown = 20;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;
// Zopfli's passes over the picture: more make it a little smaller, each costs about as much.
constexpr int kZopfliIterations = 5;
// The fast pictures: zlib's best level with a shorter search for each match (its own 4096 places
// take three times as long on a text screen's picture for 3 % fewer bytes).
constexpr int kFastChain = 256;
constexpr int kFastGoodLength = 32;
constexpr int kMaxMatch = 258;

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
  std::size_t add(std::uint8_t* data, std::size_t n, int flush = Z_SYNC_FLUSH) {
    std::uint8_t sink[16384];
    std::size_t produced = 0;
    z_.next_in = data;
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
      std::vector<std::uint8_t> as_up(up.begin() + static_cast<std::ptrdiff_t>(y * stride),
                                      up.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
      ZStream none_stream(stream);
      ZStream up_stream(stream);
      if (none_stream.open() && up_stream.open() && up_stream.add(as_up.data(), stride) < none_stream.add(row, stride))
        std::memcpy(row, as_up.data(), stride);
    }
    stream.add(row, stride, Z_NO_FLUSH);
  }
  return chosen;
}

// One zlib stream of the data, or nothing when zlib fails.
std::vector<std::uint8_t> deflate_fast(const std::vector<std::uint8_t>& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  deflateTune(&z, kFastGoodLength, kMaxMatch, kMaxMatch, kFastChain);
  std::vector<std::uint8_t> bytes(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = bytes.data();
  z.avail_out = static_cast<uInt>(bytes.size());
  const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
  bytes.resize(done ? z.total_out : 0);
  deflateEnd(&z);
  return bytes;
}

std::vector<std::uint8_t> deflate_smallest(const std::vector<std::uint8_t>& data) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  options.numiterations = kZopfliIterations;
  unsigned char* out = nullptr;
  std::size_t size = 0;
  ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, data.data(), data.size(), &out, &size);
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

// The image data compressed: the rows unfiltered and filtered by Up, and for the smallest also
// filtered row by row, each compressed whole by zlib and the smallest kept (for the smallest then
// compressed again by Zopfli). A filter that saves bytes on one row can cost more over the image,
// so the choice is made on the whole image's size.
std::vector<std::uint8_t> compress(const Rows& rows, std::size_t count, Packing packing) {
  std::vector<std::vector<std::uint8_t>> ways;
  ways.push_back(rows.bytes);
  if (count > 1) {
    ways.push_back(filtered_up(rows, count));
    if (packing == Packing::smallest) ways.push_back(filtered_by_row(rows, ways[1], count));
  }
  std::vector<std::uint8_t> best;
  std::size_t best_way = 0;
  for (std::size_t i = 0; i < ways.size(); ++i) {
    std::vector<std::uint8_t> bytes = deflate_fast(ways[i]);
    if (!bytes.empty() && (best.empty() || bytes.size() < best.size())) {
      best = std::move(bytes);
      best_way = i;
    }
  }
  if (packing == Packing::smallest && !best.empty()) {
    // Zopfli's stream is kept only where it is the smaller (on a tiny picture it can lose).
    std::vector<std::uint8_t> bytes = deflate_smallest(ways[best_way]);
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

  // The colours in the order they first appear (a picture of the text screen holds a few), or
  // none when there are more than a palette holds.
  std::vector<std::uint32_t> colours;
  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  for (const render::Pixel& c : picture.pixels) {
    if (index_of.contains(rgb_of(c))) continue;
    if (colours.size() == kPaletteSize) {
      colours.clear();
      break;
    }
    index_of.emplace(rgb_of(c), static_cast<std::uint8_t>(colours.size()));
    colours.push_back(rgb_of(c));
  }
  const bool indexed = !colours.empty();
  // The smallest bit depth that holds the palette's indices.
  const int depth = !indexed ? 8 : colours.size() <= 2 ? 1 : colours.size() <= 4 ? 2 : colours.size() <= 16 ? 4 : 8;

  Rows rows;
  rows.length = indexed ? (w * static_cast<std::size_t>(depth) + 7) / 8 : w * 3;
  rows.bytes.assign((rows.length + 1) * h, 0);
  for (std::size_t y = 0; y < h; ++y) {
    const render::Pixel* in = &picture.pixels[y / s * static_cast<std::size_t>(picture.width)];
    std::uint8_t* out = &rows.bytes[y * (rows.length + 1)];
    *out++ = kFilterNone;
    for (std::size_t x = 0; x < w; ++x) {
      const render::Pixel c = in[x / s];
      if (indexed) {
        const std::size_t bit = x * static_cast<std::size_t>(depth);
        const auto shift = static_cast<unsigned>(8 - static_cast<std::size_t>(depth) - bit % 8);
        out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | index_of[rgb_of(c)] << shift);
      } else {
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
