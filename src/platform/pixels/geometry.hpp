#pragma once
// Where the PC's picture lies in a terminal that draws pixels: the whole-pixel scale that fits the
// terminal and comes nearest to a monitor's 4:3 shape, the picture's origin in the terminal's
// pixels, and the horizontal bands (border, text rows, the rest) that a step compares and sends.
#include <optional>
#include <vector>

namespace vz::pixels {

// The largest terminal, in pixels each way, that a picture is laid out for: a terminal's claim of
// more is taken as this (a picture of such a claim would cost seconds and gigabytes a step).
inline constexpr int kMaxTerminalPixels = 8192;

// The terminal's text grid and the pixels it covers.
struct TerminalPixels {
  int columns = 80;
  int rows = 25;
  int width = 0;  // pixels of the whole text area, 0 when the terminal does not say
  int height = 0;
  int cell_width() const { return columns > 0 ? width / columns : 0; }
  int cell_height() const { return rows > 0 ? height / rows : 0; }
};

// Each PC pixel drawn as a block of x by y terminal pixels.
struct Scale {
  int x = 1;
  int y = 1;
  friend bool operator==(const Scale&, const Scale&) = default;
};

// The scale for a picture of picture_width x picture_height in an area of width x height pixels:
// of the pairs that fit, the one whose text area (text_width x text_height PC pixels) comes
// nearest to 4:3, the larger of two equally near; none when not even 1 x 1 fits. An area larger
// than kMaxTerminalPixels a side is taken as that large.
std::optional<Scale> choose_scale(int width, int height, int picture_width, int picture_height, int text_width,
                                  int text_height);

struct Layout {
  Scale scale;
  int left = 0;  // the picture's top-left corner in terminal pixels
  int top = 0;
  int cell_width = 1;
  int cell_height = 1;
  int width = 0;  // the picture in terminal pixels
  int height = 0;
  friend bool operator==(const Layout&, const Layout&) = default;
};

// The picture centred in the terminal. With row_pitch set (the height of a text row in PC
// pixels) and a text row exactly one terminal row high, the picture is moved up by less than a
// terminal row so that its text rows start on terminal rows (border_top PC pixels below its top):
// then a terminal scroll moves them by exactly one text row. keep_last_row leaves the terminal's
// last row out of the area (a sixel image that reaches it would scroll the screen). A terminal of
// more than kMaxTerminalPixels a side is laid out as one of that size.
std::optional<Layout> layout_picture(const TerminalPixels& terminal, int picture_width, int picture_height,
                                     int text_width, int text_height, int row_pitch, int border_top,
                                     bool keep_last_row);

// Whether text rows of row_pitch PC pixels lie on whole terminal rows in this layout.
bool rows_on_cells(const Layout& layout, int row_pitch, int border_top);

// A horizontal band of the picture, in PC pixel rows [top, top + height).
struct Band {
  int top = 0;
  int height = 0;
  friend bool operator==(const Band&, const Band&) = default;
};

// The bands of a picture: the border above the text, one band per text row, and the rest (the
// scan lines below the last row and the border below).
std::vector<Band> picture_bands(int picture_height, int border_top, int text_rows, int font_height);

}  // namespace vz::pixels
