/*
 * Names are compared byte by byte from left to right, at most twice: as given, then with a dot
 * added if they have none.
 */
#include "platform/posix/dos_names.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/upper_case.hpp"

namespace vz {

namespace {

bool same_letter(char a, char b) {
  return upper_case_byte(static_cast<std::uint8_t>(a)) == upper_case_byte(static_cast<std::uint8_t>(b));
}

// Iterative glob with one back-track point for the last "*": linear in practice, never recursive.
bool glob(std::string_view pattern, std::string_view name, bool wildcards) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_n = 0;
  while (n < name.size()) {
    // Tested before the letters, so that a "*" in the name cannot use up the wildcard as a plain
    // character.
    if (p < pattern.size() && wildcards && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && ((wildcards && pattern[p] == '?') || same_letter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // The last "*" takes one more character and the rest is retried: "*AB" on "AAB" fails at the
      // second A, then matches from there.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && wildcards && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool dos_name_matches(std::string_view pattern, std::string_view name, bool wildcards) {
  if (glob(pattern, name, wildcards)) return true;
  if (name.find('.') != std::string_view::npos) return false;
  // The added dot counts as a character, so "A?" matches "A" here.
  return glob(pattern, std::string(name) + '.', wildcards);
}

}  // namespace vz
