#include "platform/window/window_display.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/png/png_file.hpp"
#include "platform/posix/steady_stopwatch.hpp"
#include "platform/window/window_keys.hpp"

namespace vz::window {

namespace {

constexpr const char* kTitle = "Videziza";
constexpr const char* kFinishedTitle = "Videziza - finished (press a key or close the window)";
constexpr int kMaxPreScale = 8;

bool is_modifier(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
  }
}

// The shape of the picture on a monitor: 4 wide for 3 high.
SDL_Rect fit_four_three(int w, int h) {
  int pw = std::min(w, h * 4 / 3);
  int ph = pw * 3 / 4;
  if (ph > h) {
    ph = h;
    pw = ph * 4 / 3;
  }
  pw = std::max(pw, 1);
  ph = std::max(ph, 1);
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// Whether the renderer's OpenGL is drawn by the processor (Mesa's llvmpipe, softpipe or swrast,
// as on a machine without a graphics driver or on a virtual X server).
bool drawn_in_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;  // GL_RENDERER
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  const unsigned char* name = get_string(kGlRenderer);
  if (name == nullptr) return false;
  const std::string_view n(reinterpret_cast<const char*>(name));
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos || n.find("Software Rasterizer") != n.npos;
}

}  // namespace

int scale_from_environment() {
  const char* text = std::getenv("VIDEZIZA_SCALE");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == nullptr || *end != '\0' || n < 1 || n > kMaxPreScale) return 0;
  return static_cast<int>(n);
}

SDL_Rect picture_place(int window_width, int window_height, int scale) {
  if (scale == 1 && window_width >= render::kWidth && window_height >= render::kHeight)
    return SDL_Rect{(window_width - render::kWidth) / 2, (window_height - render::kHeight) / 2, render::kWidth,
                    render::kHeight};
  return fit_four_three(window_width, window_height);
}

int pre_scale(const SDL_Rect& place) {
  // The largest whole factor in either direction: the smooth scaling after it then changes the
  // size by less than a factor of two, so no dot is smeared across more than one pixel.
  return std::clamp(std::max(place.w / render::kWidth, place.h / render::kHeight), 1, kMaxPreScale);
}

std::unique_ptr<WindowDisplay> WindowDisplay::open(TextAdapter& video, int scale, std::string& error) {
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "Videziza");
  // Ctrl+C in the terminal that started the window interrupts the program as any signal does,
  // rather than arriving as a request to close the window (which ends with status 0).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Unscaled, the picture is copied into the window's own memory, changed rows only, with no
  // renderer: the least work and memory there is.
  if (scale == 1) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  int w = render::kWidth;
  int h = render::kHeight;
  int n = scale;
  if (n == 0) {
    // As large as whole multiples of the picture fit nine tenths of the desktop.
    SDL_Rect desk{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &desk);
    n = std::max(1, std::min(desk.w * 9 / 10 / render::kWidth, desk.h * 9 / 10 / (render::kWidth * 3 / 4)));
  }
  if (scale != 1) {
    w = n * render::kWidth;
    h = n * render::kWidth * 3 / 4;
  }
  SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    error = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  SDL_Renderer* renderer = scale == 1 ? nullptr : SDL_CreateRenderer(window, -1, 0);
  if (renderer != nullptr && drawn_in_software(renderer)) {
    // A graphics library that draws on the processor costs far more per frame than SDL's own
    // software renderer drawing into the window's memory.
    SDL_DestroyRenderer(renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer == nullptr && scale != 1) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  auto display = std::unique_ptr<WindowDisplay>(new WindowDisplay(video, window, renderer, scale));
  if (renderer != nullptr && display->texture_ == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  // Shown only now: a renderer may make the window anew for its kind of drawing.
  SDL_ShowWindow(window);
  SDL_StartTextInput();
  return display;
}

WindowDisplay::WindowDisplay(TextAdapter& video, SDL_Window* window, SDL_Renderer* renderer, int scale)
    : video_(video),
      window_(window),
      renderer_(renderer),
      scale_(scale),
      picture_{render::kWidth, render::kHeight,
               std::vector<render::Pixel>(static_cast<std::size_t>(render::kWidth * render::kHeight))},
      shown_(TextAdapter::kMaxCells) {
  if (renderer_ == nullptr) return;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING, render::kWidth,
                               render::kHeight);
  // The picture is opaque: copied, never blended.
  if (texture_ != nullptr) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
}

