#pragma once
// The text adapter presented on a terminal as text, the screen of a display life
// (platform/display): the viewing on the terminal's alternate screen where it has one, else on its
// screen cleared; at the end the PC screen's text on the normal screen, below the command, or from
// the top left of the screen cleared again where there is no alternate screen (as the PC leaves it).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pc/text_adapter.hpp"
#include "platform/display/display_life.hpp"
#include "platform/terminal/frame_writer.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace vz::term {

// The final text of the PC screen as the terminal gets it at the end: each line followed by a
// line end, so the shell's prompt comes below them.
std::string final_text(std::span<const std::string> lines);

// Starts the viewing on the terminal: its alternate screen (with alternate scroll) where it has
// one, else its screen cleared, cleared again on every way out (a suspension too, after which the
// frame is drawn anew), so nothing of the document stays behind. `enter` and `leave` are a
// display's own additions, sent after entering and before leaving.
bool begin_terminal_viewing(TerminalSession& session, bool alternate_screen, std::string_view enter = {},
                            std::string_view leave = {});

class TerminalDisplay final : public display::Screen {
 public:
  TerminalDisplay(TextAdapter& video, TerminalSession& session, TerminalTraits traits, bool alternate_screen);
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  bool take_redraw(std::uint64_t now_us) override;
  bool begin_viewing() override;
  void draw(std::uint64_t now_us) override;
  void end(std::span<const std::string> final_lines) override;

 private:
  // Scrolls are taken from the adapter when a frame is drawn; nothing else is changed in it.
  TextAdapter& video_;
  TerminalSession& session_;
  FrameWriter writer_;
  TerminalSize size_;
  bool alternate_screen_;  // the terminal has one (terminfo smcup)
};

}  // namespace vz::term
