#pragma once
// The life that every display shares. A display (the terminal's text, the PC's pixels in a
// terminal, the window, the browser's canvas, the headless test display) provides a Screen: it
// turns the adapter, with the scrolls the adapter recorded, into its bytes or pixels. The
// DisplayLife around it decides when: frames at most about 60 a second while the program works
// (one every 60 ms while the palette changes, where the screen asks for it), at once before a key
// wait, at once after a resize or a wake; the viewing starts with the first frame that shows
// anything; at the end the screen writes the final text. A screen that is asked to end (a
// window's close button) makes the next presentation throw EndRequested, which the program's one
// runner catches to take the normal way out.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/presenter.hpp"

namespace vz::display {

// Thrown at a presentation once the display has been asked to end the program.
struct EndRequested {};

// Whether the PC screen shows anything but black: until it does, the screen a display shows on
// stays as it was, so a start that ends with a message leaves only that message.
bool shows_something(const TextAdapter& video);

// When the next frame may be drawn, for a change at now_us: at most about 60 frames a second,
// and one every kPaletteIntervalUs while the palette changes where that is paced (a fade then
// takes a few whole pictures). 0: now.
struct Pacing {
  static constexpr std::uint64_t kFrameIntervalUs = 16'667;
  static constexpr std::uint64_t kPaletteIntervalUs = 60'000;
  std::uint64_t last_us = 0;
  std::uint64_t last_palette_us = 0;
  bool any = false;
  std::uint64_t due(std::uint64_t now_us, bool palette_changed) const;
  void drawn(std::uint64_t now_us, bool palette_changed);
};

// What a display provides.
class Screen {
 public:
  virtual ~Screen() = default;
  // Whether the screen must be drawn anew (a resize, a return from suspension, an exposed
  // window) since it was last asked; the screen lays itself out again before it answers.
  virtual bool take_redraw(std::uint64_t now_us) = 0;
  // Whether what it shows has changed by itself since the last frame (a blink or cursor phase).
  virtual bool phase_changed(std::uint64_t /*now_us*/) const { return false; }
  // When it changes by itself next, 0 for never.
  virtual std::uint64_t next_change_us(std::uint64_t /*now_us*/) const { return 0; }
  // Whether a palette change is drawn in whole steps (a fade as a few pictures).
  virtual bool paces_palette() const { return false; }
  // Whether the viewing waits for the first frame that shows anything (a terminal keeps the
  // shell's screen until then); a window shows itself at once.
  virtual bool waits_for_something_shown() const { return true; }
  // Starts the viewing (an alternate screen, a cleared one); false when it cannot.
  virtual bool begin_viewing() = 0;
  // Brings what it shows up to the adapter, taking the adapter's scrolls.
  virtual void draw(std::uint64_t now_us) = 0;
  // Whether the person has asked the program to end (a window's close button).
  virtual bool end_requested() const { return false; }
  // The end: gives the screen back and shows the final text, the lines the PC screen shows
  // (console_lines_shown).
  virtual void end(std::span<const std::string> final_lines) = 0;
};

class DisplayLife final : public KeyWaitDisplay {
 public:
  // clock gives the time of a presentation the caller gives none (present_now).
  DisplayLife(TextAdapter& video, Screen& screen, std::function<std::uint64_t()> clock);
  ~DisplayLife() override { finish(); }
  DisplayLife(const DisplayLife&) = delete;
  DisplayLife& operator=(const DisplayLife&) = delete;

  std::uint64_t present(std::uint64_t now_us) override;
  void present_now() override;
  std::uint64_t next_change_us() const override;
  // The program has ended: the screen writes the final text of the PC screen, from the console's
  // lines printed since it was last cleared. Only the first call does anything.
  void finish(std::span<const std::string> printed = {});
  bool viewing() const { return viewing_; }

 private:
  void end_if_asked() const;
  bool up_to_date(std::uint64_t now_us) const;
  bool palette_changed() const;
  void draw(std::uint64_t now_us);

  TextAdapter& video_;
  Screen& screen_;
  std::function<std::uint64_t()> clock_;
  Pacing pacing_;
  std::array<std::uint8_t, 3 * TextAdapter::kPaletteEntries> drawn_palette_{};
  std::uint64_t drawn_generation_ = 0;
  bool drawn_ = false;
  bool viewing_ = false;
  bool finished_ = false;
};

}  // namespace vz::display
