/*
 * Reads keys from a descriptor of its own on the controlling terminal and writes output to the
 * caller's. Opening saves the current settings and derives the raw ones from them, so the two mode
 * switches merely apply one stored copy or the other. A hang-up noticed while waiting or reading
 * sets a flag that stays set.
 */
#include "platform/terminal/tty_device.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace vz::term {

std::optional<TtyDevice> TtyDevice::open(int output_fd) {
  TtyDevice tty(Fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)), output_fd);
  // A failed open of /dev/tty does not end it here: input_fd() then gives output_fd, which may
  // still be a terminal.
  if (::tcgetattr(tty.input_fd(), &tty.original_) != 0) return std::nullopt;
  tty.raw_ = raw_mode(tty.original_);
  return tty;
}

termios TtyDevice::raw_mode(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // Ctrl+C, Ctrl+\ and Ctrl+Z do not throw away output on its way to the terminal: a second
  // Ctrl+C would otherwise discard the restore text that the first one had the guard write.
  t.c_lflag |= NOFLSH;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  // With a minimum of 0, an empty read could return 0, which read_input takes for a hang-up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

void TtyDevice::enter_raw_mode() const {
  ::tcsetattr(input_fd(), TCSANOW, &raw_);
}

void TtyDevice::leave_raw_mode() const {
  ::tcsetattr(input_fd(), TCSADRAIN, &original_);
}

void TtyDevice::write(std::string_view bytes) const {
  const char* data = bytes.data();
  std::size_t length = bytes.size();
  while (length > 0) {
    const ssize_t n = ::write(output_fd_, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // A full non-blocking output is waited on for up to 100 ms at a time and then tried again;
        // other errors drop the rest.
        pollfd p{output_fd_, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

std::string TtyDevice::read_input() {
  std::string bytes;
  char buffer[256];
  for (;;) {
    if (!own_input_.valid()) {
      // The shell's own description of the terminal is blocking: read only what is there.
      pollfd p{input_fd(), POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) break;
    }
    const ssize_t n = ::read(input_fd(), buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) input_closed_ = true;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // A short read has emptied the queue; exactly 256 bytes may have left more, so the loop goes
    // round again.
    if (static_cast<std::size_t>(n) < sizeof buffer) break;
  }
  return bytes;
}

Wakeup TtyDevice::wait(int timeout_ms, int wake_fd) {
  pollfd p[2] = {{input_fd(), POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const int n = ::poll(p, wake_fd >= 0 ? 2 : 1, timeout_ms);
  // A failed poll, such as one interrupted by a signal handler, counts as a signal too.
  if (n < 0) return Wakeup::signal;
  if (n == 0) return Wakeup::time_out;
  // Checked first, so when both are ready the input stays queued for the next wait.
  if (wake_fd >= 0 && (p[1].revents & POLLIN) != 0) return Wakeup::signal;
  if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) input_closed_ = true;
  return Wakeup::input;
}

TerminalSize TtyDevice::size() const {
  winsize ws{};
  if (::ioctl(output_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
    // A size with a zero in it counts as unknown; when both descriptors fail, the default 25 by 80
    // is returned.
    if (::ioctl(input_fd(), TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {};
  }
  return TerminalSize{ws.ws_row, ws.ws_col};
}

}  // namespace vz::term
