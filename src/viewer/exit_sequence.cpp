/*
 * Blanks the faded-out cells before the mode changes, then fades in the end text, if one is set,
 * on a cleared console.
 */
#include "viewer/exit_sequence.hpp"

#include "core/program.hpp"
#include "effects/fade.hpp"
#include "screen/frames.hpp"

namespace vz {

void exit_sequence(Program& p) {
  FADE(p, 0);
  XCLS(p.pc.video, 7, 0);
  p.pc.video.set_mode(80);
  p.pc.console.set_colours(7, 0);
  p.pc.console.clear();
  if (!p.set.BBEN.empty()) {
    const std::string_view end_text[] = {p.set.BBEN};
    print_fading_in(p, end_text);
  }
}

}  // namespace vz
