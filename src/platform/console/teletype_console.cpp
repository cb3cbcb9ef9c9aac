#include "platform/console/teletype_console.hpp"

namespace vz {

void TeletypeConsole::clear() {
  for (int i = 0; i < video_.cell_count(); ++i) video_.put(i, 32, attr_);
  video_.set_cursor(0, 0);
  pending_wrap_ = false;
  printed_.clear();
}

void TeletypeConsole::set_colours(int foreground, int background) {
  attr_ = static_cast<std::uint8_t>(((background & 0x0F) << 4) | (foreground & 0x0F));
}

void TeletypeConsole::new_line() {
  int row = video_.cursor_row() + 1;
  if (row >= video_.rows()) {
    video_.scroll(0, 0, video_.rows() - 1, video_.columns() - 1, true, attr_);
    row = video_.rows() - 1;
  }
  video_.set_cursor(row, 0);
  pending_wrap_ = false;
}

// A character written into the last column leaves the cursor there with a pending wrap, so a text
// of exactly one row followed by the line end takes one row, not two.
void TeletypeConsole::print_line(std::string_view text, ConsoleStream) {
  // Each line takes a row at least: only the last screenful of lines can still show.
  if (printed_.size() >= static_cast<std::size_t>(video_.rows())) printed_.erase(printed_.begin());
  printed_.emplace_back(text);
  for (char byte : text) {
    if (pending_wrap_) new_line();
    const int row = video_.cursor_row();
    const int column = video_.cursor_column();
    video_.put(row * video_.columns() + column, static_cast<std::uint8_t>(byte), attr_);
    if (column + 1 >= video_.columns())
      pending_wrap_ = true;
    else
      video_.set_cursor(row, column + 1);
  }
  new_line();
}

}  // namespace vz
