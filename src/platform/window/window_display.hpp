#pragma once
// The text adapter presented in a window as the PC's own pixels (drawn by the renderer), through
// SDL2, the screen of a display life (platform/display), which also draws when blinking text or
// the cursor turns over. Only the text rows that changed are scaled, straight into the window's
// memory, and sent. Closing the window asks the program to end.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/key.hpp"
#include "pc/text_adapter.hpp"
#include "platform/display/display_life.hpp"
#include "platform/window/shown_picture.hpp"
#include "platform/window/window_geometry.hpp"
#include "platform/window/window_input.hpp"
#include "platform/window/window_scaler.hpp"

namespace vz::window {

class WindowDisplay final : public display::Screen {
 public:
  // Events are fetched from the display server at most this often while the program works (a
  // program that polls for keys in a loop, like the screensaver, then costs one fetch a
  // millisecond, as in the terminal).
  static constexpr std::uint64_t kPumpIntervalUs = 1000;
  // How long the title names the picture Print Screen wrote.
  static constexpr std::uint64_t kPictureTitleUs = 3'000'000;

  // Opens the window (scale as from VIDEZIZA_SCALE, 0 for a size that fits the desktop); nothing,
  // with the reason in `error`, when no window can be opened.
  static std::unique_ptr<WindowDisplay> open(TextAdapter& video, int scale, const Environment& env, std::string& error);
  ~WindowDisplay() override;
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  // Handles the events waiting (at most every kPumpIntervalUs); true while the window is to be
  // drawn again (exposed, resized, switched to full screen).
  bool take_redraw(std::uint64_t now_us) override;
  bool phase_changed(std::uint64_t now_us) const override { return shown_.stale(video_, now_us); }
  std::uint64_t next_change_us(std::uint64_t now_us) const override;
  bool waits_for_something_shown() const override { return false; }
  bool begin_viewing() override { return true; }
  void draw(std::uint64_t now_us) override;
  bool end_requested() const override { return closed_; }
  // The program has ended: unless it was closed, the window keeps its last screen with a title
  // that says so until a key is pressed or the window is closed. The final lines then go to
  // standard output, as the terminal display writes them.
  void end(std::span<const std::string> final_lines) override;

  // Handles the events that are waiting, at once.
  void pump();
  // Waits for the next events, or until wake_us (0: no limit), and handles them.
  void wait_event(std::uint64_t wake_us);
  // The next key typed, if there is one.
  std::optional<Key> next_key() { return input_.next_key(); }
  bool has_key() const { return input_.has_key(); }
  // The pictures Print Screen wrote, by name.
  const std::vector<std::string>& pictures_written() const { return pictures_; }

 private:
  WindowDisplay(TextAdapter& video, SDL_Window* window, int scale);
  // Acts on what an event asks for.
  void act(Request request);
  bool due(std::uint64_t now_us) const;
  // Scales the changed part of the picture into the window's memory and sends it.
  void show(const Change& change);
  // The text area's pixels in the window's format, the changed scan lines converted first when
  // the window's format is not the picture's own.
  const void* source(const SDL_PixelFormat& format, const Change& change, std::size_t& stride);
  void fill_margins(SDL_Surface& surface);

  TextAdapter& video_;
  SDL_Window* window_;
  int scale_;
  int x11_fd_;  // the X server's connection, -1 on another display server
  ShownPicture shown_;
  Scaler scaler_;
  WindowInput input_;
  SDL_Surface* surface_ = nullptr;
  int surface_w_ = 0;
  int surface_h_ = 0;
  bool repaint_ = true;  // the whole window is to be drawn
  bool resend_ = false;  // the window's memory is right, but the server is to be sent it again
  std::vector<std::uint32_t> converted_;
  std::uint64_t last_pump_us_ = 0;
  bool pumped_once_ = false;
  bool asked_server_ = true;  // a request since the last fetch may have brought events along
  bool closed_ = false;
  std::vector<std::string> pictures_;
  std::uint64_t title_back_us_ = 0;  // when the title stops naming a picture written, 0: it does not
  const char* title_ = nullptr;      // the title without a picture's name
};

}  // namespace vz::window
