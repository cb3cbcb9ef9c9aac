#include "directives/list_values.hpp"

#include <string>

namespace vz {

namespace {

constexpr std::string_view kAuf = " AUF ";

}  // namespace

void CUTIN(std::string_view line, Parts& PARTS) {
  for (auto& part : PARTS) part.clear();
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;

  std::string value;
  std::string_view rest = line.substr(equals + 1);
  for (std::size_t at = rest.find(kAuf); at != std::string_view::npos; at = rest.find(kAuf)) {
    value += rest.substr(0, at);
    value += ',';
    rest.remove_prefix(at + kAuf.size());
  }
  value += rest;

  // NUMC: the number of the part being filled; ZAHLGEF ("number given"): that part has a character.
  std::size_t NUMC = 1;
  bool ZAHLGEF = false;
  for (const char ZEICHEN : value) {
    if ((ZEICHEN == ',' || ZEICHEN == ';' || ZEICHEN == '/') && ZAHLGEF) {
      if (++NUMC > PARTS.size()) return;
    } else if (ZEICHEN != ' ') {
      PARTS[NUMC - 1] += ZEICHEN;
      ZAHLGEF = true;
    }
  }
}

}  // namespace vz