WindowDisplay::~WindowDisplay() {
  if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  // No SDL_Quit: on X11 it closes a second connection on which SDL may have sent its event-wait
  // wake-up to the window just destroyed, and the BadWindow that comes back ends the process with
  // status 1 in Xlib's error handler. The program ends here; the server frees what is left.
}

void WindowDisplay::close_and_exit() {
  // Closing the window ends the program at once, as switching off would.
  std::exit(0);
}

render::Phase WindowDisplay::visible_phase(std::uint64_t now_us) const {
  render::Phase p = render::phase_at(now_us);
  if (!blinking_cells_) p.text_on = true;
  if (!cursor_shown_) p.cursor_on = true;
  return p;
}

std::uint64_t WindowDisplay::next_visible_change_us(std::uint64_t now_us) const {
  if (!blinking_cells_ && !cursor_shown_) return 0;
  const render::Phase now = visible_phase(now_us);
  std::uint64_t t = now_us;
  for (int i = 0; i < 8; ++i) {
    t = render::next_phase_change_us(t);
    if (visible_phase(t) != now) return t;
  }
  return t;
}

bool WindowDisplay::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
      if (drawn_) compose();
      return true;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: drawn_ = false; return true;
    case SDL_KEYDOWN: {
      const SDL_Keycode sym = e.key.keysym.sym;
      const Uint16 mod = e.key.keysym.mod;
      swallow_text_ = false;
      if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0) {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return true;
      }
      if (sym == SDLK_PRINTSCREEN) {
        png::write_numbered(".", picture_);
        return true;
      }
      if (finished_) {
        if (!is_modifier(sym)) keys_.push_back(ordinary_key(0));
        return true;
      }
      if (const auto key = key_of_press(sym, mod)) {
        keys_.push_back(*key);
        // Alt or Ctrl with a letter gives a key of its own; the text event of the letter is not
        // a second key.
        swallow_text_ = (mod & (KMOD_ALT | KMOD_CTRL)) != 0;
      }
      return true;
    }
    case SDL_TEXTINPUT:
      if (swallow_text_ || finished_) {
        swallow_text_ = false;
        return true;
      }
      for (Key& k : keys_of_text(e.text.text)) keys_.push_back(std::move(k));
      return true;
    default: return true;
  }
}

void WindowDisplay::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0)
    if (!handle(e)) close_and_exit();
}

bool WindowDisplay::stale(std::uint64_t now_us) const {
  return !drawn_ || video_.generation() != drawn_generation_ || visible_phase(now_us) != drawn_phase_;
}

int WindowDisplay::wait_event(SDL_Event& event, std::uint64_t now_us) const {
  const std::uint64_t wake = next_visible_change_us(now_us);
  if (wake == 0) return SDL_WaitEvent(&event);
  return SDL_WaitEventTimeout(&event, static_cast<int>((std::max(wake, now_us + 1) - now_us + 999) / 1000));
}

std::uint64_t WindowDisplay::present(std::uint64_t now_us) {
  pump();
  if (finished_) return 0;
  if (!stale(now_us)) return 0;
  if (drawn_ && now_us < last_frame_us_ + kFrameIntervalUs) return last_frame_us_ + kFrameIntervalUs;
  draw(now_us);
  return 0;
}

void WindowDisplay::present_now() {
  const std::uint64_t now = steady_now_us();
  if (stale(now)) draw(now);
}

