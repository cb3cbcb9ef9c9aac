#include "core/delay.hpp"

#include "core/program.hpp"

namespace vz {

namespace {

// The empty counting loop whose speed the delay unit is made of. The counter is volatile so the
// compiler cannot remove the loop.
void count_loop(std::uint16_t LOOPS) {
  volatile std::uint16_t K = 0;
  for (std::uint32_t k = 1; k <= LOOPS; ++k) K = static_cast<std::uint16_t>(k);
  (void)K;
}

// One measuring pass: LOOPS / (elapsed / one delay unit), raised to the next whole number.
std::uint16_t measure(Stopwatch& stopwatch, std::uint16_t LOOPS) {
  const std::uint64_t start = stopwatch.now_us();
  count_loop(LOOPS);
  const std::uint64_t end = stopwatch.now_us();
  const double elapsed = end > start ? static_cast<double>(end - start) : 0.0;
  // MILISEC: the loop's duration in delay units (the name says milliseconds; the unit is 5 ms).
  const auto MILISEC = static_cast<float>(elapsed / static_cast<double>(kDelayUnitUs));
  // 16 bits hold at most 65534 iterations that the counting loop can finish; a loop too fast to
  // measure gives the largest unit.
  if (MILISEC <= 0.0F) return 65534;
  const double units = static_cast<double>(LOOPS) / static_cast<double>(MILISEC);
  if (units > 65534.0) return 65534;
  // Raised to a whole number: the quotient is positive and below the limit here.
  auto whole = static_cast<std::uint32_t>(units);
  if (static_cast<double>(whole) < units) ++whole;
  if (whole < 1) return 1;
  return static_cast<std::uint16_t>(whole);
}

}  // namespace

std::uint16_t calibrate_delay(Stopwatch& stopwatch, std::uint16_t LOOPS) {
  LOOPS = measure(stopwatch, LOOPS);
  return measure(stopwatch, LOOPS);
}

void WAITLOOPS(Program& p, int n) {
  if (p.LOOPS == 0 || n <= 0) return;
  Stopwatch& clock = p.pc.stopwatch;
  clock.sleep_until_us(clock.now_us() + static_cast<std::uint64_t>(n) * kDelayUnitUs);
}

}  // namespace vz
