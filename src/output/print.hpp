#pragma once

namespace vz {

struct Program;

// The print dialog and the printing of the whole document (keys D, P, F9).
void print_dialog(Program& p);

}  // namespace vz
