#include "platform/terminal/terminal_keyboard.hpp"

#include "pc/pc_keys.hpp"
#include "platform/posix/steady_stopwatch.hpp"

namespace vz::term {

namespace {
// A key poll reads the terminal at most this often: a program that polls in a loop (the
// screensaver) then costs one read a millisecond, and a key still arrives without delay a person
// could notice.
constexpr std::uint64_t kReadIntervalUs = 1000;
}  // namespace

std::optional<Key> TerminalKeyboard::poll() {
  const std::uint64_t now = steady_now_us();
  display_.present(now);
  if (!read_once_ || now >= last_read_us_ + kReadIntervalUs) {
    last_read_us_ = now;
    read_once_ = true;
    session_.take_input(now);
  }
  session_.time_out_input(now);
  if (auto key = session_.next_key()) return key;
  // A terminal that has hung up sends no more keys; Esc lets whatever waits for one end.
  if (session_.input_closed()) return ordinary_key(pc::code::esc);
  return std::nullopt;
}

Key TerminalKeyboard::wait() {
  for (;;) {
    if (auto key = session_.next_key()) return *key;
    display_.present_now();
    if (session_.input_closed()) return ordinary_key(pc::code::esc);
    const std::uint64_t input_due = session_.input_due_us();
    std::uint64_t due = input_due;
    if (const std::uint64_t change = display_.next_change_us(); change != 0 && (due == 0 || change < due)) due = change;
    int timeout_ms = -1;
    if (due != 0) {
      const std::uint64_t now = steady_now_us();
      timeout_ms = due > now ? static_cast<int>((due - now + 999) / 1000) : 0;
    }
    switch (session_.wait(timeout_ms)) {
      case Wakeup::input: session_.take_input(steady_now_us()); break;
      case Wakeup::time_out:
        if (input_due != 0) session_.time_out_input(steady_now_us());
        break;
      case Wakeup::signal: break;
    }
  }
}

void TerminalKeyboard::take_last_answers() {
  session_.take_last_answers();
  while (session_.next_key()) {
  }
}

}  // namespace vz::term
