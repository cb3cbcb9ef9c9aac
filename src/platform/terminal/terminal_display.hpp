#pragma once
// The text adapter presented on a terminal: frames at most about 60 times a second while the
// program works, at once before it blocks for a key and after a resize or a return from
// suspension, and the final screen left as plain text when the program ends.
#include <cstdint>
#include <string>

#include "platform/presenter.hpp"
#include "platform/terminal/frame_writer.hpp"
#include "platform/terminal/terminal_session.hpp"
#include "platform/text_adapter.hpp"

namespace vz::term {

// What the environment says about the terminal: COLORTERM "truecolor" or "24bit" for direct
// colour, TERM "linux" for a console without cursor shapes.
TerminalTraits traits_from_environment();

// The bytes that reset every mode the display uses, for a way out that cannot wait for the
// display (a signal): the screen is erased in default colours with the cursor shown at the top.
// (The session adds what gives back the terminal's cursor style.)
std::string emergency_bytes(TerminalTraits traits);

class TerminalDisplay final : public Presenter {
 public:
  // The shortest time between two frames: about 60 frames a second.
  static constexpr std::uint64_t kFrameIntervalUs = 16'667;

  TerminalDisplay(TextAdapter& video, TerminalSession& session, TerminalTraits traits);
  ~TerminalDisplay() override { finish(); }
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  std::uint64_t present(std::uint64_t now_us) override;
  // Presents any change at once, whatever the frame rate; used before blocking for a key.
  void present_now();
  // Leaves the adapter's screen on the terminal as plain text and gives the terminal back.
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
  bool finished_ = false;
};

}  // namespace vz::term
