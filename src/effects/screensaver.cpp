// Placeholder until this routine is written.
#include "effects/screensaver.hpp"
namespace vz {
void SSAVER(Program&) {}
}  // namespace vz
