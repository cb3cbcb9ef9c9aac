// Placeholder until this routine is written.
#include "directives/numbers.hpp"
namespace vz {
double read_number(std::string_view) { return 0; }
std::int16_t round_to_int16(double) { return 0; }
std::int16_t NUMIN(std::string_view) { return 0; }
}  // namespace vz
