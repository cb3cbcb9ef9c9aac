// Placeholder until this routine is written.
#include "document/loader.hpp"
#include "startup/program.hpp"
namespace vz {
bool load_document(Program& p) { p.doc.ANZ = 1; return true; }
}  // namespace vz
