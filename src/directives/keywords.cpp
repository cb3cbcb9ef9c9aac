/*
 * Tests a line against each "@"-separated keyword in turn and stops at the first match.
 */
#include "directives/keywords.hpp"

namespace vz {

namespace {

bool starts_with_directive(std::string_view line, std::string_view keyword) {
  // The strict size test ensures that a byte exists after the keyword to compare with "=".
  return line.size() > keyword.size() && line.substr(0, keyword.size()) == keyword && line[keyword.size()] == '=';
}

}  // namespace

std::int16_t SPEZI(std::string_view line, std::string_view keyword_list) {
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < keyword_list.size(); ++pos) {
    if (keyword_list[pos] != '@') continue;
    if (starts_with_directive(line, keyword_list.substr(start, pos - start))) return 1;
    start = pos + 1;
  }
  return starts_with_directive(line, keyword_list.substr(start)) ? 1 : 0;
}

}  // namespace vz
