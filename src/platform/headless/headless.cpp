/*
 * Plays scripted keys, a clock moved by hand and a printer with planned faults. Polls, waits and
 * sleeps present the display first, so a frame shows the state before the key is taken or the
 * clock moves.
 */
#include "platform/headless/headless.hpp"

#include <algorithm>

namespace vz {

std::optional<Key> ScriptedKeyboard::poll() {
  ++polls_;
  if (display_ != nullptr) display_->present(*now_);
  if (script_.empty()) throw ScriptExhausted();
  auto& next = script_.front();
  // With polls_before at 2, two polls come back empty and the third returns the key.
  if (next.polls_before > 0) {
    --next.polls_before;
    return std::nullopt;
  }
  Key key = std::move(next.key);
  script_.pop_front();
  return key;
}

Key ScriptedKeyboard::wait() {
  ++waits_;
  if (display_ != nullptr) display_->present_now();
  if (on_wait) on_wait(video_);
  if (script_.empty()) throw ScriptExhausted();
  Key key = std::move(script_.front().key);
  script_.pop_front();
  return key;
}

std::uint64_t ManualStopwatch::now_us() {
  if (!advance_on_read.empty()) {
    now += advance_on_read.front();
    advance_on_read.pop_front();
  } else {
    now += advance_per_read;
  }
  return now;
}

void ManualStopwatch::sleep_until_us(std::uint64_t deadline_us) {
  ++sleeps;
  if (presenter != nullptr) presenter->present(now);
  if (on_sleep) on_sleep();
  // A deadline already reached leaves the clock alone; it never runs backwards here.
  if (deadline_us > now) {
    slept_us += deadline_us - now;
    now = deadline_us;
  }
}

std::uint8_t CapturingPrinter::send(std::uint8_t byte) {
  if (stall_after_bytes == 0) {
    // Disarmed before the checks, so the stall happens once.
    stall_after_bytes = -1;
    for (int n = 0; n < stall_checks; ++n) {
      ++checks;
      if (cancelled()) break;
    }
    return printer_status::time_out;
  }
  if (stall_after_bytes > 0) --stall_after_bytes;
  if (fault_after_bytes == 0) {
    // With fault_sends at 2, two bytes are refused and the third is captured.
    if (fault_sends > 0 && --fault_sends == 0) fault_after_bytes = -1;
    return fault_status;
  }
  bytes.push_back(byte);
  if (fault_after_bytes > 0) --fault_after_bytes;
  // The byte that brings the count to 0 is captured, yet already answered with fault_status.
  return fault_after_bytes == 0 ? fault_status : ready_status;
}

}  // namespace vz
