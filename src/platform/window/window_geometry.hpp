#pragma once
// Where the PC's text area goes in a window, and which of its dots each window pixel shows. Pure
// arithmetic, without the display library, so that it can be checked by itself.
#include <cstdint>
#include <vector>

#include "platform/environment.hpp"
#include "platform/render/rect.hpp"

namespace vz::window {

// A part of the window in its pixels, or of the text area: dots [left, right) of 720, scan lines
// [top, bottom) of 400.
using render::Rect;

// VIDEZIZA_SCALE: 0 when unset or not a whole number from 1 to 8.
int scale_from_environment(const Environment& environment);

// The text area (720 x 400 dots) in a window of this size. At scale 1 it is shown unscaled,
// centred, while it fits. Otherwise it takes the 4:3 shape of a monitor, 80 x k window columns
// wide and 60 x k lines high for the largest whole k that leaves room for the border around it
// (the border's share of the PC's picture: 8 dots of 720 across, 8 lines of 400 down).
Rect text_area_place(int window_width, int window_height, int scale);

// The size of the first window on a desktop whose usable part is this big: at scale 0 the largest
// 4:3 text area that, with its border, takes at most 95 % of the desktop each way (1280 x 960 on
// 1920 x 1080); at scale N the text area N dots across for each of the PC's, at 4:3 (scale 1: the
// picture unscaled, 736 x 416).
Rect first_window(int desktop_width, int desktop_height, int scale);

// The dot of the text area shown in each window column of a text area `width` columns wide, for
// 80 or 40 columns of text: every dot gets whole window columns, every text cell the same ones,
// and where the cell's columns do not divide evenly among its 9 dots the glyphs' inner dots get the
// wider share (the eighth and ninth dot, blank in most letters, the narrower).
std::vector<std::uint16_t> column_map(int width, int text_columns);

// The scan line shown in each window line of a text area `height` lines high: the nearest one
// (at 960 lines, each scan line 2 or 3 window lines).
std::vector<std::uint16_t> line_map(int height);

}  // namespace vz::window
