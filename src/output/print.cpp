// Placeholder until this routine is written.
#include "output/print.hpp"
namespace vz {
void print_dialog(Program&) {}
}  // namespace vz
