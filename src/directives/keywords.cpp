// Placeholder until this routine is written.
#include "directives/keywords.hpp"
namespace vz {
std::int16_t SPEZI(std::string_view, std::string_view) { return 0; }
}  // namespace vz
