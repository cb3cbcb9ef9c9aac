#pragma once
#include <cstdint>

namespace vz {

// The PC timer, seen as a steady clock in whole microseconds.
class Stopwatch {
 public:
  virtual ~Stopwatch() = default;
  // Microseconds since an arbitrary fixed origin; never goes backwards.
  virtual std::uint64_t now_us() = 0;
  // Returns once now_us() has reached the deadline; the screen is presented while waiting.
  virtual void sleep_until_us(std::uint64_t deadline_us) = 0;
};

}  // namespace vz
