/*
 * Opens a path only when it names a regular file, and reads such a file whole up to a size limit
 * through that same opener.
 */
#include "platform/fonts/font_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vz {

Fd open_regular_file(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could turn
  // it away.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Fd{};
  // Reads of a regular file never block; the flag is taken off for the readers that follow.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return Fd{};
  return fd;
}

std::optional<std::vector<std::uint8_t>> read_regular_file(const std::string& path, std::size_t max_bytes) {
  Fd fd = open_regular_file(path);
  if (!fd.valid()) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    // A file of exactly max_bytes passes; one byte more gives nothing at all, not a shortened
    // file.
    if (bytes.size() > max_bytes) return std::nullopt;
  }
  return bytes;
}

}  // namespace vz
