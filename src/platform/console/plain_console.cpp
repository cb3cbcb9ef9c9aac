#include "platform/console/plain_console.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/cp437.hpp"

namespace vz {

namespace {

constexpr int kExitWriteFailed = 1;

}  // namespace

// A stream can fail without setting errno. A reader that has gone (`videziza DOC.TXT | head`) ends
// the program as it ends cat: by SIGPIPE, silently. The signal is ignored while the program
// writes, so that the write fails here instead of killing it somewhere in the middle; here the
// program ends by it.
int PlainConsole::write_error() {
  const int error = errno != 0 ? errno : EIO;
  if (error == EPIPE) end_by_signal_(SIGPIPE);
  return error;
}

void PlainConsole::print_line(std::string_view text, ConsoleStream stream) {
  print_text_line(cp437::to_utf8(text), stream);
}

void PlainConsole::print_text_line(std::string_view utf8, ConsoleStream stream) {
  std::string line(utf8);
  line += '\n';
  if (stream == ConsoleStream::error) {
    // Whatever went to standard output first comes first where both streams meet.
    if (error_ == 0 && std::fflush(stdout) != 0) error_ = write_error();
    std::fwrite(line.data(), 1, line.size(), stderr);
    return;
  }
  if (error_ != 0) return;
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::ferror(stdout) != 0) {
    error_ = write_error();
  }
}

int PlainConsole::finish(int exit_code) {
  errno = 0;
  if (error_ == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) error_ = write_error();
  if (error_ == 0) return exit_code;
  std::fprintf(stderr, "videziza: cannot write the output: %s\n", std::strerror(error_));
  return exit_code != 0 ? exit_code : kExitWriteFailed;
}

}  // namespace vz
