#pragma once

namespace vz {

struct Program;

// Fades the document out, sets the standard 80 x 25 mode and fades the end text in.
void exit_sequence(Program& p);

}  // namespace vz
