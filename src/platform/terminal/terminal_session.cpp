#include "platform/terminal/terminal_session.hpp"

#include <utility>

#include "platform/terminal/escapes.hpp"

namespace vz::term {

std::optional<TerminalSession> TerminalSession::open(int output_fd, ExitGuard& guard) {
  auto tty = TtyDevice::open(output_fd);
  if (!tty || !guard.guard_terminal(tty->input_fd(), tty->original(), tty->raw())) return std::nullopt;
  tty->enter_raw_mode();
  TerminalSession session(guard, std::move(*tty));
  session.open_ = true;
  return session;
}

TerminalSession::TerminalSession(TerminalSession&& other) noexcept
    : guard_(other.guard_),
      tty_(std::move(other.tty_)),
      modes_(std::move(other.modes_)),
      answers_(other.answers_),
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

void TerminalSession::ask_terminal(bool cursor_shapes, bool meta_sends_escape) {
  if (!open_) return;
  std::string out;
  if (cursor_shapes) out += esc::kAskCursorStyle;
  // xterm sends Alt+letter as the letter with bit 8 set (a UTF-8 character) unless told otherwise.
  if (meta_sends_escape) {
    out += esc::kAskMetaSendsEscape;
    out += esc::kMetaSendsEscape;
  }
  if (out.empty()) return;
  out += esc::kAskDeviceAttributes;
  answers_.asked(meta_sends_escape);
  publish();
  write(out);
}

void TerminalSession::take_report(const TerminalReport& report) {
  answers_.take(report);
  publish();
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
