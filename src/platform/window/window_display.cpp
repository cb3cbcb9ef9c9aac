/*
 * Shows the text adapter's picture in an SDL window and turns the window's events into keys and
 * requests. Events taken by pump or wait_event go through input_ to act, which mostly sets flags;
 * nothing is drawn there. A draw runs from shown_, which finds what changed, through source, which
 * supplies pixels in the window's format, to scaler_, which writes them into the surface that show
 * then sends. repaint_ and resend_ carry the need for a redraw to show, which clears them.
 * asked_server_ ties drawing to waiting: after a request, wait_event fetches events before it
 * blocks on the X connection.
 */
#include "platform/window/window_display.hpp"

#include <SDL2/SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/png/png_file.hpp"
#include "platform/posix/steady_stopwatch.hpp"
#include "platform/window/window_start.hpp"

namespace vz::window {

namespace {

constexpr Rect kWholeText{0, 0, render::kTextWidth, render::kTextHeight};
constexpr const char* kFinishedTitle = "Videziza - finished (press a key or close the window)";

// Whether the window's memory holds blue, green, red and a spare byte per pixel, as the picture
// does, so that the picture's pixels are its pixels.
bool same_layout(const SDL_PixelFormat& f) {
  // The masks apply to a pixel read as one 32-bit value, so they give this byte order in memory on
  // a little-endian machine alone.
  return SDL_BYTEORDER == SDL_LIL_ENDIAN && f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000 && f.Gmask == 0x0000FF00 &&
         f.Bmask == 0x000000FF;
}

// The X server's connection, which a wait can block on by itself; -1 elsewhere. SDL's own wait
// sends the program an X event to wake itself for every event that ends a wait.
int x11_connection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL fills info only when the caller has first stated the version it was compiled against.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
    return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

}  // namespace

std::unique_ptr<WindowDisplay> WindowDisplay::open(TextAdapter& video, int scale, const Environment& env,
                                                   std::string& error) {
  SDL_Window* window = start_window(scale, env, error);
  if (window == nullptr) return nullptr;
  auto display = std::unique_ptr<WindowDisplay>(new WindowDisplay(video, window, scale));
  SDL_ShowWindow(window);
  SDL_StartTextInput();
  return display;
}

WindowDisplay::WindowDisplay(TextAdapter& video, SDL_Window* window, int scale)
    : video_(video), window_(window), scale_(scale), x11_fd_(x11_connection(window)), title_(kTitle) {}

WindowDisplay::~WindowDisplay() {
  SDL_DestroyWindow(window_);
  // No SDL_Quit: on X11 it closes a second connection on which SDL may have sent its event-wait
  // wake-up to the window just destroyed, and the BadWindow that comes back ends the process with
  // status 1 in Xlib's error handler. The program ends here; the server frees what is left.
}

void WindowDisplay::act(Request request) {
  switch (request) {
    case Request::close: closed_ = true; break;
    case Request::show_again: resend_ = true; break;
    case Request::new_size: repaint_ = true; break;
    case Request::switch_full_screen: {
      // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this test also
      // recognises the state set below.
      const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      repaint_ = true;
      asked_server_ = true;
      break;
    }
    case Request::print_screen:
      if (const auto name = png::write_numbered(".", shown_.picture())) {
        pictures_.push_back(*name);
        SDL_SetWindowTitle(window_, (std::string(kTitle) + " - the screen written to " + *name).c_str());
        title_back_us_ = steady_now_us() + kPictureTitleUs;
        asked_server_ = true;
      }
      break;
    case Request::none: break;
  }
}

void WindowDisplay::pump() {
  last_pump_us_ = steady_now_us();
  pumped_once_ = true;
  // Cleared before the fetch, so that a request act makes while the queue is emptied sets it again
  // and the next wait_event fetches once more.
  asked_server_ = false;
  // One fetch from the server, then the queue (SDL_PollEvent would fetch again for every event).
  SDL_PumpEvents();
  SDL_Event e;
  while (!closed_ && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) act(input_.handle(e));
  // The title goes back in a pump and nowhere else, which is why wait_event also wakes for
  // title_back_us_.
  if (title_back_us_ != 0 && last_pump_us_ >= title_back_us_) {
    title_back_us_ = 0;
    SDL_SetWindowTitle(window_, title_);
    asked_server_ = true;
  }
}

void WindowDisplay::wait_event(std::uint64_t wake_us) {
  const std::uint64_t now = steady_now_us();
  if (title_back_us_ != 0 && (wake_us == 0 || title_back_us_ < wake_us)) wake_us = title_back_us_;
  // Rounded up, so that the wait does not end just short of wake_us and run again: 1500 us ahead
  // gives (1500 + 999) / 1000 = 2 ms. A time already past counts as now + 1, which gives 1 ms
  // instead of an unsigned difference that wraps round.
  const int timeout_ms = wake_us == 0 ? -1 : static_cast<int>((std::max(wake_us, now + 1) - now + 999) / 1000);
  if (x11_fd_ >= 0) {
    // Events that came in with the reply to a request since the last fetch (a picture sent waits
    // for one) are taken first; after that the connection is quiet until something new comes.
    if (asked_server_) pump();
    // Work already known goes back to the caller first: its data has been read off the connection,
    // so the poll below would sleep in spite of it.
    if (closed_ || input_.has_key() || repaint_ || resend_) return;
    pollfd p{x11_fd_, POLLIN, 0};
    ::poll(&p, 1, timeout_ms);
    pump();
    return;
  }
  SDL_Event e;
  const int got = timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout_ms);
  // SDL's wait has taken this event off the queue, so it is handled here before pump takes the
  // rest.
  if (got != 0) act(input_.handle(e));
  pump();
}

