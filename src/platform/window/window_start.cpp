#include "platform/window/window_start.hpp"

#include <string_view>

#include "platform/window/window_geometry.hpp"

namespace vz::window {

namespace {

void say_nothing(void*, int, SDL_LogPriority, const char*) {}

// The drivers to try, or empty when there is nothing to show a window on.
std::string drivers_to_try(const Environment& env) {
  std::string list;
  if (!env("DISPLAY").empty()) list = "x11";
  // The Wayland driver is only tried where a compositor is named: its probe prints a message of
  // its own when XDG_RUNTIME_DIR is unset.
  if (!env("WAYLAND_DISPLAY").empty()) list += list.empty() ? "wayland" : ",wayland";
  return list;
}

bool shows_nothing(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy";
}

enum class Failure { none, no_driver, no_memory, other };

// The window and its memory, for drawing without a graphics library (the window's own memory,
// shared with the X server where it can be), or else through a texture of the library's choice
// (Wayland has no window memory of its own).
SDL_Window* create_window(int scale, const Environment& env, bool accelerated, Failure& failure, std::string& reason) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, accelerated ? "1" : "0");
  failure = Failure::no_driver;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    reason = SDL_GetError();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && shows_nothing(driver) && env("SDL_VIDEODRIVER").find(driver) == std::string_view::npos) {
    reason = std::string("only SDL's ") + driver + " driver, which shows nothing, is available";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    failure = Failure::other;
    return nullptr;
  }
  SDL_Rect desk{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &desk);
  const Rect size = first_window(desk.w, desk.h, scale);
  SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width(),
                                        size.height(), SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window != nullptr && SDL_GetWindowSurface(window) != nullptr) {
    failure = Failure::none;
    return window;
  }
  failure = window != nullptr ? Failure::no_memory : Failure::other;
  reason = SDL_GetError();
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return nullptr;
}

}  // namespace

SDL_Window* start_window(int scale, const Environment& env, std::string& reason) {
  SDL_LogSetOutputFunction(say_nothing, nullptr);
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "Videziza");
  // Ctrl+C in the terminal that started the window interrupts the program as any signal does,
  // rather than arriving as a request to close the window (which ends with status 0).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (env("SDL_VIDEODRIVER").empty()) {
    const std::string drivers = drivers_to_try(env);
    if (drivers.empty()) {
      reason = "DISPLAY is not set";
      return nullptr;
    }
    // Over an empty SDL_VIDEODRIVER too, which SDL would read as "try every driver".
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
  }
  Failure failure = Failure::none;
  SDL_Window* window = create_window(scale, env, false, failure, reason);
  if (failure == Failure::no_memory) window = create_window(scale, env, true, failure, reason);
  if (failure == Failure::no_driver && env("SDL_VIDEODRIVER").empty() && env("WAYLAND_DISPLAY").empty())
    reason = "no X server answers at DISPLAY=" + std::string(env("DISPLAY"));
  return window;
}

}  // namespace vz::window