std::optional<Key> WindowDisplay::poll_key() {
  present(steady_now_us());
  if (keys_.empty()) return std::nullopt;
  Key k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

Key WindowDisplay::wait_key() {
  pump();
  while (keys_.empty()) {
    present_now();
    const std::uint64_t now = steady_now_us();
    SDL_Event e;
    const int got = wait_event(e, now);
    if (got != 0 && !handle(e)) close_and_exit();
    pump();
  }
  Key k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void WindowDisplay::finish() {
  if (finished_) return;
  finished_ = true;
  keys_.clear();
  SDL_SetWindowTitle(window_, kFinishedTitle);
  SDL_StopTextInput();
  for (;;) {
    const std::uint64_t now = steady_now_us();
    if (stale(now)) draw(now);
    SDL_Event e;
    const int got = wait_event(e, now);
    if (got != 0 && !handle(e)) return;
    if (!keys_.empty()) return;
  }
}

void WindowDisplay::scroll_shown(const ScrollRecord& s, int& top, int& bottom) {
  const int columns = shown_columns_;
  const int h = shown_font_.height;
  const int dot = columns == 40 ? 2 : 1;
  const auto x0 = static_cast<std::size_t>(render::kBorderX + s.left * 9 * dot);
  const auto width = static_cast<std::size_t>((s.right - s.left + 1) * 9 * dot);
  auto line = [&](int y) { return &picture_.pixels[static_cast<std::size_t>(y * render::kWidth) + x0]; };
  auto look = [&](int r, int c) -> render::CellLook& { return shown_[static_cast<std::size_t>(r * columns + c)]; };
  const int step = s.up ? 1 : -1;
  const int first = s.up ? s.top : s.bottom;
  const int last = s.up ? s.bottom : s.top;
  for (int r = first; r != last; r += step) {
    for (int c = s.left; c <= s.right; ++c) look(r, c) = look(r + step, c);
    for (int k = 0; k < h; ++k)
      std::memmove(line(render::kBorderY + r * h + k), line(render::kBorderY + (r + step) * h + k),
                   width * sizeof(render::Pixel));
  }
  // The uncovered row matches no look (every real one is opaque), so its cells are drawn.
  render::CellLook stale;
  stale.glyph.a = 0;
  for (int c = s.left; c <= s.right; ++c) look(last, c) = stale;
  top = std::min(top, s.top);
  bottom = std::max(bottom, s.bottom);
}

void WindowDisplay::draw(std::uint64_t now_us) {
  const std::vector<ScrollRecord> scrolls = video_.take_scrolls();
  const render::Phase phase = render::phase_at(now_us);
  const Font& font = video_.font();
  const render::Pixel border = render::to_pixel(video_.palette(video_.border_entry()));
  const bool full = !drawn_ || font.height != shown_font_.height || font.glyphs != shown_font_.glyphs ||
                    video_.columns() != shown_columns_ || video_.rows() != shown_rows_ || !(border == shown_border_);
  if (full) {
    render::draw_frame(video_, picture_);
    shown_font_ = font;
    shown_columns_ = video_.columns();
    shown_rows_ = video_.rows();
    shown_border_ = border;
  }
  int top = INT_MAX;
  int bottom = -1;
  // A one-row scroll moves what is shown along with the cells, so only the row it uncovers (and
  // whatever else changed) is drawn again.
  if (!full)
    for (const ScrollRecord& s : scrolls) scroll_shown(s, top, bottom);
  blinking_cells_ = false;
  const int columns = video_.columns();
  for (int i = 0; i < video_.cell_count(); ++i) {
    if (video_.blinking() && (video_.cell(i).attr & 0x80) != 0) blinking_cells_ = true;
    const render::CellLook look = render::cell_look(video_, phase, i);
    auto& shown = shown_[static_cast<std::size_t>(i)];
    if (!full && look == shown) continue;
    shown = look;
    const int row = i / columns;
    render::draw_cell(font, columns, row, i % columns, look, picture_);
    top = std::min(top, row);
    bottom = std::max(bottom, row);
  }
  cursor_shown_ = video_.cursor_row() >= 0 && video_.cursor_row() < video_.rows() && video_.cursor_column() >= 0 &&
                  video_.cursor_column() < columns &&
                  render::cursor_lines(video_.cursor_shape(), font.height).first <=
                      render::cursor_lines(video_.cursor_shape(), font.height).last;
  SDL_Rect band{0, 0, render::kWidth, render::kHeight};
  if (!full && bottom >= 0) {
    band.y = render::kBorderY + top * font.height;
    band.h = (bottom - top + 1) * font.height;
  }
  if (renderer_ == nullptr) {
    if (full || bottom >= 0) copy_to_surface(band, full);
  } else {
    if (full || bottom >= 0)
      SDL_UpdateTexture(texture_, &band, &picture_.pixels[static_cast<std::size_t>(band.y * render::kWidth)],
                        render::kWidth * static_cast<int>(sizeof(render::Pixel)));
    compose();
  }
  drawn_generation_ = video_.generation();
  drawn_phase_ = visible_phase(now_us);
  last_frame_us_ = now_us;
  drawn_ = true;
}

void WindowDisplay::copy_to_surface(const SDL_Rect& band, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const SDL_Rect place = picture_place(surface->w, surface->h, 1);
  const SDL_PixelFormat* f = surface->format;
  // The window's memory holds blue, green, red and a spare byte per pixel, as the picture does.
  const bool same_layout = SDL_BYTEORDER == SDL_LIL_ENDIAN && f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 &&
                           f->Gmask == 0x0000FF00 && f->Bmask == 0x000000FF;
  const bool unscaled = place.w == render::kWidth && place.h == render::kHeight;
  if (whole || !same_layout || !unscaled)
    SDL_FillRect(surface, nullptr, SDL_MapRGB(f, shown_border_.r, shown_border_.g, shown_border_.b));
  if (same_layout && unscaled) {
    const SDL_Rect rows = whole ? SDL_Rect{0, 0, render::kWidth, render::kHeight} : band;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int y = rows.y; y < rows.y + rows.h; ++y)
      std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + (place.y + y) * surface->pitch + place.x * 4,
                  &picture_.pixels[static_cast<std::size_t>(y * render::kWidth)], render::kWidth * 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
      SDL_UpdateWindowSurface(window_);
    } else {
      const SDL_Rect changed{place.x, place.y + rows.y, render::kWidth, rows.h};
      SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    }
    return;
  }
  // Any other window memory, or a window smaller than the picture: SDL converts and scales.
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(picture_.pixels.data(), render::kWidth, render::kHeight, 32,
                                                         render::kWidth * 4, SDL_PIXELFORMAT_BGRA32);
  if (view == nullptr) return;
  SDL_SetSurfaceBlendMode(view, SDL_BLENDMODE_NONE);
  SDL_Rect target = place;
  SDL_BlitScaled(view, nullptr, surface, &target);
  SDL_FreeSurface(view);
  SDL_UpdateWindowSurface(window_);
}

