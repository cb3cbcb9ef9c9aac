// Placeholder until this routine is written.
#include "directives/directive_pass.hpp"
#include "startup/program.hpp"
namespace vz {
void directive_pass(Program& p) { p.set = Settings{}; }
}  // namespace vz
