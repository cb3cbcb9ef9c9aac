// Placeholder until this routine is written.
#include "document/file_selection.hpp"
#include "startup/program.hpp"
namespace vz {
bool select_file(Program& p) { return !p.pc.files.find_first(p.argument).empty(); }
}  // namespace vz
