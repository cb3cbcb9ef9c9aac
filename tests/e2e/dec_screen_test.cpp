// The strict screen model against libvterm where the two differ: each of the model's rules below
// is one libvterm 0.1.4 does not keep, so a writer relying on libvterm's leniency fails there.
#include "dec_screen.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vterm_screen.hpp"

namespace vz::testing {
namespace {

struct Rule {
  const char* name;
  std::string bytes;
  // What the screen shows after the bytes, read as the rule says.
  std::string (*read)(const TerminalScreen&);
  std::string dec;  // a VT100 / xterm
};

std::string reverse_at_0_5(const TerminalScreen& s) {
  return s.cell(0, 5).reverse ? "reversed" : "plain";
}

std::string cursor(const TerminalScreen& s) {
  return std::to_string(s.cursor_row()) + "," + std::to_string(s.cursor_column());
}

std::string row_4(const TerminalScreen& s) {
  return s.row_text(4);
}

const Rule kRules[] = {
    // An erase takes no attribute but the background: the reversed pen's erase is plain.
    {"erased_cells_lose_reverse_video", "\x1b[7m\x1b[1;3H\x1b[K", reverse_at_0_5, "plain"},
    // IL and DL put the cursor on the left margin.
    {"insert_line_goes_to_the_left_margin", "\x1b[3;20H\x1b[L", cursor, "2,0"},
    // A scroll region of one row is refused: the index at row 5 then moves the cursor, and the
    // row written before keeps its text.
    {"a_one_row_region_is_refused",
     "\x1b[5;1Hkept\x1b[5;5r\x1b[5;1H\x1b"
     "D",
     row_4, "kept"},
};

class DecRules : public ::testing::TestWithParam<Rule> {};

TEST_P(DecRules, TheModelKeepsItAndLibvtermDoesNot) {
  const Rule& rule = GetParam();
  DecScreen dec(10, 40);
  VtScreen vterm(10, 40);
  for (TerminalScreen* s : {static_cast<TerminalScreen*>(&dec), static_cast<TerminalScreen*>(&vterm)})
    s->feed(rule.bytes);
  EXPECT_EQ(rule.read(dec), rule.dec);
  EXPECT_NE(rule.read(vterm), rule.dec) << "libvterm keeps this rule now: the model's reason is gone";
  EXPECT_EQ(dec.unrecognised(), 0);
}

std::string rule_name(const ::testing::TestParamInfo<Rule>& rule) {
  return rule.param.name;
}

INSTANTIATE_TEST_SUITE_P(BlindSpots, DecRules, ::testing::ValuesIn(kRules), rule_name);

// Without background colour erase, erases and the lines a scroll brings in show the default
// background; with it, the pen's.
TEST(DecScreen, BackgroundColourEraseAsSwitched) {
  for (const bool bce : {true, false}) {
    DecScreen s(5, 20, bce);
    // An erase on row 3, then a line feed on the bottom row, which moves it to row 2.
    s.feed("\x1b[44m\x1b[3;1H\x1b[K\x1b[5;1H\n");
    EXPECT_EQ(s.cell(1, 3).bg.is_default, !bce);
    EXPECT_EQ(s.cell(4, 3).bg.is_default, !bce);
  }
}

// Left and right margins bound a scroll; the cells beside them stay.
TEST(DecScreen, MarginsBoundTheScroll) {
  DecScreen s(5, 20);
  s.feed(
      "\x1b[5;1Habcdefghijklmnopqrst\x1b[?69h\x1b[5;15s\x1b[1;5r\x1b[5;6H\x1b"
      "D");
  EXPECT_EQ(s.row_text(4), "abcd           pqrst");
  EXPECT_EQ(s.row_text(3), "    efghijklmno");
  EXPECT_EQ(s.unrecognised(), 0);
}

}  // namespace
}  // namespace vz::testing
