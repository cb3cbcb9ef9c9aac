#include "platform/terminal/frame_layout.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/cp437.hpp"

namespace vz::term {

namespace {

constexpr std::uint8_t kFullBlockByte = 0xDB;     // █
constexpr std::uint8_t kSingleStrokeByte = 0xC4;  // ─
constexpr std::uint8_t kDoubleStrokeByte = 0xCD;  // ═
constexpr std::uint8_t kBlankByte = 0x20;
constexpr int kPcScreenColumns = 80;  // terminal columns of both PC modes (40 cells are two wide)

// Code page 437 glyphs whose right edge carries a single horizontal stroke (─ ┌ └ ├ ┬ ┴ ┼ ╓ ╙ ╟
// ╥ ╨ ╫) or a double one (═ ╔ ╚ ╠ ╦ ╩ ╬ ╒ ╘ ╞ ╤ ╧ ╪), and the shades and blocks that fill the cell's
// width (░ ▒ ▓ █ ▄ ▀).
constexpr std::string_view kSingleStrokeRight = "\xC4\xDA\xC0\xC3\xC2\xC1\xC5\xD6\xD3\xC7\xD2\xD0\xD7";
constexpr std::string_view kDoubleStrokeRight = "\xCD\xC9\xC8\xCC\xCB\xCA\xCE\xD5\xD4\xC6\xD1\xCF\xD8";
constexpr std::string_view kFullWidth = "\xB0\xB1\xB2\xDB\xDC\xDF";
constexpr std::uint8_t kLeftHalfBlock = 0xDD;   // ▌
constexpr std::uint8_t kRightHalfBlock = 0xDE;  // ▐

bool holds(std::string_view set, std::uint8_t ch) {
  return set.find(static_cast<char>(ch)) != std::string_view::npos;
}

std::string size_text(int columns, int rows, const char* between) {
  return std::to_string(columns) + between + std::to_string(rows);
}

}  // namespace

std::pair<std::uint8_t, std::uint8_t> wide_cell_bytes(std::uint8_t ch) {
  if (ch == kLeftHalfBlock) return {kFullBlockByte, kBlankByte};
  if (ch == kRightHalfBlock) return {kBlankByte, kFullBlockByte};
  if (holds(kFullWidth, ch)) return {ch, ch};
  if (holds(kSingleStrokeRight, ch)) return {ch, kSingleStrokeByte};
  if (holds(kDoubleStrokeRight, ch)) return {ch, kDoubleStrokeByte};
  return {ch, kBlankByte};
}

std::pair<char32_t, char32_t> wide_cell_glyphs(std::uint8_t ch) {
  const auto [left, right] = wide_cell_bytes(ch);
  return {cp437::glyph(left), cp437::glyph(right)};
}

FrameLayout::FrameLayout(TerminalTraits traits) : traits_(traits) {
  for (int b = 0; b < 256; ++b) glyphs_[static_cast<std::size_t>(b)] = cp437::glyph(static_cast<std::uint8_t>(b));
  if (traits_.one_colour) {
    notice_fg_ = kOneColourFlag;
    notice_bg_ = kOneColourReversed;
  } else {
    notice_fg_ = code_of(TextAdapter::standard_palette_entry(0), false);
    notice_bg_ = code_of(TextAdapter::standard_palette_entry(7), true);
  }
}

ColourCode FrameLayout::code_of(Rgb666 value, bool dark_only) {
  const auto key =
      (static_cast<std::uint32_t>(value.r) << 12 | static_cast<std::uint32_t>(value.g) << 6 | value.b) * 2 +
      (dark_only ? 1u : 0u);
  CodeCache& c = codes_[(key * 2654435761u >> 16) % kCodeCacheSize];
  if (!c.known || !(c.rgb == value) || c.dark_only != dark_only) {
    c.code = colour_code(value, traits_.depth, dark_only, dark_only);
    c.rgb = value;
    c.dark_only = dark_only;
    c.known = true;
  }
  return c.code;
}

FrameLayout::ColourInputs FrameLayout::colour_inputs(const TextAdapter& video) {
  ColourInputs inputs;
  const std::array<std::uint8_t, 16>& table = video.colour_table();
  for (std::size_t c = 0; c < 16; ++c) inputs.values[c] = video.palette(table[c]);
  inputs.values[16] = video.palette(video.border_entry());
  inputs.blinking = video.blinking();
  inputs.columns = video.columns();
  inputs.rows = video.rows();
  return inputs;
}

FrameLayout::ColourState FrameLayout::colour_state(const ColourInputs& inputs) {
  ColourState state;
  state.blinking = inputs.blinking;
  state.columns = inputs.columns;
  state.rows = inputs.rows;
  if (traits_.one_colour) {
    // The colours as the palette in effect shows them decide reverse video; the bright foregrounds
    // are bold. The border, outside the picture, stays plain.
    std::array<float, 16> light{};
    for (std::size_t c = 0; c < 16; ++c) {
      light[c] = luminance(inputs.values[c]);
      state.fg[c] = c >= 8 ? kOneColourBold : kOneColourFlag;
      state.bg[c] = kOneColourFlag;
    }
    for (std::size_t b = 0; b < 16; ++b)
      for (std::size_t f = 0; f < 16; ++f) {
        if (light[b] > light[f]) state.lighter[b] = static_cast<std::uint16_t>(state.lighter[b] | (1u << f));
        if (inputs.values[b] == inputs.values[f]) state.same[b] = static_cast<std::uint16_t>(state.same[b] | (1u << f));
      }
    state.border = kOneColourFlag;
    return state;
  }
  for (std::size_t c = 0; c < 16; ++c) {
    state.fg[c] = code_of(inputs.values[c], false);
    state.bg[c] = code_of(inputs.values[c], state.blinking);
  }
  state.border = code_of(inputs.values[16], state.blinking);
  return state;
}

bool FrameLayout::lay_out(const TextAdapter& video, int rows, int columns) {
  rows_ = std::clamp(rows, 1, kMaxRows);
  columns_ = std::clamp(columns, 1, kMaxColumns);
  // The colour state is worked out again only where what it is made of changed.
  const ColourInputs inputs = colour_inputs(video);
  bool changed = !laid_out_;
  if (changed || !(inputs == inputs_)) {
    const ColourState state = colour_state(inputs);
    changed = changed || !(state == state_);
    state_ = state;
    inputs_ = inputs;
  }
  laid_out_ = true;

  const bool forty = video.columns() == 40;
  geo_ = Geometry{};
  geo_.dwl = forty && traits_.double_width_lines && columns_ >= 2;
  geo_.wide = forty && !geo_.dwl;
  geo_.notice = rows_ < video.rows() || columns_ < kPcScreenColumns;
  const int usable_rows = rows_ - (geo_.notice ? 1 : 0);
  geo_.shown_rows = std::clamp(usable_rows, 0, video.rows());
  geo_.row_offset = std::max(0, (usable_rows - video.rows()) / 2);
  geo_.column_offset =
      geo_.dwl ? std::max(0, (columns_ / 2 - video.columns()) / 2) : std::max(0, (columns_ - kPcScreenColumns) / 2);

  const std::span<const Cell> cells = video.cells();
  cells_.assign(cells.begin(), cells.end());
  const int pc_width = geo_.dwl ? columns_ / 2 : columns_;
  inside_start_ = std::min(geo_.column_offset, pc_width);
  inside_span_ = std::min(state_.columns * (geo_.wide ? 2 : 1), pc_width - inside_start_);
  inside_.resize(static_cast<std::size_t>(geo_.shown_rows) * kInsideColumns);
  row_composed_.assign(static_cast<std::size_t>(geo_.shown_rows), 0);
  border_ = TermCell{kBlankGlyph, 0, state_.border, false};
  // The slots' codes follow the colour state alone.
  for (std::size_t c = 0; changed && c < 16; ++c) {
    slot_codes_[c] = state_.fg[c];
    slot_codes_[kBackgroundSlots + c] = state_.bg[c];
    slot_codes_[kConsoleBlinkSlots + c] = state_.bg[c] | 8;
  }
  slot_codes_[kBlankForegroundSlot] = 0;
  slot_codes_[kPlainSlot] = kOneColourFlag;
  slot_codes_[kReversedSlot] = kOneColourReversed;
  notice_text_.clear();
  if (geo_.notice) {
    // The size notice: the size the screen needs and the size the terminal has, in the PC's
    // reverse video, shortened where the terminal is narrow.
    const std::string needed = size_text(kPcScreenColumns, state_.rows, " x ");
    const std::string there = size_text(columns_, rows_, " x ");
    notice_text_ = " The screen needs " + needed + ", the terminal has " + there;
    if (static_cast<int>(notice_text_.size()) > columns_)
      notice_text_ = size_text(kPcScreenColumns, state_.rows, "x") + ">" + size_text(columns_, rows_, "x");
  }
  return changed;
}

FrameLayout::AttrLook FrameLayout::look_of(std::uint8_t attr) const {
  // With blinking on, attribute bit 7 blinks the text and the background has only 8 colours.
  const int background = background_colour(attr, state_.blinking);
  const int foreground = attr & 15;
  bool blink = state_.blinking && (attr & 0x80) != 0;
  int bg = kBackgroundSlots + background;
  bool hidden = false;
  if (traits_.one_colour) {
    const auto b = static_cast<std::size_t>(background);
    const unsigned f = 1u << foreground;
    // A glyph in the colour of its background shows nothing on the PC either.
    hidden = (state_.same[b] & f) != 0;
    bg = (state_.lighter[b] & f) != 0 ? kReversedSlot : kPlainSlot;
  } else if (traits_.depth == ColourDepth::pc16 && blink) {
    // The console's blink is its attribute bit 7, which its background colour code carries: a
    // blank of a blinking cell has it too, as on the PC (a console showing bit 7 as a bright
    // background would otherwise draw the row striped).
    bg = kConsoleBlinkSlots + background;
    blink = false;
  }
  return AttrLook{static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(bg),
                  static_cast<std::uint8_t>(blink ? 1 : 0), hidden};
}

void FrameLayout::compose_row(int p) {
  PackedCell* out = inside_.data() + static_cast<std::size_t>(p) * kInsideColumns;
  row_composed_[static_cast<std::size_t>(p)] = 1;
  const Cell* row = cells_.data() + static_cast<std::ptrdiff_t>(p) * state_.columns;
  // Neighbours mostly share their attribute: its look is worked out once for a run of them.
  std::uint8_t attr = row[0].attr;
  AttrLook look = look_of(attr);
  const bool wide = geo_.wide;
  for (int c = 0; c < inside_span_; ++c) {
    const Cell cell = row[wide ? c / 2 : c];
    std::uint8_t glyph = cell.ch;
    if (wide) {
      const auto halves = wide_cell_bytes(cell.ch);
      glyph = c % 2 == 0 ? halves.first : halves.second;
    }
    if (cell.attr != attr) {
      attr = cell.attr;
      look = look_of(attr);
    }
    // Blanks are kept with foreground 0 and no blinking, since neither shows on a blank.
    if (look.hidden || glyphs_[glyph] == kBlankGlyph)
      out[c] = PackedCell{kBlankByte, kBlankForegroundSlot, look.bg, 0};
    else
      out[c] = PackedCell{glyph, look.fg, look.bg, look.blink};
  }
}

void FrameLayout::row_cells(int r, TermCell* out) {
  const int width = row_width(r);
  const int p = pc_row_of(r);
  if (p < 0 || (geo_.notice && r == rows_ - 1)) {
    for (int c = 0; c < columns_; ++c) out[c] = at(r, c);
    return;
  }
  if (!row_composed_[static_cast<std::size_t>(p)]) compose_row(p);
  const PackedCell* inside = inside_.data() + static_cast<std::size_t>(p) * kInsideColumns;
  std::fill_n(out, inside_start_, border_);
  TermCell* to = out + inside_start_;
  const int span = inside_span_;
  const char32_t* glyphs = glyphs_.data();
  const ColourCode* codes = slot_codes_.data();
  for (int c = 0; c < span; ++c) {
    const PackedCell k = inside[c];
    // Built whole and copied whole: the writer reads the row's cells back as wholes at once.
    const TermCell cell{glyphs[k.glyph], codes[k.fg], codes[k.bg], k.blink != 0};
    std::memcpy(static_cast<void*>(to + c), &cell, sizeof cell);
  }
  std::fill(out + inside_start_ + inside_span_, out + width, border_);
  std::fill(out + width, out + columns_, TermCell{kDeadGlyph, 0, 0, false});
}

std::optional<std::pair<int, int>> FrameLayout::cursor_position(const TextAdapter& video) const {
  const int scale = geo_.wide ? 2 : 1;
  const int pc_row = video.cursor_row();
  const int pc_column = video.cursor_column();
  const int row = pc_row + geo_.row_offset;
  // In a wide layout the cursor lands on the left half of its cell: PC column 5 with an offset of
  // 10 gives column 20.
  const int column = geo_.column_offset + pc_column * scale;
  // A cursor in a part of the screen that is cut off, below the shown rows or right of the row's
  // width, gives no position.
  const bool visible = video.cursor_visible() && pc_row >= 0 && pc_row < geo_.shown_rows && pc_column >= 0 &&
                       pc_column < video.columns() && column < row_width(row);
  if (!visible) return std::nullopt;
  return std::pair{row, column};
}

}  // namespace vz::term
