#pragma once

namespace vz {

struct Program;

// The viewer's main loop; returns after the exit sequence has run.
void main_loop(Program& p);

}  // namespace vz
