// Placeholder until this routine is written.
#include "directives/list_values.hpp"
namespace vz {
void CUTIN(std::string_view, Parts& PARTS) { PARTS = {}; }
}  // namespace vz
