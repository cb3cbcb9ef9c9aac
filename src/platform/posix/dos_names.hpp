#pragma once
// Matching of DOS names and patterns against the names a POSIX directory holds.
#include <string_view>

namespace vz {

// True when the code page 437 name matches the pattern under DOS rules: letter case does not
// matter (the upper-casing rule on both sides), "*" is any run and "?" one character when
// wildcards are on, and a name without a dot also matches as if it ended in "." (so "*.*",
// "README.*" and "README." all match README).
bool dos_name_matches(std::string_view pattern, std::string_view name, bool wildcards);

}  // namespace vz
