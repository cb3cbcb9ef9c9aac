#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace vz {

struct Program;

// FADE: 64 steps between black and PAL set 2 (TYP 0 fades out, any other value fades in), one
// delay unit after each.
void FADE(Program& p, std::int16_t TYP);

// Shows palette entry `entry` at level/63 of its PAL set 2 colour, each component truncated (0 is
// black, 63 the colour itself): the one scaling that the fades and the help panel's dimming use.
void show_scaled_entry(Program& p, int entry, int level);

// Prints console lines in light grey while its palette entry is black, then raises the grey from
// 0 to its standard level 42 in 43 steps of one delay unit: the usage text and the end text appear
// this way.
void print_fading_in(Program& p, std::span<const std::string_view> lines);

}  // namespace vz
