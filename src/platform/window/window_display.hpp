#pragma once
// The text adapter presented in a window as the PC's own pixels (drawn by the renderer), through
// SDL2: frames at most about 60 times a second while the program works, at once before it blocks
// for a key, and when blinking text or the cursor turns over; nothing in between.
#include <SDL2/SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/key.hpp"
#include "pc/text_adapter.hpp"
#include "platform/presenter.hpp"
#include "platform/render/renderer.hpp"

namespace vz::window {

// VIDEZIZA_SCALE: 0 when unset or not a whole number from 1 to 8.
int scale_from_environment();

// Where the picture goes in a window of this size: the whole picture at the 4:3 shape of a
// monitor, as large as fits, centred; with scale 1 the picture unscaled, centred (or fitted at 4:3
// when the window is smaller).
SDL_Rect picture_place(int window_width, int window_height, int scale);
// The integer factor the picture is enlarged by, sharply, before it is scaled smoothly into place.
int pre_scale(const SDL_Rect& place);

class WindowDisplay final : public Presenter {
 public:
  static constexpr std::uint64_t kFrameIntervalUs = 16'667;

  // Opens the window (scale as from VIDEZIZA_SCALE, 0 for a size that fits the desktop); nothing,
  // with SDL's reason in `error`, when there is no display to open it on.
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
  WindowDisplay(TextAdapter& video, SDL_Window* window, SDL_Renderer* renderer, int scale);
  // Handles one event; returns false when the window was closed.
  bool handle(const SDL_Event& event);
  void pump();
  // Redraws the cells whose look changed into the picture and the texture, and shows it.
  void draw(std::uint64_t now_us);
  // True when the adapter or the blink and cursor phase changed since the last picture shown.
  bool stale(std::uint64_t now_us) const;
  // Waits for the next event, or until the next blink or cursor change shows (1 when an event came).
  int wait_event(SDL_Event& event, std::uint64_t now_us) const;
  // Shows the picture: the renderer's textures scaled into place, or (unscaled, without a
  // renderer) the changed rows copied into the window's memory.
  void compose();
  // Moves the shown cells and their pixels as the adapter scrolled its cells, widening the rows
  // top..bottom that have changed.
  void scroll_shown(const ScrollRecord& s, int& top, int& bottom);
  void copy_to_surface(const SDL_Rect& band, bool whole);
  // The phase as far as it shows: phases of things not on the screen do not count.
  render::Phase visible_phase(std::uint64_t now_us) const;
  // When the visible phase next changes; 0 when nothing on the screen blinks.
  std::uint64_t next_visible_change_us(std::uint64_t now_us) const;
  void close_and_exit();

  TextAdapter& video_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;            // none when the picture is shown unscaled
  SDL_Texture* texture_ = nullptr;    // the picture at its own size
  SDL_Texture* prescaled_ = nullptr;  // the picture enlarged by pre_scale, sharply
  int prescaled_factor_ = 0;
  int scale_;
  render::Picture picture_;
  std::vector<render::CellLook> shown_;
  Font shown_font_;
  int shown_columns_ = 0;
  int shown_rows_ = 0;
  render::Pixel shown_border_;
  bool drawn_ = false;
  bool blinking_cells_ = false;
  bool cursor_shown_ = false;
  render::Phase drawn_phase_;
  std::uint64_t drawn_generation_ = 0;
  std::uint64_t last_frame_us_ = 0;
  bool swallow_text_ = false;
  bool finished_ = false;
  std::deque<Key> keys_;
};

}  // namespace vz::window
