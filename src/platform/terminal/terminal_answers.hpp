#pragma once
// What the session asks the terminal, and what it learned from the answers: the terminal's own
// cursor style (DECRQSS) and xterm's Meta mode (DECRQM), which the session gives back at the end,
// and for the pixels display the image protocols (the kitty graphics query; DA1's attribute 4 for
// sixel) and the pixel size (XTWINOPS). Every set of questions ends with DA1, which every terminal
// answers after everything asked before it: the fence. The answers come in the key input, where
// the one decoder finds them.
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/key_decoder.hpp"

namespace vz::term {

// The questions a start (or a later change) asks; a question is added here, to question_bytes
// and to the answers it is read into.
struct Questions {
  bool cursor_style = false;     // DECRQSS for DECSCUSR
  bool meta_mode = false;        // DECRQM for mode 1036, which is then switched on
  bool image_protocols = false;  // the kitty graphics query (DA1 tells sixel)
  bool pixel_size = false;       // XTWINOPS 14 and 16: the text area and a cell in pixels
  // DECRQM for mode 69: left and right margins, which make a line step cheaper only where the
  // terminal is wider than the PC screen.
  bool left_right_margins = false;

  bool any() const { return cursor_style || meta_mode || image_protocols || pixel_size || left_right_margins; }
};

// The bytes that ask the questions, in one write, with DA1 last; nothing when none is asked.
std::string question_bytes(const Questions& questions);

// A size in pixels that an answer gave; 0 x 0 when none did.
struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

class TerminalAnswers {
 public:
  // The questions went out, with their DA1 fence (nothing when none was asked).
  void asked(const Questions& questions);
  void take(const TerminalReport& report);
  // The display has set a cursor style of its own; false when that was known already.
  bool note_cursor_style_changed();

  // How many DA1 fences were asked and how many answered (the terminal answers them in order).
  int fences_asked() const { return fences_asked_; }
  int fences_answered() const { return fences_answered_; }
  bool meta_set() const { return meta_set_; }
  // What gives back the terminal's cursor style and Meta mode, as far as the answers tell them.
  std::string restoring_bytes() const;

  // What the answers told about the terminal's pictures.
  bool kitty() const { return kitty_; }
  bool sixel() const { return sixel_; }
  PixelSize text_area() const { return text_area_; }
  PixelSize cell() const { return cell_; }
  // A private mode's state as DECRPM told it (1 set, 2 reset, 3 and 4 permanently so, 0 unknown
  // to the terminal), -1 when no answer told it.
  int mode_state(int mode) const;
  // The terminal has left and right margins: DECLRMM (mode 69) known to it, set or reset.
  bool left_right_margins() const { return mode_state(69) == 1 || mode_state(69) == 2; }

 private:
  int style_ = -1;  // the DECSCUSR number of the terminal's own cursor style, -1 unknown
  bool style_changed_ = false;
  bool meta_set_ = false;
  int fences_asked_ = 0;
  int fences_answered_ = 0;
  bool kitty_ = false;
  bool sixel_ = false;
  PixelSize text_area_;
  PixelSize cell_;
  std::vector<std::pair<int, int>> modes_;  // DECRPM answers: mode and state

 public:
  friend bool operator==(const TerminalAnswers&, const TerminalAnswers&) = default;
};

}  // namespace vz::term
