#pragma once
// The text adapter presented on a terminal: frames at most about 60 times a second while the
// program works, at once before it blocks for a key and after a resize or a return from
// suspension. The viewing starts with the first frame that shows anything: on the terminal's
// alternate screen where it has one, else on its screen cleared. At the end the PC screen's text
// is written on the normal screen, below the command, or from the top left of the screen cleared
// again where there is no alternate screen (as the PC leaves it).
#include <cstdint>
#include <span>
#include <string>

#include "pc/text_adapter.hpp"
#include "platform/terminal/frame_writer.hpp"
#include "platform/terminal/key_wait_display.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace vz::term {

// Whether the PC screen shows anything but black: until it does, the shell's screen stays, so a
// start that ends with a message leaves only that message below the command.
bool shows_something(const TextAdapter& video);

// The final text of the PC screen as the terminal gets it at the end: the lines of
// console_lines_shown, each followed by a line end, so the shell's prompt comes below them.
std::string final_text(const TextAdapter& video, std::span<const std::string> printed);

class TerminalDisplay final : public KeyWaitDisplay {
 public:
  // The shortest time between two frames: about 60 frames a second.
  static constexpr std::uint64_t kFrameIntervalUs = 16'667;

  TerminalDisplay(TextAdapter& video, TerminalSession& session, TerminalTraits traits, bool alternate_screen = true);
  ~TerminalDisplay() override { finish(); }
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  std::uint64_t present(std::uint64_t now_us) override;
  void present_now() override;
  // Leaves the alternate screen (or clears the screen), writes the final text of the PC screen, and
  // gives the terminal back. The text is the console's lines printed since it was last cleared,
  // where the screen still shows them (console_lines_shown).
  void finish(std::span<const std::string> printed = {});

 private:
  void draw(std::uint64_t now_us);

  // Scrolls are taken from the adapter when a frame is drawn; nothing else is changed in it.
  TextAdapter& video_;
  TerminalSession& session_;
  FrameWriter writer_;
  TerminalSize size_;
  std::uint64_t drawn_generation_ = 0;
  std::uint64_t last_frame_us_ = 0;
  bool drawn_ = false;
  bool alternate_screen_ = true;  // the terminal has one (terminfo smcup)
  bool viewing_ = false;          // the viewing has started: its screen is set up
  bool finished_ = false;
};

}  // namespace vz::term
