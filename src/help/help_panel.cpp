// Placeholder until this routine is written.
#include "help/help_panel.hpp"
namespace vz {
void HILFE(Program&) {}
}  // namespace vz
