#include "effects/fade.hpp"

#include "core/delay.hpp"
#include "core/program.hpp"

namespace vz {

void show_scaled_entry(Program& p, int entry, int level) {
  auto scaled = [&](int component) {
    // Multiplying before dividing keeps the fraction: level 31 on component 40 gives 1240 / 63 =
    // 19, while 31 / 63 first would give 0.
    return static_cast<std::uint8_t>(level * p.PAL(component, entry, 2) / TextAdapter::kFullLevel);
  };
  p.pc.video.set_palette(entry, scaled(1), scaled(2), scaled(3));
}

void FADE(Program& p, std::int16_t TYP) {
  // One step per level of a 6-bit palette component, 0 to 63. Without a delay unit (quick mode)
  // the steps take no time and no display is shown one of them but the last, which alone is set.
  for (int step = p.LOOPS == 0 ? TextAdapter::kFullLevel : 0; step <= TextAdapter::kFullLevel; ++step) {
    const int level = TYP != 0 ? step : TextAdapter::kFullLevel - step;
    for (int c = 0; c < TextAdapter::kPaletteEntries; ++c) show_scaled_entry(p, c, level);
    WAITLOOPS(p, 1);
  }
}

void print_fading_in(Program& p, std::span<const std::string_view> lines) {
  TextAdapter& video = p.pc.video;
  // The entry goes black before printing, or the lines would show before the ramp starts.
  video.set_palette(TextAdapter::kGreyEntry, 0, 0, 0);
  for (std::string_view line : lines) p.pc.console.print_line(line, ConsoleStream::output);
  for (std::uint8_t M = 0; M <= TextAdapter::kGreyLevel; ++M) {
    video.set_palette(TextAdapter::kGreyEntry, M, M, M);
    WAITLOOPS(p, 1);
  }
}

}  // namespace vz
