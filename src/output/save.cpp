// Placeholder until this routine is written.
#include "output/save.hpp"
namespace vz {
void save_dialog(Program&) {}
}  // namespace vz
