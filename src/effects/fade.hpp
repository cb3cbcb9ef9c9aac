#pragma once
#include <cstdint>

namespace vz {

struct Program;

// FADE: 64 steps between black and PAL set 2 (TYP 0 fades out, any other value fades in), one
// delay unit after each.
void FADE(Program& p, std::int16_t TYP);

}  // namespace vz
