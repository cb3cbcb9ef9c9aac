#include "platform/posix/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vz {

Fd open_regular_file(const std::string& path) {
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
  // Read straight into the result, sized by what fstat says and one byte more to see the end; a
  // file that grows meanwhile is followed up to the bound.
  struct stat st {};
  const std::size_t said =
      ::fstat(fd.get(), &st) == 0 && st.st_size > 0
          ? static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), max_bytes))
          : 0;
  std::vector<std::uint8_t> bytes(said + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > max_bytes) return std::nullopt;
      bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > max_bytes) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

}  // namespace vz
