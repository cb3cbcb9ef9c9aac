#pragma once

namespace vz {

struct Program;

// INFO: prints the usage text and fades it in; the caller then ends with exit code 0.
void INFO(Program& p);

}  // namespace vz
