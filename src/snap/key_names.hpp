#pragma once
// Keys named on a command line ("down", "pgdn", "f1", "alt+x", "ctrl+q", "h", "text:abc") as the
// DOS keys the PC keyboard would give.
#include <optional>
#include <string_view>
#include <vector>

#include "pc/key.hpp"

namespace vz::snap {

// The keys of a list of names separated by commas or blanks; nothing when a name is unknown.
// "text:WORD" types the word (UTF-8, as code page 437); a single character is that key.
std::optional<std::vector<Key>> parse_keys(std::string_view names);

}  // namespace vz::snap
