#pragma once
#include <cstdint>

#include "platform/keyboard.hpp"
#include "platform/presenter.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace vz::term {

// The PC keyboard on the terminal: keys from the controlling terminal through the session's one
// decoder. A wait presents the display, then sleeps in poll(2) until a key, a resize or a return
// from suspension, or until the display changes by itself; it uses no processor time while
// nothing happens.
class TerminalKeyboard final : public Keyboard {
 public:
  TerminalKeyboard(KeyWaitDisplay& display, TerminalSession& session) : display_(display), session_(session) {}
  std::optional<Key> poll() override;
  Key wait() override;
  // The program has ended: the answers still on their way are taken (see the session's
  // take_last_answers) before the display gives the terminal back. What is typed meanwhile is
  // dropped.
  void take_last_answers();

 private:
  KeyWaitDisplay& display_;
  TerminalSession& session_;
  std::uint64_t last_read_us_ = 0;
  bool read_once_ = false;
};

}  // namespace vz::term