void WindowDisplay::compose() {
  if (renderer_ == nullptr) {
    copy_to_surface(SDL_Rect{0, 0, render::kWidth, render::kHeight}, true);
    return;
  }
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const SDL_Rect place = picture_place(w, h, scale_);
  const bool exact = place.w == render::kWidth && place.h == render::kHeight;
  const int n = exact ? 1 : pre_scale(place);
  if (n != prescaled_factor_) {
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    prescaled_ = nullptr;
    if (n > 1) {
      prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_TARGET, render::kWidth * n,
                                     render::kHeight * n);
      if (prescaled_ != nullptr) {
        SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(prescaled_, SDL_BLENDMODE_NONE);
      }
    }
    prescaled_factor_ = n;
  }
  SDL_Texture* source = texture_;
  SDL_SetTextureScaleMode(texture_, exact || prescaled_ != nullptr ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  if (prescaled_ != nullptr && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    source = prescaled_;
  }
  // Around the picture the window shows the border colour, as a monitor shows its overscan.
  if (place.x > 0 || place.y > 0 || place.w < w || place.h < h) {
    SDL_SetRenderDrawColor(renderer_, shown_border_.r, shown_border_.g, shown_border_.b, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, source, nullptr, &place);
  SDL_RenderPresent(renderer_);
}

}  // namespace vz::window
