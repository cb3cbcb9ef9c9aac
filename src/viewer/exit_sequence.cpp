#include "viewer/exit_sequence.hpp"

#include "effects/fade.hpp"
#include "screen/frames.hpp"
#include "core/delay.hpp"
#include "core/program.hpp"

namespace vz {

void exit_sequence(Program& p) {
  FADE(p, 0);
  XCLS(p.pc.video, 7, 0);
  p.pc.video.set_mode(80);
  p.pc.console.set_colours(7, 0);
  p.pc.console.clear();
  if (!p.set.BBEN.empty()) {
    p.pc.video.set_palette(7, 0, 0, 0);
    p.pc.console.print_line(p.set.BBEN, ConsoleStream::output);
    for (int M = 0; M <= 42; ++M) {
      const auto level = static_cast<std::uint8_t>(M);
      p.pc.video.set_palette(7, level, level, level);
      WAITLOOPS(p, 1);
    }
  }
}

}  // namespace vz
