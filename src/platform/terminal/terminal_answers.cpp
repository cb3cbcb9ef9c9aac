#include "platform/terminal/terminal_answers.hpp"

#include <algorithm>

#include "platform/terminal/escapes.hpp"

namespace vz::term {

namespace {
// The query of a 1 x 1 RGB image, which a terminal with the kitty graphics protocol answers
// (APC G i=31;OK ST) and stores nothing for; the decoder knows the answer by its id.
constexpr std::string_view kAskKittyGraphics = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// XTWINOPS 14 / 16: the text area's size in pixels ("CSI 4 ; height ; width t") and the cell's
// ("CSI 6 ; height ; width t"), for a terminal whose TIOCGWINSZ leaves the pixels out.
constexpr std::string_view kAskTextAreaPixels = "\x1b[14t";
constexpr std::string_view kAskCellPixels = "\x1b[16t";
constexpr int kMetaMode = 1036;
}  // namespace

std::string question_bytes(const Questions& questions) {
  std::string out;
  if (!questions.any()) return out;
  if (questions.image_protocols) out += kAskKittyGraphics;
  if (questions.pixel_size) {
    out += kAskTextAreaPixels;
    out += kAskCellPixels;
  }
  if (questions.cursor_style) out += esc::kAskCursorStyle;
  if (questions.left_right_margins) out += esc::kAskLeftRightMargins;
  // xterm sends Alt+letter as the letter with bit 8 set (a UTF-8 character) unless told otherwise.
  if (questions.meta_mode) {
    out += esc::kAskMetaSendsEscape;
    out += esc::kMetaSendsEscape;
  }
  out += esc::kAskDeviceAttributes;
  return out;
}

void TerminalAnswers::asked(const Questions& questions) {
  if (!questions.any()) return;
  meta_set_ = meta_set_ || questions.meta_mode;
  ++fences_asked_;
}

void TerminalAnswers::take(const TerminalReport& report) {
  using Kind = TerminalReport::Kind;
  switch (report.kind) {
    case Kind::cursor_style: style_ = report.value; break;
    case Kind::mode_state: {
      const auto known =
          std::find_if(modes_.begin(), modes_.end(), [&](const auto& m) { return m.first == report.mode; });
      if (known != modes_.end())
        known->second = report.value;
      else
        modes_.emplace_back(report.mode, report.value);
      break;
    }
    case Kind::device_attributes:
      // A DA1 that nobody asked for (another program's, or typed) is no fence of ours.
      if (fences_answered_ < fences_asked_) ++fences_answered_;
      if (report.value != 0) sixel_ = true;
      break;
    case Kind::kitty_graphics: kitty_ = report.value != 0; break;
    case Kind::window_pixels: (report.mode == 4 ? text_area_ : cell_) = PixelSize{report.width, report.height}; break;
  }
}

int TerminalAnswers::mode_state(int mode) const {
  for (const auto& [number, state] : modes_)
    if (number == mode) return state;
  return -1;
}

bool TerminalAnswers::note_cursor_style_changed() {
  if (style_changed_) return false;
  style_changed_ = true;
  return true;
}

std::string TerminalAnswers::restoring_bytes() const {
  std::string out;
  // A terminal that never told its style gets its default one (DECSCUSR 0).
  if (style_changed_) esc::append_cursor_style(out, std::max(0, style_));
  // 1 set, 3 permanently set, 4 permanently reset, 0 unknown to the terminal: nothing to undo.
  const int meta_before = mode_state(kMetaMode);
  if (meta_set_ && (meta_before == 2 || meta_before < 0)) out += esc::kMetaSendsEscapeOff;
  return out;
}

}  // namespace vz::term
