#pragma once
// What the page shows of the screen, worked out without the browser: the part of the picture that
// changed, the blink phase as far as it shows, and the screen's characters as text.
#include <cstdint>
#include <string>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/render/rect.hpp"
#include "platform/render/renderer.hpp"

namespace vz::browser {

// The changed part of two pictures: empty when they are equal, all of the new one when their sizes
// differ.
render::Rect changed_part(const render::Picture& before, const render::Picture& after);

// The phase as far as it shows on this screen: a phase of what the screen does not show (blinking
// text where nothing blinks, the cursor where it is hidden) stays on.
render::Phase visible_phase(const TextAdapter& video, render::Phase phase);
// When the screen next changes by blinking alone after now_us; 0 when nothing on it blinks.
std::uint64_t next_visible_change_us(const TextAdapter& video, std::uint64_t now_us);

// The screen's characters, row after row, as UTF-8 glyphs (code page 437's symbols for the
// control bytes, a blank for 0 and 255).
std::vector<std::string> screen_rows(const TextAdapter& video);

}  // namespace vz::browser
