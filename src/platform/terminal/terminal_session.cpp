/*
 * Runs one terminal from raw mode to its return, with every way out prepared in advance. Whatever
 * changes the bytes needed to restore the terminal goes through publish(), which hands the guard a
 * fresh text, so a signal finds the current one. Input bytes go into a single decoder; reports
 * found there update the answers, while keys stay queued for next_key(). The flag open_ marks the
 * one object that owes the terminal its restoration, and after close() writes and mode changes do
 * nothing.
 */
#include "platform/terminal/terminal_session.hpp"

#include <algorithm>
#include <utility>

#include "platform/posix/steady_stopwatch.hpp"
#include "platform/terminal/escapes.hpp"

namespace vz::term {

std::optional<TerminalSession> TerminalSession::open(int output_fd, ExitGuard& guard) {
  auto tty = TtyDevice::open(output_fd);
  // When the guard refuses, the return comes before raw mode is entered, so the terminal's
  // settings are still untouched.
  if (!tty || !guard.guard_terminal(tty->input_fd(), tty->original(), tty->raw())) return std::nullopt;
  tty->enter_raw_mode();
  TerminalSession session(guard, std::move(*tty));
  session.open_ = true;
  return session;
}

// Ownership moves with open_: the source is left closed, so its destructor does not restore a
// terminal that the new object still uses.
TerminalSession::TerminalSession(TerminalSession&& other) noexcept
    : guard_(other.guard_),
      tty_(std::move(other.tty_)),
      modes_(std::move(other.modes_)),
      answers_(std::move(other.answers_)),
      decoder_(std::move(other.decoder_)),
      last_byte_us_(other.last_byte_us_),
      answers_due_us_(other.answers_due_us_),
      answers_begun_(other.answers_begun_),
      display_emergency_(std::move(other.display_emergency_)),
      open_(std::exchange(other.open_, false)) {}

TerminalSession::~TerminalSession() {
  if (open_) close({});
}

void TerminalSession::write(std::string_view bytes) {
  if (!open_) return;
  // A suspension undid the modes set (an outside SIGSTOP does not); they are set again.
  if (guard_->take(GuardEvent::modes_undone)) tty_.write(modes_.set_bytes());
  // A suspension gave the terminal back its Meta mode; take it again.
  if (guard_->take(GuardEvent::resumed) && answers_.meta_set()) tty_.write(esc::kMetaSendsEscape);
  tty_.write(bytes);
}

void TerminalSession::ask_terminal(const Questions& questions) {
  if (!open_ || !questions.any()) return;
  answers_.asked(questions);
  answers_due_us_ = steady_now_us() + kAnswerWaitMs * 1000ull;
  answers_begun_ = false;
  publish();
  write(question_bytes(questions));
}

void TerminalSession::await_answers() {
  while (open_ && fence_outstanding() && !tty_.input_closed()) {
    const std::uint64_t now = steady_now_us();
    if (now >= answers_due_us_) break;
    // Rounded up to whole milliseconds: 250 us left gives (250 + 999) / 1000 = 1. Rounding down
    // would give 0 and spin until the deadline.
    if (wait(static_cast<int>((answers_due_us_ - now + 999) / 1000)) == Wakeup::input) take_input(steady_now_us());
  }
}

void TerminalSession::take_last_answers() {
  if (!fence_outstanding()) return;
  // Without any sign of an answer the old deadline stands, and if it has passed await_answers()
  // returns at once.
  if (answers_begun_ || decoder_.pending())
    answers_due_us_ = std::max<std::uint64_t>(answers_due_us_, steady_now_us() + kAnswerWaitMs * 1000ull);
  await_answers();
}

void TerminalSession::take_input(std::uint64_t now_us) {
  const std::string bytes = tty_.read_input();
  // An empty read leaves last_byte_us_ alone, so it does not put off the time-out of a sequence
  // already begun.
  if (bytes.empty()) return;
  last_byte_us_ = now_us;
  decoder_.feed(bytes);
  take_reports();
}

void TerminalSession::take_reports() {
  bool taken = false;
  while (const auto report = decoder_.next_report()) {
    answers_.take(*report);
    taken = true;
  }
  if (!taken) return;
  answers_begun_ = true;
  publish();
}

std::uint64_t TerminalSession::input_due_us() const {
  if (!decoder_.pending()) return 0;
  const std::uint64_t due = last_byte_us_ + static_cast<std::uint64_t>(KeyDecoder::kSequenceTimeoutMs) * 1000;
  return fence_outstanding() ? std::max<std::uint64_t>(due, answers_due_us_) : due;
}

void TerminalSession::time_out_input(std::uint64_t now_us) {
  const std::uint64_t due = input_due_us();
  // A due time of 0 means nothing is pending; it needs its own test, since no now_us is below 0.
  if (due == 0 || now_us < due) return;
  decoder_.time_out();
  take_reports();
}

bool TerminalSession::set_mode(std::string_view set, std::string_view undo) {
  if (!open_) return false;
  // The undo is published before the mode is set: a signal in between finds it.
  modes_.add(set, undo);
  publish();
  write(set);
  return true;
}

void TerminalSession::note_cursor_style_changed() {
  if (answers_.note_cursor_style_changed()) publish();
}

void TerminalSession::set_emergency_bytes(std::string_view bytes) {
  display_emergency_.assign(bytes);
  publish();
}

std::string TerminalSession::restoring_bytes() const {
  return modes_.undo_bytes() + answers_.restoring_bytes();
}

void TerminalSession::publish() {
  if (!open_) return;
  // This comes first so that a sequence cut off in mid-write does not swallow the restoring bytes
  // after it.
  std::string text{esc::kEndSequenceInProgress};
  text += display_emergency_;
  text += restoring_bytes();
  guard_->set_restore_text(tty_.output_fd(), text);
}

void TerminalSession::close(std::string_view closing_bytes) {
  if (!open_) return;
  // The modes undone first: the closing bytes belong on the screen the session started on.
  std::string last = restoring_bytes();
  last += closing_bytes;
  // Sent straight to the device, because write() could set the modes again after a suspension,
  // just as they are being undone.
  tty_.write(last);
  // From here a signal writes nothing more; it still finds the terminal's settings to give back.
  guard_->set_restore_text(tty_.output_fd(), {});
  tty_.leave_raw_mode();
  guard_->release_terminal();
  open_ = false;
}

bool TerminalSession::take_redraw() {
  return guard_->take(GuardEvent::redraw);
}

Wakeup TerminalSession::wait(int timeout_ms) {
  const Wakeup wakeup = tty_.wait(timeout_ms, guard_->wake_fd());
  if (wakeup == Wakeup::signal) guard_->clear_wake();
  return wakeup;
}

}  // namespace vz::term
