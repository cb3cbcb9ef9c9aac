#pragma once

namespace vz {

// The source of random numbers.
class Random {
 public:
  virtual ~Random() = default;
  // A uniform real number r with 0 <= r < 1.
  virtual double next() = 0;
};

}  // namespace vz
