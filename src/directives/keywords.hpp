#pragma once
#include <cstdint>
#include <string_view>

namespace vz {

// SPEZI: 1 if the line starts with one of the "@"-separated keywords of the list immediately
// followed by "=", else 0. Bytes are compared exactly.
std::int16_t SPEZI(std::string_view line, std::string_view keyword_list);

}  // namespace vz
