#include "effects/fade.hpp"

#include "core/delay.hpp"
#include "core/program.hpp"

namespace vz {

void FADE(Program& p, std::int16_t TYP) {
  for (int step = 0; step < 64; ++step) {
    const int s = TYP != 0 ? step : 63 - step;
    for (int c = 0; c < 64; ++c) {
      auto level = [&](int component) { return static_cast<std::uint8_t>(s * p.PAL(component, c, 2) / 63); };
      p.pc.video.set_palette(c, level(1), level(2), level(3));
    }
    WAITLOOPS(p, 1);
  }
}

}  // namespace vz
