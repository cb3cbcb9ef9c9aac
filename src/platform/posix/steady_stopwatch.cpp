/*
 * Reads the monotonic clock in whole microseconds and sleeps to an absolute deadline on it, waking
 * in between whenever the presenter has a held-back frame due.
 */
#include "platform/posix/steady_stopwatch.hpp"

#include <time.h>

#include <cerrno>

namespace vz {

std::uint64_t steady_now_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

void SteadyStopwatch::sleep_until_us(std::uint64_t deadline_us) {
  for (;;) {
    const std::uint64_t now = steady_now_us();
    // Presenting comes before the deadline check, so even a deadline already past gives the
    // presenter one call.
    const std::uint64_t frame_due = presenter_ != nullptr ? presenter_->present(now) : 0;
    if (now >= deadline_us) return;
    const std::uint64_t wake = (frame_due != 0 && frame_due < deadline_us) ? frame_due : deadline_us;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(wake / 1000000u);
    ts.tv_nsec = static_cast<long>((wake % 1000000u) * 1000u);
    // A signal (a resize) ends the sleep early; the loop presents and sleeps on.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
  }
}

}  // namespace vz
