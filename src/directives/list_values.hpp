#pragma once
#include <array>
#include <string>
#include <string_view>

namespace vz {

using Parts = std::array<std::string, 4>;

// CUTIN: splits the text after the line's first "=" into at most four parts at ",", ";", "/" or
// " AUF ", dropping blanks.
void CUTIN(std::string_view line, Parts& PARTS);

}  // namespace vz
