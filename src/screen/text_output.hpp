#pragma once
#include <cstdint>
#include <string_view>

#include "pc/text_adapter.hpp"

namespace vz {

// XPRINT: writes the text with attribute background * 16 + foreground from (row, column), linearly
// across rows; a column below 1 centres the text. Nothing is written when the attribute is not
// 0..255.
void XPRINT(TextAdapter& screen, int foreground, int background, int row, int column, std::string_view text);

// XPRINT2: writes the characters only; the cells keep their attributes.
void XPRINT2(TextAdapter& screen, int row, int column, std::string_view text);

}  // namespace vz