bool WindowDisplay::due(std::uint64_t now_us) const {
  return repaint_ || resend_ || shown_.stale(video_, now_us);
}

bool WindowDisplay::take_redraw(std::uint64_t now_us) {
  if (!pumped_once_ || now_us >= last_pump_us_ + kPumpIntervalUs) pump();
  // The flags are read, not cleared; show clears them, so a draw that got no surface is asked for
  // again.
  return repaint_ || resend_;
}

std::uint64_t WindowDisplay::next_change_us(std::uint64_t now_us) const {
  return shown_.next_visible_change_us(now_us);
}

void WindowDisplay::end(std::span<const std::string> final_lines) {
  if (!closed_) {
    input_.finish();
    title_ = kFinishedTitle;
    // While the title still names a picture, only title_ changes, and pump puts the finished title
    // up when that time is over.
    if (title_back_us_ == 0) SDL_SetWindowTitle(window_, kFinishedTitle);
    SDL_StopTextInput();
    asked_server_ = true;
    for (;;) {
      const std::uint64_t now = steady_now_us();
      if (due(now)) draw(now);
      wait_event(shown_.next_visible_change_us(steady_now_us()));
      if (closed_ || input_.has_key()) break;
    }
  }
  for (const std::string& line : final_lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void WindowDisplay::draw(std::uint64_t now_us) {
  Change change;
  if (shown_.stale(video_, now_us)) change = shown_.update(video_, now_us);
  // Called even when the picture is current, since the window may still have to be repainted or
  // sent again.
  show(change);
}

// The result points at the text area's first dot, and stride counts 4-byte values, not bytes. In
// the picture's own layout it points inside the border of shown_, so the stride is the full
// picture width; otherwise it points at converted_, which holds the text area alone.
const void* WindowDisplay::source(const SDL_PixelFormat& format, const Change& change, std::size_t& stride) {
  const render::Picture& picture = shown_.picture();
  const render::Pixel* text =
      &picture.pixels[static_cast<std::size_t>(render::kBorderY * render::kWidth + render::kBorderX)];
  if (same_layout(format)) {
    stride = render::kWidth;
    return text;
  }
  stride = render::kTextWidth;
  converted_.resize(static_cast<std::size_t>(render::kTextWidth * render::kTextHeight));
  std::vector<Rect> parts = change.parts;
  // The same condition makes show scale the whole text area. The two must agree, because values
  // outside the parts converted here may be out of date.
  if (change.whole || repaint_) parts = {kWholeText};
  render::Pixel last_pixel{0, 0, 0, 0};
  std::uint32_t last_value = 0;
  for (const Rect& part : parts)
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x) {
        const render::Pixel p = text[y * render::kWidth + x];
        // A run of dots of one colour costs a single SDL_MapRGB call.
        if (!(p == last_pixel)) {
          last_pixel = p;
          last_value = SDL_MapRGB(&format, p.r, p.g, p.b);
        }
        converted_[static_cast<std::size_t>(y * render::kTextWidth + x)] = last_value;
      }
  return converted_.data();
}

void WindowDisplay::fill_margins(SDL_Surface& surface) {
  const render::Pixel b = shown_.border();
  const Uint32 colour = SDL_MapRGB(surface.format, b.r, b.g, b.b);
  const Rect a = scaler_.area();
  // The top and bottom strips take the full window width and the side strips just the text area's
  // height, so none overlap.
  const SDL_Rect margins[] = {
      {0, 0, surface.w, a.top},
      {0, a.bottom, surface.w, surface.h - a.bottom},
      {0, a.top, a.left, a.height()},
      {a.right, a.top, surface.w - a.right, a.height()},
  };
  for (const SDL_Rect& r : margins)
    if (r.w > 0 && r.h > 0) SDL_FillRect(&surface, &r, colour);
}

void WindowDisplay::show(const Change& change) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  // surface_ is kept for comparison, not for drawing. The size is compared too, since a new
  // surface can lie at the old one's address, and new memory needs the whole picture.
  if (surface != surface_ || surface->w != surface_w_ || surface->h != surface_h_) {
    surface_ = surface;
    surface_w_ = surface->w;
    surface_h_ = surface->h;
    repaint_ = true;
  }
  const bool whole = repaint_ || change.whole;
  if (!whole && change.parts.empty()) {
    if (resend_) SDL_UpdateWindowSurface(window_);
    asked_server_ = asked_server_ || resend_;
    resend_ = false;
    return;
  }
  scaler_.place(text_area_place(surface->w, surface->h, scale_), shown_.columns());
  std::size_t stride = 0;
  const void* pixels = source(*surface->format, change, stride);
  if (whole) fill_margins(*surface);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  const Target target{static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->format->BytesPerPixel};
  std::vector<SDL_Rect> sent;
  if (whole) {
    scaler_.scale(pixels, stride, kWholeText, target);
  } else {
    for (const Rect& changed : change.parts) {
      const Rect part = scaler_.scale(pixels, stride, changed, target);
      sent.push_back(SDL_Rect{part.left, part.top, part.width(), part.height()});
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // After an exposure more than the changed parts may be lost on the server, so all the memory is
  // sent even when just those parts were scaled.
  if (whole || resend_)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
  // Cleared this late because source reads repaint_ as well.
  repaint_ = false;
  resend_ = false;
  asked_server_ = true;
}

}  // namespace vz::window
