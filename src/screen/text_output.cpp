#include "screen/text_output.hpp"

namespace vz {

namespace {

// A column below 1 centres the text on the row length; the result is used even when it is itself
// below 1, so a text wider than the screen starts in the row above.
int start_column(const TextAdapter& screen, int column, std::string_view text) {
  if (column >= 1) return column;
  const int length = static_cast<int>(text.size());
  return screen.columns() / 2 + 1 - length / 2;
}

int first_index(const TextAdapter& screen, int row, int column) {
  return (row - 1) * screen.columns() + (column - 1);
}

}  // namespace

void XPRINT(TextAdapter& screen, int foreground, int background, int row, int column, std::string_view text) {
  const int attr = background * 16 + foreground;
  if (attr < 0 || attr > 255 || text.empty()) return;
  const int index = first_index(screen, row, start_column(screen, column, text));
  for (std::size_t k = 0; k < text.size(); ++k)
    screen.put(index + static_cast<int>(k), static_cast<std::uint8_t>(text[k]), static_cast<std::uint8_t>(attr));
}

void XPRINT2(TextAdapter& screen, int row, int column, std::string_view text) {
  if (text.empty()) return;
  const int index = first_index(screen, row, start_column(screen, column, text));
  for (std::size_t k = 0; k < text.size(); ++k)
    screen.put_char(index + static_cast<int>(k), static_cast<std::uint8_t>(text[k]));
}

}  // namespace vz
