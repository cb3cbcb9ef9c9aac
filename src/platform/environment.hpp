#pragma once
// The process's environment as main read it at the start, handed down to whatever decides by it
// (the terminal's facts, the window's driver and scale, the fonts' folder, the printer, the
// commands run): nothing below main reads the environment itself.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vz {

class Environment {
 public:
  Environment() = default;
  // "NAME=value" entries, as a process's environment holds them.
  explicit Environment(std::vector<std::string> entries) : entries_(std::move(entries)) {}
  // The entries of a null-terminated array (main's third argument, environ).
  static Environment of(char* const* entries) {
    std::vector<std::string> all;
    for (char* const* e = entries; e != nullptr && *e != nullptr; ++e) all.emplace_back(*e);
    return Environment(std::move(all));
  }

  // The value of the variable, "" when it is unset.
  std::string_view operator()(std::string_view name) const {
    for (const std::string& entry : entries_)
      if (entry.size() > name.size() && entry[name.size()] == '=' && entry.starts_with(name))
        return std::string_view(entry).substr(name.size() + 1);
    return {};
  }
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

}  // namespace vz
