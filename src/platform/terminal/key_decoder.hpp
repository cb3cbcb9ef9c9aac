#pragma once
// Terminal input to DOS keys: a pure decoder, bytes and time-outs in, keys out. It understands the
// sequences of xterm (with its modifier parameters), VT220, rxvt and the Linux console, and UTF-8
// text, which it turns into code page 437 bytes. The terminal's answers to queries come in the same
// stream; they are taken out as reports and never become keys, nor does any other string a
// terminal sends (OSC, APC, PM, SOS).
#include <deque>
#include <optional>
#include <string_view>

#include "pc/key.hpp"
#include "platform/terminal/input_parser.hpp"

namespace vz::term {

// An answer of the terminal to one of the session's questions.
struct TerminalReport {
  enum class Kind {
    cursor_style,       // DECRQSS "SP q": value is the DECSCUSR number, -1 when refused
    mode_state,         // DECRPM for a private mode: mode and its state (1 set, 2 reset, 0 unknown)
    device_attributes,  // DA1: the terminal has answered everything asked before it; value 1
                        // when it lists attribute 4 (sixel graphics)
    kitty_graphics,     // the kitty graphics query's answer: value 1 for OK, 0 for an error
    window_pixels,      // XTWINOPS: mode 4 the text area, 6 a cell; its height and width
  };
  Kind kind = Kind::device_attributes;
  int mode = 0;
  int value = 0;
  int height = 0;
  int width = 0;
  friend bool operator==(const TerminalReport&, const TerminalReport&) = default;
};

// Terminal input to DOS keys and answers: the input grammar reads the bytes into tokens
// (input_parser.hpp), and the decoder gives each token its meaning through tables of the
// terminals' key sequences.
class KeyDecoder {
 public:
  // How long an incomplete sequence may wait for its next byte before it counts as typed keys:
  // a lone Esc is Esc once nothing follows within this time.
  static constexpr int kSequenceTimeoutMs = 30;

  // Takes bytes as they arrive; complete keys become available through next(). The keys depend
  // only on the bytes and the time-outs, never on how the bytes were split into reads.
  void feed(std::string_view bytes);
  // No further byte came in time: what is pending is taken as it stands (a lone Esc, Alt+O or
  // Alt+[ for an unfinished SS3 or CSI start), or dropped when it is a cut-off sequence.
  void time_out();
  // True while bytes wait for the rest of their sequence.
  bool pending() const { return parser_.pending(); }
  // The next decoded key, oldest first.
  std::optional<Key> next();
  // The next answer of the terminal, oldest first.
  std::optional<TerminalReport> next_report();

 private:
  void perform(const InputToken& t);

  InputParser parser_;
  std::deque<Key> keys_;
  std::deque<TerminalReport> reports_;
};

}  // namespace vz::term
