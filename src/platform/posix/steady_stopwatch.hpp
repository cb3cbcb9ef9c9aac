#pragma once
#include <cstdint>

#include "platform/presenter.hpp"
#include "platform/stopwatch.hpp"

namespace vz {

// The steady clock (CLOCK_MONOTONIC) in whole microseconds.
std::uint64_t steady_now_us();

// The PC timer as the steady clock; sleeps go to absolute deadlines and present the display
// (if there is one) while they wait.
class SteadyStopwatch final : public Stopwatch {
 public:
  explicit SteadyStopwatch(Presenter* presenter = nullptr) : presenter_(presenter) {}
  std::uint64_t now_us() override { return steady_now_us(); }
  void sleep_until_us(std::uint64_t deadline_us) override;

 private:
  Presenter* presenter_;
};

}  // namespace vz
