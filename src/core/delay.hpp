#pragma once
#include <cstdint>

#include "platform/stopwatch.hpp"

namespace vz {

struct Program;

// The delay unit's length: the PC program's empty loop was calibrated to 5 ms of the PC timer.
inline constexpr std::uint64_t kDelayUnitUs = 5000;

// Measures the delay unit: two passes of the counting loop, each giving LOOPS / (elapsed / 5 ms)
// raised to a whole number; the result is kept within 1..65534.
std::uint16_t calibrate_delay(Stopwatch& stopwatch, std::uint16_t LOOPS);

// WAITLOOPS: waits n delay units (n x 5 ms); no wait when LOOPS or n is 0.
void WAITLOOPS(Program& p, int n);

}  // namespace vz
