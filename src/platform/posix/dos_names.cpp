#include "platform/posix/dos_names.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/upper_case.hpp"

namespace vz {

namespace {

constexpr std::array<std::uint8_t, 256> kUpper = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t b = 0; b < table.size(); ++b) table[b] = upper_case_byte(static_cast<std::uint8_t>(b));
  return table;
}();

bool same_letter(char a, char b) {
  return kUpper[static_cast<std::uint8_t>(a)] == kUpper[static_cast<std::uint8_t>(b)];
}

// Iterative glob with one back-track point for the last "*": linear in practice, never recursive.
// With `dot` the name is matched as if it ended in ".".
bool glob(std::string_view pattern, std::string_view name, bool wildcards, bool dot) {
  const std::size_t size = name.size() + (dot ? 1 : 0);
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_n = 0;
  while (n < size) {
    const char c = n < name.size() ? name[n] : '.';
    if (p < pattern.size() && wildcards && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && ((wildcards && pattern[p] == '?') || same_letter(pattern[p], c))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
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
  // Most names of a directory differ from the pattern in their first letter, or, where it has no
  // "*", in their length: those need no matching.
  const bool literal_start = !pattern.empty() && !(wildcards && (pattern[0] == '*' || pattern[0] == '?'));
  if (literal_start && !name.empty() && !same_letter(pattern[0], name[0])) return false;
  const bool dotless = name.find('.') == std::string_view::npos;
  const bool fixed_length = !wildcards || pattern.find('*') == std::string_view::npos;
  if (fixed_length && pattern.size() != name.size() && !(dotless && pattern.size() == name.size() + 1)) return false;
  return glob(pattern, name, wildcards, false) || (dotless && glob(pattern, name, wildcards, true));
}

}  // namespace vz
