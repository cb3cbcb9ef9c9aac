/*
 * Turns PNG bytes into RGBA pictures and puts encoded pictures on disk. Reading collects the whole
 * file in memory and hands it to the decoder. Both ways of writing encode first, so a picture that
 * cannot be encoded touches no file, and then pass an open descriptor to one helper that writes,
 * closes and cleans up. Failures come back as an empty optional or false.
 */
#include "platform/png/png_file.hpp"

#include <fcntl.h>
#include <spng.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vz::png {

namespace {

// Lets the unique_ptr free the decoder context on every early return of decode.
struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // write may take only part of the bytes, so the next call goes on from where this one stopped.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the bytes to a file that open() created; removes it again when the write fails.
bool write_created(const std::string& path, int fd, const std::vector<std::uint8_t>& bytes) {
  const bool ok = write_all(fd, bytes);
  // Closed even after a failed write, so the descriptor never leaks; close can itself report a
  // write error, so its result counts too.
  const bool closed = ::close(fd) == 0;
  if (ok && closed) return true;
  ::unlink(path.c_str());
  return false;
}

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
  // RGBA takes four bytes a pixel, so 720 x 400 must give 1,152,000; the loop below relies on this
  // match.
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
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    // Zero bytes read means the end of the file, the only way out of the loop that leads to
    // decoding.
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return decode(bytes);
}

bool write_file(const std::string& path, const render::Picture& picture, Replace replace, int scale, Packing packing) {
  const std::vector<std::uint8_t> bytes = encode(picture, scale, packing);
  if (bytes.empty()) return false;
  if (replace == Replace::never) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // When open fails, write_created is not called, so its unlink cannot remove the file that was
    // already there.
    return fd >= 0 && write_created(path, fd, bytes);
  }
  // A replaced picture is written beside it and renamed over it, so a failed write keeps the old.
  const std::string temporary = path + ".part";
  // O_TRUNC empties a leftover .part file, so no old bytes remain after the new ones.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || !write_created(temporary, fd, bytes)) return false;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> write_numbered(const std::string& folder, const render::Picture& picture) {
  const std::vector<std::uint8_t> bytes = encode(picture);
  if (bytes.empty()) return std::nullopt;
  for (int n = 0; n < 1000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "VIDEZ%03d.PNG", n);
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      // Only a taken name moves on to the next number; another error, such as a missing folder,
      // ends the search at once.
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    if (!write_created(path, fd, bytes)) return std::nullopt;
    // The bare name, such as VIDEZ000.PNG, without the folder.
    return std::string(name);
  }
  // All the numbers from 000 to 999 are taken.
  return std::nullopt;
}

}  // namespace vz::png
