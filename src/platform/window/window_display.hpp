#pragma once
// The text adapter presented in a window as the PC's own pixels (drawn by the renderer), through
// SDL2: frames at most about 60 times a second while the program works, at once before it blocks
// for a key, and when blinking text or the cursor turns over; nothing when nothing changed. Only
// the text rows that changed are scaled, straight into the window's memory, and sent.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/key.hpp"
#include "pc/text_adapter.hpp"
#include "platform/presenter.hpp"
#include "platform/window/shown_picture.hpp"
#include "platform/window/window_geometry.hpp"
#include "platform/window/window_input.hpp"
#include "platform/window/window_scaler.hpp"

namespace vz::window {

class WindowDisplay final : public Presenter {
 public:
  static constexpr std::uint64_t kFrameIntervalUs = 16'667;
  // Events are fetched from the display server at most this often while the program works (a
  // program that polls for keys in a loop, like the screensaver, then costs one fetch a
  // millisecond, as in the terminal).
  static constexpr std::uint64_t kPumpIntervalUs = 1000;

  // Opens the window (scale as from VIDEZIZA_SCALE, 0 for a size that fits the desktop); nothing,
  // with the reason in `error`, when no window can be opened.
  static std::unique_ptr<WindowDisplay> open(TextAdapter& video, int scale, std::string& error);
  ~WindowDisplay() override;
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  std::uint64_t present(std::uint64_t now_us) override;
  // Presents any change at once, whatever the frame rate; used before blocking for a key.
  void present_now();
  // The next key typed, if there is one, after handling the events that are waiting.
  std::optional<Key> poll_key();
  // Blocks until a key is typed, presenting meanwhile; closing the window ends the program.
  Key wait_key();
  // The program has ended: the window keeps its last screen with a title that says so until a key
  // is pressed or the window is closed.
  void finish();

 private:
  WindowDisplay(TextAdapter& video, SDL_Window* window, int scale);
  // Acts on what an event asks for; false when the window was closed.
  bool act(Request request);
  // Handles the events that are waiting; false when the window was closed.
  bool pump();
  // Waits for the next events, or until the next blink or cursor change shows, and handles them;
  // false when the window was closed.
  bool wait_event();
  bool due(std::uint64_t now_us) const;
  // Brings the picture up to the adapter and shows what changed.
  void draw(std::uint64_t now_us);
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
  std::uint64_t last_frame_us_ = 0;
  std::uint64_t last_pump_us_ = 0;
  bool pumped_once_ = false;
  bool asked_server_ = true;  // a request since the last fetch may have brought events along
  bool finished_ = false;
};

}  // namespace vz::window
