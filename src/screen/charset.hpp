#pragma once
#include <cstdint>

#include "pc/text_adapter.hpp"

namespace vz {

// CHANGEFONT: builds and loads the character set whose height gives the wanted number of rows
// (400 div height, height 8 to 32) and returns the rows obtained in SOLLZEILEN.
void CHANGEFONT(TextAdapter& screen, std::int16_t& SOLLZEILEN);

}  // namespace vz
