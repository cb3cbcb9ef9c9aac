#pragma once
// Terminal input to DOS keys: a pure decoder, bytes and time-outs in, keys out. It understands the
// sequences of xterm (with its modifier parameters), VT220, rxvt and the Linux console, and UTF-8
// text, which it turns into code page 437 bytes.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key.hpp"

namespace vz::term {

class KeyDecoder {
 public:
  // How long an incomplete sequence may wait for its next byte before it counts as typed keys:
  // a lone Esc is Esc once nothing follows within this time.
  static constexpr int kSequenceTimeoutMs = 30;

  // Takes bytes as they arrive; complete keys become available through next().
  void feed(std::string_view bytes);
  // No further byte came in time: what is pending is taken as it stands (a lone Esc, Alt+O or
  // Alt+[ for an unfinished SS3 or CSI start), or dropped when it is a cut-off sequence.
  void time_out();
  // True while bytes wait for the rest of their sequence.
  bool pending() const { return !buffer_.empty(); }
  // The next decoded key, oldest first.
  std::optional<Key> next();

 private:
  enum class Step { done, need_more };
  Step decode_one(bool final);
  std::size_t decode_escape(bool final);
  std::size_t decode_csi(std::size_t start, bool alt, bool final);
  std::size_t decode_ss3(std::size_t start, bool alt, bool final);
  std::size_t decode_utf8(bool final);
  void emit(Key key) { keys_.push_back(std::move(key)); }

  std::string buffer_;
  std::deque<Key> keys_;
};

}  // namespace vz::term
