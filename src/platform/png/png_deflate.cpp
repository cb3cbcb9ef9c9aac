#include "platform/png/png_deflate.hpp"

#include <zlib.h>
#include <zopfli/zopfli.h>

#include <cstdlib>

#include "platform/png/libdeflate_calls.hpp"

namespace vz::png {

namespace {

// Zopfli's passes over the picture: more make it a little smaller, each costs about as much.
constexpr int kZopfliIterations = 5;
// zlib's best level with a shorter search for each match (its own 4096 places take three times
// as long on a text screen's picture for 3 % fewer bytes).
constexpr int kZlibChain = 256;
constexpr int kZlibGoodLength = 32;
constexpr int kMaxMatch = 258;

}  // namespace

std::vector<std::uint8_t> deflate_by_zlib(std::span<const std::uint8_t> data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  deflateTune(&z, kZlibGoodLength, kMaxMatch, kMaxMatch, kZlibChain);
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

std::vector<std::uint8_t> deflate_by_libdeflate(std::span<const std::uint8_t> data, int level) {
  const LibdeflateCalls* calls = libdeflate_calls();
  if (calls == nullptr) return {};
  libdeflate_compressor* compressor = calls->alloc_compressor(level);
  if (compressor == nullptr) return {};
  std::vector<std::uint8_t> bytes(calls->zlib_compress_bound(compressor, data.size()));
  // The size written, 0 when the room was too small (which the bound rules out).
  bytes.resize(calls->zlib_compress(compressor, data.data(), data.size(), bytes.data(), bytes.size()));
  calls->free_compressor(compressor);
  return bytes;
}

std::vector<std::uint8_t> deflate_by_zopfli(std::span<const std::uint8_t> data) {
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

}  // namespace vz::png
