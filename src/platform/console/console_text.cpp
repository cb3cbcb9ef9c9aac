#include "platform/console/console_text.hpp"

#include <algorithm>
#include <cstdint>

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"

namespace vz {

namespace {

bool blank(std::uint8_t ch) {
  return cp437::glyph(ch) == U' ';
}

std::string glyphs_of(const std::uint8_t* bytes, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) utf8::append(out, cp437::glyph(bytes[i]));
  return out;
}

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && blank(static_cast<std::uint8_t>(line.back()))) line.remove_suffix(1);
  return line;
}

std::string without_trailing_blanks(std::string_view line) {
  const std::string_view kept = trimmed(line);
  return glyphs_of(reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size());
}

// The screen's rows as code page 437 bytes, trailing blanks kept.
std::vector<std::string> screen_rows(const TextAdapter& video) {
  std::vector<std::string> rows;
  for (int r = 0; r < video.rows(); ++r) {
    std::string row;
    for (int c = 0; c < video.columns(); ++c) row += static_cast<char>(video.cell_at(r, c).ch);
    rows.push_back(row);
  }
  return rows;
}

bool same_text(std::string_view a, std::string_view b) {
  const std::string_view x = trimmed(a);
  const std::string_view y = trimmed(b);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (cp437::glyph(static_cast<std::uint8_t>(x[i])) != cp437::glyph(static_cast<std::uint8_t>(y[i]))) return false;
  return true;
}

}  // namespace

std::vector<std::string> console_lines_shown(const TextAdapter& video, std::span<const std::string> printed) {
  const auto columns = static_cast<std::size_t>(video.columns());
  const std::vector<std::string> rows = screen_rows(video);
  // The rows the printed lines fill, as the teletype wraps them: a line of exactly one row's width
  // takes one row.
  std::vector<std::string> wrapped;
  std::vector<std::size_t> first_row;  // where each printed line starts in `wrapped`
  for (const std::string& line : printed) {
    first_row.push_back(wrapped.size());
    std::size_t at = 0;
    do {
      wrapped.push_back(line.substr(at, columns));
      at += columns;
    } while (at < line.size());
  }
  first_row.push_back(wrapped.size());
  // Rows beyond the screen's height scrolled off its top; a line of which some row still shows is
  // given whole.
  const std::size_t gone = wrapped.size() > rows.size() ? wrapped.size() - rows.size() : 0;
  bool shown = true;
  for (std::size_t r = 0; r < rows.size() && shown; ++r) {
    const std::size_t w = r + gone;
    shown = same_text(rows[r], w < wrapped.size() ? std::string_view(wrapped[w]) : std::string_view{});
  }
  std::vector<std::string> lines;
  if (shown) {
    for (std::size_t i = 0; i < printed.size(); ++i)
      if (first_row[i + 1] > gone) lines.push_back(without_trailing_blanks(printed[i]));
  } else {
    for (const std::string& row : rows) lines.push_back(without_trailing_blanks(row));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace vz
