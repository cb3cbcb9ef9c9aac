/*
 * Works out which image protocol to use and how many pixels the terminal has. The system's window
 * size comes first, and the terminal is questioned about pixels only where that gives none.
 * terminal_pixels asks nothing itself: it reads answers already received, so ask_pixel_size has to
 * run before it where a resize made them stale.
 */
#include "platform/pixels/protocol.hpp"

#include <sys/ioctl.h>

namespace vz::pixels {

Protocol protocol_of(const term::TerminalAnswers& answers) {
  if (answers.kitty()) return Protocol::kitty;
  if (answers.sixel()) return Protocol::sixel;
  return Protocol::none;
}

term::Questions pixel_questions(int fd) {
  term::Questions q;
  q.image_protocols = true;
  q.pixel_size = !window_size_has_pixels(fd);
  return q;
}

const term::TerminalAnswers& ask_pixel_size(term::TerminalSession& session) {
  term::Questions q;
  q.pixel_size = true;
  session.ask_terminal(q);
  session.await_answers();
  return session.answers();
}

bool window_size_has_pixels(int fd) {
  winsize ws{};
  return ::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0;
}

TerminalPixels terminal_pixels(int fd, const term::TerminalAnswers& answers) {
  winsize ws{};
  TerminalPixels out;
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return out;
  out.rows = ws.ws_row;
  out.columns = ws.ws_col;
  out.width = ws.ws_xpixel;
  out.height = ws.ws_ypixel;
  // One missing dimension is enough to replace both. A reported text area wins over cell size
  // times grid: cells of 9 x 16 on 80 x 25 give 720 x 400.
  if (out.width == 0 || out.height == 0) {
    const term::PixelSize text = answers.text_area();
    const term::PixelSize cell = answers.cell();
    if (text.width > 0 && text.height > 0) {
      out.width = text.width;
      out.height = text.height;
    } else if (cell.width > 0 && cell.height > 0) {
      out.width = cell.width * out.columns;
      out.height = cell.height * out.rows;
    }
  }
  return out;
}

}  // namespace vz::pixels
