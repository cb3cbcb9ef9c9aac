// Loaded into the viewer with LD_PRELOAD: the process stops itself (SIGSTOP) right after its first
// write to a file whose name VIDEZIZA_STOP_AFTER_WRITING gives ("*": any file but standard output
// and standard error), so that a test can send a signal at the moment a save has begun and not
// finished, however fast the save would run.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  static bool stopped = false;
  const ssize_t written = real(fd, bytes, count);
  const char* name = std::getenv("VIDEZIZA_STOP_AFTER_WRITING");
  if (stopped || written <= 0 || name == nullptr) return written;
  if (std::strcmp(name, "*") == 0 && fd > 2) {
    stopped = true;
    raise(SIGSTOP);
    return written;
  }
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return written;
  path[length] = '\0';
  const char* base = std::strrchr(path, '/');
  if (base != nullptr && std::strcmp(base + 1, name) == 0) {
    stopped = true;
    raise(SIGSTOP);
  }
  return written;
}
