#pragma once
#include <cstdint>
#include <random>

#include "platform/random.hpp"

namespace vz {

// Uniform reals in [0, 1) from a 64-bit Mersenne Twister with a given seed.
class SeededRandom final : public Random {
 public:
  explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
  double next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace vz
