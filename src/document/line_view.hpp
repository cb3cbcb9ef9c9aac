#pragma once
#include <string_view>

namespace vz {

// A document line as the page drawing, printing and saving see it.
struct LineView {
  bool prefixed = false;        // the line starts with "["
  bool has_text = true;         // false for a prefixed line without a blank
  int foreground = 0;           // prefix colours (prefixed lines only)
  bool has_background = false;  // the prefix names a background
  int background = 0;
  std::string_view text;  // the visible text: the whole plain line, or what follows the prefix
};

LineView view_line(std::string_view line);

}  // namespace vz
