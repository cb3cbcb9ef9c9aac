/*
 * Turns a screen into plain text and compares it with a fixture file, so that a changed cell shows
 * up as a readable difference. screen_text writes two lines per row, the characters as UTF-8 and
 * the attributes as runs, and compare_golden takes that text.
 */
#include "support/golden.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"

namespace vz::testing {

std::string row_text(const TextAdapter& screen, int row, int column, int count) {
  std::string out;
  // Columns past the right edge are left out, so the result can hold fewer than count characters.
  for (int c = column; c < column + count && c < screen.columns(); ++c)
    utf8::append(out, cp437::glyph(screen.cell_at(row, c).ch));
  return out;
}

std::string row_text(const TextAdapter& screen, int row) {
  return row_text(screen, row, 0, screen.columns());
}

// Writes equal neighbours as one run, the attribute in hex and then the length: nine cells of 07
// followed by 71 of 1F give "07x9 1Fx71".
std::string row_attrs(const TextAdapter& screen, int row) {
  std::string out;
  int c = 0;
  while (c < screen.columns()) {
    const auto attr = screen.cell_at(row, c).attr;
    int n = 0;
    while (c + n < screen.columns() && screen.cell_at(row, c + n).attr == attr) ++n;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%02Xx%d", out.empty() ? "" : " ", attr, n);
    out += buf;
    c += n;
  }
  return out;
}

std::string screen_text(const TextAdapter& screen) {
  std::string out;
  for (int r = 0; r < screen.rows(); ++r) {
    out += "T|" + row_text(screen, r) + "\n";
    out += "A|" + row_attrs(screen, r) + "\n";
  }
  return out;
}

std::string compare_golden(const std::string& text, const std::string& fixture_name) {
  const std::string path = std::string(VIDEZIZA_FIXTURE_DIR) + "/" + fixture_name;
  const char* update = std::getenv("VIDEZIZA_UPDATE_GOLDEN");
  // In update mode the fixture is overwritten and the result counts as a match, so such a run
  // checks nothing.
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << text;
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "missing fixture " + path + " (run with VIDEZIZA_UPDATE_GOLDEN=1 to write it)";
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string want = ss.str();
  if (want == text) return {};
  std::istringstream a(want), b(text);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ga = static_cast<bool>(std::getline(a, la));
    const bool gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) break;
    // Comparing ga with gb also catches a text that merely stops earlier than the other.
    if (la != lb || ga != gb)
      return "line " + std::to_string(line) + " of " + fixture_name + "\n  want: " + (ga ? la : "<end>") +
             "\n  got:  " + (gb ? lb : "<end>");
  }
  // Reached when all lines agree but the bytes do not, as with a missing line feed at the very
  // end.
  return "differs from " + fixture_name;
}

}  // namespace vz::testing
