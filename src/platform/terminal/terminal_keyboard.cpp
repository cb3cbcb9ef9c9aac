#include "platform/terminal/terminal_keyboard.hpp"

#include <algorithm>

#include "pc/pc_keys.hpp"
#include "platform/posix/steady_stopwatch.hpp"

namespace vz::term {

namespace {
constexpr std::uint64_t kSequenceTimeoutUs = KeyDecoder::kSequenceTimeoutMs * 1000ull;
// A key poll reads the terminal at most this often: a program that polls in a loop (the
// screensaver) then costs one read a millisecond, and a key still arrives without delay a person
// could notice.
constexpr std::uint64_t kReadIntervalUs = 1000;
}  // namespace

void TerminalKeyboard::take_input(std::uint64_t now_us) {
  last_read_us_ = now_us;
  read_once_ = true;
  const std::string bytes = session_.read_input();
  if (bytes.empty()) return;
  decoder_.feed(bytes);
  while (const auto report = decoder_.next_report()) session_.take_report(*report);
  last_byte_us_ = now_us;
}

std::optional<Key> TerminalKeyboard::poll() {
  const std::uint64_t now = steady_now_us();
  display_.present(now);
  if (!read_once_ || now >= last_read_us_ + kReadIntervalUs) take_input(now);
  if (decoder_.pending() && now >= last_byte_us_ + kSequenceTimeoutUs) decoder_.time_out();
  if (auto key = decoder_.next()) return key;
  // A terminal that has hung up sends no more keys; Esc lets whatever waits for one end.
  if (session_.input_closed()) return ordinary_key(pc::code::esc);
  return std::nullopt;
}

Key TerminalKeyboard::wait() {
  for (;;) {
    if (auto key = decoder_.next()) return *key;
    display_.present_now();
    if (session_.input_closed()) return ordinary_key(pc::code::esc);
    const std::uint64_t sequence_due = decoder_.pending() ? last_byte_us_ + kSequenceTimeoutUs : 0;
    std::uint64_t due = sequence_due;
    if (const std::uint64_t change = display_.next_change_us(); change != 0 && (due == 0 || change < due)) due = change;
    int timeout_ms = -1;
    if (due != 0) {
      const std::uint64_t now = steady_now_us();
      timeout_ms = due > now ? static_cast<int>((due - now + 999) / 1000) : 0;
    }
    switch (session_.wait(timeout_ms)) {
      case Wakeup::input: take_input(steady_now_us()); break;
      case Wakeup::time_out:
        if (sequence_due != 0 && steady_now_us() >= sequence_due) decoder_.time_out();
        break;
      case Wakeup::signal: break;
    }
  }
}

void TerminalKeyboard::take_last_answers() {
  const std::uint64_t deadline = steady_now_us() + kAnswerWaitMs * 1000ull;
  while (session_.answers_pending() && !session_.input_closed()) {
    const std::uint64_t now = steady_now_us();
    if (now >= deadline) break;
    if (session_.wait(static_cast<int>((deadline - now + 999) / 1000)) == Wakeup::input) take_input(steady_now_us());
    while (decoder_.next()) {
    }
  }
}

}  // namespace vz::term
