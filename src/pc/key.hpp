#pragma once
// A key as the PC keyboard services deliver it: one byte for an ordinary key (its code page 437
// code), or two bytes, 0 and the BIOS scan code, for an extended key.
#include <cstdint>
#include <string>

namespace vz {

using Key = std::string;

// An ordinary key.
inline Key ordinary_key(std::uint8_t code) {
  return Key(1, static_cast<char>(code));
}
// An extended key: 0 followed by the BIOS scan code.
inline Key extended_key(std::uint8_t scan) {
  Key k(2, '\0');
  k[1] = static_cast<char>(scan);
  return k;
}

}  // namespace vz
