#pragma once

namespace vz {

struct Program;

// HILFE: the animated help panel; returns with the screen and palette restored.
void HILFE(Program& p);

}  // namespace vz
