#include "document/line_view.hpp"

#include "directives/numbers.hpp"

namespace vz {

// A prefix such as "[14,1 " gives the line's colours: the foreground from characters 2 and 3, the
// background from the two characters after the first comma when a comma is among the first four
// characters; the prefix ends at the line's first blank.
LineView view_line(std::string_view line) {
  LineView v;
  if (line.empty() || line[0] != '[') {
    v.text = line;
    return v;
  }
  v.prefixed = true;
  v.foreground = round_to_int16(read_number(line.substr(1, 2)));
  const auto comma = line.find(',');
  if (comma != std::string_view::npos && comma < 4) {
    v.has_background = true;
    v.background = round_to_int16(read_number(line.substr(comma + 1, 2)));
  }
  const auto blank = line.find(' ');
  if (blank == std::string_view::npos) {
    v.has_text = false;
    v.text = {};
  } else {
    v.text = line.substr(blank + 1);
  }
  return v;
}

}  // namespace vz
