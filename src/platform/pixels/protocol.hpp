#pragma once
// Which image protocol the terminal speaks, and its size in pixels, from the answers to the
// session's questions (the kitty graphics query, DA1 whose attribute 4 is sixel graphics, and
// XTWINOPS where the window size has no pixels): the start waits a bounded time for them.
#include "platform/pixels/geometry.hpp"
#include "platform/pixels/painter.hpp"
#include "platform/terminal/terminal_answers.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace vz::pixels {

// The protocol the answers allow: kitty before sixel.
Protocol protocol_of(const term::TerminalAnswers& answers);

// The questions the pixels display adds to the start's: the protocols, and the pixel size where
// TIOCGWINSZ on fd has none.
term::Questions pixel_questions(int fd);

// Asks the terminal for its pixel size again (after a resize, where the window size has none) and
// waits for the answer as the start does; the answers then.
const term::TerminalAnswers& ask_pixel_size(term::TerminalSession& session);

// The terminal's size in cells and pixels: TIOCGWINSZ on fd, its pixels from the answers where it
// has none.
TerminalPixels terminal_pixels(int fd, const term::TerminalAnswers& answers);
// Whether TIOCGWINSZ on fd gives the pixels.
bool window_size_has_pixels(int fd);

}  // namespace vz::pixels
