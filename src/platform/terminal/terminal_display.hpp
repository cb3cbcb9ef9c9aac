#pragma once
// The text adapter presented on a terminal: frames at most about 60 times a second while the
// program works, at once before it blocks for a key and after a resize or a return from
// suspension. The viewing runs on the terminal's alternate screen, entered with the first frame
// that shows anything; at the end the PC screen's text is written on the normal screen.
#include <cstdint>
#include <string>

#include "pc/text_adapter.hpp"
#include "platform/terminal/frame_writer.hpp"
#include "platform/terminal/key_wait_display.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace vz::term {

// The bytes that reset every mode the frames use, for a way out that cannot wait for the display
// (a signal); the session adds the undoing of the modes it set and what gives back the terminal's
// cursor style.
std::string emergency_bytes(TerminalTraits traits);

// Whether the PC screen shows anything but black: until it does, the shell's screen stays, so a
// start that ends with a message leaves only that message below the command.
bool shows_something(const TextAdapter& video);

class TerminalDisplay final : public KeyWaitDisplay {
 public:
  // The shortest time between two frames: about 60 frames a second.
  static constexpr std::uint64_t kFrameIntervalUs = 16'667;

  TerminalDisplay(TextAdapter& video, TerminalSession& session, TerminalTraits traits);
  ~TerminalDisplay() override { finish(); }
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  std::uint64_t present(std::uint64_t now_us) override;
  void present_now() override;
  // Leaves the alternate screen, writes the adapter's screen as plain text at the cursor of the
  // normal screen, and gives the terminal back.
  void finish();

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
  bool on_alternate_screen_ = false;
  bool finished_ = false;
};

}  // namespace vz::term
