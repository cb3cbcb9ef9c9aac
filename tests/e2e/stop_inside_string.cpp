// Loaded into the viewer with LD_PRELOAD: the first write to a terminal that holds the bytes
// VIDEZIZA_STOP_INSIDE gives (the start of an image, say) is cut short a little after them, and
// the process stops itself (SIGSTOP) there, so that a test can send a signal while the terminal
// is inside that sequence, however fast the write would have gone.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  static bool stopped = false;
  const char* marker = std::getenv("VIDEZIZA_STOP_INSIDE");
  if (stopped || marker == nullptr || *marker == '\0' || isatty(fd) != 1) return real(fd, bytes, count);
  const std::string_view text(static_cast<const char*>(bytes), count);
  const std::size_t at = text.find(marker);
  // Well inside the sequence, but short of its end.
  const std::size_t cut = at + std::strlen(marker) + 16;
  if (at == std::string_view::npos || cut >= count) return real(fd, bytes, count);
  stopped = true;
  const ssize_t written = real(fd, bytes, cut);
  raise(SIGSTOP);
  return written;
}
