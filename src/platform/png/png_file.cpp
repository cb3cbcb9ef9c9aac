/*
 * Converts between PNG data and RGBA pictures in both directions. Reading a file collects its
 * bytes and hands them to the same decoder that serves PNGs already in memory. Both writers encode
 * the whole picture before they touch the disk, so a picture that cannot be encoded creates no
 * file, and they leave the placing under a final name to the whole-file helper.
 */
#include "platform/png/png_file.hpp"

#include <fcntl.h>
#include <spng.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/posix/whole_file.hpp"

namespace vz::png {

namespace {

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

}  // namespace

std::optional<render::Picture> decode(std::span<const std::uint8_t> bytes) {
  Context ctx(spng_ctx_new(0));
  if (!ctx) return std::nullopt;
  // Screen pictures are small: refuse anything that would need more than 64 MB.
  spng_set_image_limits(ctx.get(), 4096, 4096);
  spng_set_chunk_limits(ctx.get(), 1u << 24, 1u << 26);
  if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) return std::nullopt;
  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return std::nullopt;
  std::size_t size = 0;
  if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0) return std::nullopt;
  render::Picture out{static_cast<int>(ihdr.width), static_cast<int>(ihdr.height), {}};
  // The copy loop below relies on four bytes per pixel: 640 x 400 must give 1,024,000 bytes, or
  // its indexes would not match the buffer.
  if (size != static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4) return std::nullopt;
  std::vector<std::uint8_t> rgba(size);
  if (spng_decode_image(ctx.get(), rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0) return std::nullopt;
  out.pixels.resize(size / 4);
  for (std::size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = render::Pixel{rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]};
  return out;
}

std::optional<render::Picture> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any byte arrived, so it is tried again rather than
    // taken as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return decode(bytes);
}

bool write_file(const std::string& path, const render::Picture& picture, Replace replace, int scale, Packing packing) {
  const std::vector<std::uint8_t> bytes = encode(picture, scale, packing);
  if (bytes.empty()) return false;
  return write_whole_file(path, bytes, replace == Replace::allowed ? Placing::replace : Placing::keep_existing);
}

std::optional<std::string> write_numbered(const std::string& folder, const render::Picture& picture) {
  const std::vector<std::uint8_t> bytes = encode(picture);
  if (bytes.empty()) return std::nullopt;
  // The bytes are written once; the loop then only tries names for that one finished file.
  std::optional<WholeFile> file = WholeFile::create(folder);
  if (!file || !file->write(bytes)) return std::nullopt;
  for (int n = 0; n < 1000; ++n) {
    char name[16];
    // Three padded digits keep the name at 12 characters plus the terminator: n = 7 gives
    // VIDEZ007.PNG.
    std::snprintf(name, sizeof name, "VIDEZ%03d.PNG", n);
    switch (file->place(name, Placing::keep_existing)) {
      case Placed::done: return std::string(name);
      // Goes on to the next n; after 999 is taken too, the result is nothing.
      case Placed::name_taken: continue;
      case Placed::failed: return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace vz::png
