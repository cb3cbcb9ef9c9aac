#pragma once

namespace vz {

struct Program;

// The header pass: sets the settings' defaults, applies and removes the directive, comment and
// blank lines at the top of the line store, and writes PAL set 2.
void directive_pass(Program& p);

}  // namespace vz
