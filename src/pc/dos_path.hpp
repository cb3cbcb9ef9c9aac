#pragma once
// The rules of a DOS path on this system: its separators, its wildcards, a folder as a search.
#include <string>
#include <string_view>

namespace vz {

// "/" separates directories on this system as "\" does on the PC.
constexpr bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// True when the name holds a wildcard ("*" or "?"), which no file can be created or opened by.
constexpr bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// A search pattern as DOS takes it: one that names only a drive or a folder ("A:", "DOCS\")
// searches every file there ("*.*").
inline std::string search_pattern(std::string_view pattern) {
  std::string full(pattern);
  if (!full.empty() && (full.back() == ':' || is_separator(full.back()))) full += "*.*";
  return full;
}

}  // namespace vz
