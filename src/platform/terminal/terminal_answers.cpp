#include "platform/terminal/terminal_answers.hpp"

#include <algorithm>

#include "platform/terminal/escapes.hpp"

namespace vz::term {

void TerminalAnswers::asked(bool meta_set) {
  meta_set_ = meta_set;
  asked_attributes_ = true;
}

void TerminalAnswers::take(const TerminalReport& report) {
  switch (report.kind) {
    case TerminalReport::Kind::cursor_style: style_ = report.value; break;
    case TerminalReport::Kind::mode_state:
      if (report.mode == 1036) meta_before_ = report.value;
      if (report.mode == 69) margins_state_ = report.value;
      break;
    case TerminalReport::Kind::device_attributes: attributes_seen_ = true; break;
  }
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
  if (meta_set_ && (meta_before_ == 2 || meta_before_ < 0)) out += esc::kMetaSendsEscapeOff;
  return out;
}

}  // namespace vz::term
