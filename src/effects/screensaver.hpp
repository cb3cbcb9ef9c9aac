#pragma once

namespace vz {

struct Program;

// SSAVER: the star-field screensaver; returns with the screen, border and palette restored.
void SSAVER(Program& p);

}  // namespace vz
