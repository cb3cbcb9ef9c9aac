#pragma once
#include <cstdint>

#include "platform/keyboard.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/key_wait_display.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace vz::term {

// The PC keyboard on the terminal: keys from the controlling terminal through the key decoder.
// A wait presents the display, then sleeps in poll(2) until a key, a resize or a return from
// suspension, or until the display changes by itself; it uses no processor time while nothing
// happens.
class TerminalKeyboard final : public Keyboard {
 public:
  TerminalKeyboard(KeyWaitDisplay& display, TerminalSession& session) : display_(display), session_(session) {}
  std::optional<Key> poll() override;
  Key wait() override;
  // The program has ended: the answers to the session's questions still on their way are taken
  // through the one decoder (which may hold the start of one already), for at most
  // kAnswerWaitMs, before the display gives the terminal back. What is typed meanwhile is dropped.
  void take_last_answers();

  // A terminal answers within a few milliseconds or not at all.
  static constexpr int kAnswerWaitMs = 100;

 private:
  void take_input(std::uint64_t now_us);

  KeyWaitDisplay& display_;
  TerminalSession& session_;
  KeyDecoder decoder_;
  std::uint64_t last_byte_us_ = 0;
  std::uint64_t last_read_us_ = 0;
  bool read_once_ = false;
};

}  // namespace vz::term
