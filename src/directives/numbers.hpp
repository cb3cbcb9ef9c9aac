#pragma once
#include <cstdint>
#include <string_view>

namespace vz {

// The number-reading rule: leading blanks, tabs and line feeds skipped; "&H", "&O"/"&Q", "&B" and
// bare "&" radix forms; otherwise sign, decimals with one point, E or D exponent. Reading stops at
// the first character that does not fit; no digits give 0.
double read_number(std::string_view text);

// A real number rounded to the nearest integer, halves to the even neighbour, limited to the
// signed 16-bit range.
std::int16_t round_to_int16(double value);

// NUMIN: the value of a directive word: a colour or yes/no word of the table, a percentage mapped
// onto 0..63, or a number rounded to the nearest integer.
std::int16_t NUMIN(std::string_view value);

}  // namespace vz
