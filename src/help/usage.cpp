// Placeholder until this routine is written.
#include "help/usage.hpp"
namespace vz {
void INFO(Program&) {}
}  // namespace vz
