#pragma once

namespace vz {

struct Program;

// The save dialog and the writing of the document as plain text (keys S, F2, F5).
void save_dialog(Program& p);

}  // namespace vz
