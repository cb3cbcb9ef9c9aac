/*
 * Runs libvterm as the tests' screen: bytes go in through feed, and what they did comes out in two
 * ways. Cells, line widths and the cursor position are asked from libvterm on demand, while cursor
 * visibility, bells, titles, scrolled lines and unknown sequences arrive as callbacks during the
 * write and are kept in members. TerminalScreen::row_text is defined here too, built only on
 * columns() and cell().
 */
#include "vterm_screen.hpp"

#include <vterm.h>

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"

namespace vz::testing {

namespace {

// libvterm keeps pointers to these tables, so they must outlive every VtScreen. All instances
// share them; the user pointer tells the screens apart.
VTermScreenCallbacks g_callbacks{};
VTermParserCallbacks g_fallbacks{};

ScreenColour convert(const VTermScreen* screen, VTermColor c, bool foreground) {
  ScreenColour out;
  // The default flag and the index must be read first: the conversion below overwrites c in place
  // with plain RGB.
  out.is_default = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
  if (VTERM_COLOR_IS_INDEXED(&c)) out.index = c.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen, &c);
  out.r = c.rgb.red;
  out.g = c.rgb.green;
  out.b = c.rgb.blue;
  return out;
}

}  // namespace

std::string TerminalScreen::row_text(int row) const {
  std::string text;
  std::size_t kept = 0;
  for (int c = 0; c < columns(); ++c) {
    const char32_t g = cell(row, c).glyph;
    utf8::append(text, g);
    // Byte length up to the last non-blank glyph, so inner blanks stay: "A B  " is cut to 3 bytes,
    // and a blank row gives an empty string.
    if (g != U' ') kept = text.size();
  }
  text.resize(kept);
  return text;
}

int VtScreen::on_settermprop(int prop, void* value, void* user) {
  auto* self = static_cast<VtScreen*>(user);
  auto* v = static_cast<VTermValue*>(value);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: self->cursor_visible_ = v->boolean != 0; break;
    case VTERM_PROP_CURSORSHAPE: self->cursor_shape_ = v->number; break;
    case VTERM_PROP_ALTSCREEN: self->alternate_screen_ = v->boolean != 0; break;
    case VTERM_PROP_TITLE:
    // OSC 0 sets both title and icon name, so it raises the count by more than one.
    case VTERM_PROP_ICONNAME: ++self->titles_set_; break;
    default: break;
  }
  return 1;
}

// No callback for taking lines back is installed, so the count only grows.
int VtScreen::on_sb_pushline(int, const void*, void* user) {
  ++static_cast<VtScreen*>(user)->scrollback_lines_;
  return 1;
}

int VtScreen::on_bell(void* user) {
  ++static_cast<VtScreen*>(user)->bells_;
  return 1;
}

int VtScreen::on_unrecognised(void* user) {
  ++static_cast<VtScreen*>(user)->unrecognised_;
  return 1;
}

VtScreen::VtScreen(int rows, int columns) : rows_(rows), columns_(columns) {
  g_callbacks.settermprop = [](VTermProp p, VTermValue* v, void* u) { return on_settermprop(p, v, u); };
  g_callbacks.sb_pushline = [](int c, const VTermScreenCell* cells, void* u) { return on_sb_pushline(c, cells, u); };
  g_callbacks.bell = [](void* u) { return on_bell(u); };
  g_fallbacks.control = [](unsigned char, void* u) { return on_unrecognised(u); };
  g_fallbacks.escape = [](const char*, size_t, void* u) { return on_unrecognised(u); };
  g_fallbacks.csi = [](const char*, const long[], int, const char*, char, void* u) { return on_unrecognised(u); };
  g_fallbacks.osc = [](const char*, size_t, void* u) { return on_unrecognised(u); };
  g_fallbacks.dcs = [](const char*, size_t, void* u) { return on_unrecognised(u); };
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(
      vt_, [](const char* bytes, size_t length, void* u) { static_cast<VtScreen*>(u)->answers_.append(bytes, length); },
      this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &g_callbacks, this);
  vterm_screen_set_unrecognised_fallbacks(screen_, &g_fallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // The reset comes after the callbacks are set, so the initial properties it reports reach the
  // members.
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
  // Frees the screen and state layers as well; screen_ is not owned separately.
  vterm_free(vt_);
}

void VtScreen::feed(std::string_view bytes) {
  // The parser keeps its state between calls, so a sequence may be split across two feeds.
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtScreen::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

ScreenCell VtScreen::cell(int row, int column) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
  ScreenCell out;
  // An erased cell holds character 0 and reads as a blank.
  out.glyph = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  out.fg = convert(screen_, c.fg, true);
  out.bg = convert(screen_, c.bg, false);
  out.blink = c.attrs.blink != 0;
  out.bold = c.attrs.bold != 0;
  out.reverse = c.attrs.reverse != 0;
  return out;
}

bool VtScreen::double_width_row(int row) const {
  const VTermLineInfo* info = vterm_state_get_lineinfo(vterm_obtain_state(vt_), row);
  return info != nullptr && info->doublewidth != 0;
}

int VtScreen::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int VtScreen::cursor_column() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

}  // namespace vz::testing
