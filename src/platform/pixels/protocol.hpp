#pragma once
// Which image protocol the terminal speaks, and its size in pixels: the kitty graphics query and
// DA1 (whose attribute 4 is sixel graphics) asked once, their answers awaited for a bounded time,
// and taken out of the input so that they never become keys.
#include <string>
#include <string_view>

#include "platform/pixels/geometry.hpp"
#include "platform/pixels/painter.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace vz::pixels {

// What the terminal's answers said.
struct TerminalAnswers {
  bool kitty = false;       // the kitty query was answered OK
  bool sixel = false;       // DA1 lists attribute 4
  bool attributes = false;  // DA1 has come: every answer asked before it has come too
  int text_width = 0;       // XTWINOPS 14: the text area in pixels
  int text_height = 0;
  int cell_width = 0;  // XTWINOPS 16: a cell in pixels
  int cell_height = 0;
};

// Takes the answers out of the input and keeps every other byte, in order, as typed.
class AnswerReader {
 public:
  void feed(std::string_view bytes);
  const TerminalAnswers& answers() const { return answers_; }
  // The bytes that were no answer, and those of an answer still cut off.
  std::string take_typed();

 private:
  std::size_t answer_length(std::string_view at) const;
  void take_answer(std::string_view answer);
  std::string pending_;
  std::string typed_;
  TerminalAnswers answers_;
};

// The protocol the answers allow: kitty before sixel.
Protocol protocol_of(const TerminalAnswers& answers);

// How long the start waits at most for the answers.
inline constexpr int kAnswerWaitMs = 100;

// Asks the terminal for its protocols (and its pixel size by XTWINOPS when ask_size is set), waits
// for the answers up to kAnswerWaitMs, and gives the bytes typed meanwhile back to the session's
// input.
TerminalAnswers ask_terminal(term::TerminalSession& session, bool ask_protocols, bool ask_size);

// The terminal's size in cells and pixels: TIOCGWINSZ on fd, its pixels from the answers where it
// has none.
TerminalPixels terminal_pixels(int fd, const TerminalAnswers& answers);
// Whether TIOCGWINSZ on fd gives the pixels.
bool window_size_has_pixels(int fd);

}  // namespace vz::pixels
