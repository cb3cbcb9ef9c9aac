#pragma once
// Golden screens: a text form of the adapter that a person can read and check. Each screen row is
// two lines: "T|" and the row's glyphs (UTF-8), then "A|" and its attributes as runs of
// "HHxN" (attribute in hex, N cells). Set VIDEZIZA_UPDATE_GOLDEN=1 to rewrite fixtures.
#include <string>

#include "pc/text_adapter.hpp"

namespace vz::testing {

std::string screen_text(const TextAdapter& screen);
// One row's glyphs (0-based row), trailing blanks kept.
std::string row_text(const TextAdapter& screen, int row);
// The glyphs of count cells of a row from a 0-based column.
std::string row_text(const TextAdapter& screen, int row, int column, int count);
// One row's attribute runs, as in screen_text.
std::string row_attrs(const TextAdapter& screen, int row);
// Compares the text with the fixture file under tests/fixtures (or rewrites it); returns an empty
// string when they match, else a description of the first difference.
std::string compare_golden(const std::string& text, const std::string& fixture_name);

}  // namespace vz::testing
