#pragma once
// Opening the window: the display library started on a video driver that shows something, and a
// window of the first size with its memory ready to draw into.
#include <SDL2/SDL.h>

#include <string>

#include "platform/environment.hpp"

namespace vz::window {

// The window's title while the program runs.
inline constexpr const char* kTitle = "Videziza";

// The window, hidden until the caller shows it; nothing, with the reason in a few words, when no
// window can be opened. The library says nothing on standard error meanwhile. SDL's drivers that
// show nothing (offscreen, dummy) are taken only when SDL_VIDEODRIVER names them; without it, X11
// is tried where DISPLAY is set and Wayland where WAYLAND_DISPLAY is.
SDL_Window* start_window(int scale, const Environment& env, std::string& reason);

}  // namespace vz::window
