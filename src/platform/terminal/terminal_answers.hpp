#pragma once
// What the session asked the terminal about its own settings, what it learned from the answers,
// and the bytes that give back what the session changed: the cursor style (asked with DECRQSS)
// and xterm's Meta mode (asked with DECRQM). Nothing waits for the answers; they come in the key
// input, where the keyboard's decoder finds them and hands them over.
#include <string>

#include "platform/terminal/key_decoder.hpp"

namespace vz::term {

class TerminalAnswers {
 public:
  // The questions went out, the device attributes (DA1) last: once that is answered, every
  // answer that will ever come has come. meta_set: Meta sends Esc was switched on with them.
  void asked(bool meta_set);
  void take(const TerminalReport& report);
  // The display has set a cursor style of its own; false when that was known already.
  bool note_cursor_style_changed();

  // True while answers are still on their way (they would reach the shell as typed text).
  bool pending() const { return asked_attributes_ && !attributes_seen_; }
  bool meta_set() const { return meta_set_; }
  // The terminal said it has left and right margins (DECLRMM known, set or reset).
  bool left_right_margins() const { return margins_state_ == 1 || margins_state_ == 2; }
  // What gives back the terminal's cursor style and Meta mode, as far as the answers tell them.
  std::string restoring_bytes() const;

 private:
  int style_ = -1;  // the DECSCUSR number of the terminal's own cursor style, -1 unknown
  bool style_changed_ = false;
  bool meta_set_ = false;
  int meta_before_ = -1;    // DECRPM state of 1036 before it was set, -1 unknown
  int margins_state_ = -1;  // DECRPM state of 69 (DECLRMM), -1 unknown
  bool asked_attributes_ = false;
  bool attributes_seen_ = false;
};

}  // namespace vz::term
