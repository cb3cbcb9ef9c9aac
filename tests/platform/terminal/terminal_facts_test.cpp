/*
 * Checks which abilities decide_terminal_facts gives a terminal, by tables of environment
 * variables and terminfo results with the facts expected from them. Each case brings its own
 * variables and a hand-written terminfo result, so neither the real environment nor an installed
 * database plays a part. The expected facts start from the defaults of TerminalFacts and are
 * changed by small helpers, one field each or a few together. One parameterised test runs both
 * tables and compares the result field by field.
 */
#include "platform/terminal/terminal_facts.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vz::term {
namespace {

// What terminfo says of the entries the cases use (as Debian's ncurses-base has them).
const TerminfoFacts kXterm{true, 8, false, true, true, true};
// The members are known, colours, direct_colour, cursor_addressing, alternate_screen and
// background_erase, in that order. These constants must stay above the tables, which copy them
// during static initialization, and that runs from top to bottom.
const TerminfoFacts kXterm256{true, 256, false, true, true, true};
// Has both 256 colours and direct colour, so its case shows that direct colour wins over the
// count.
const TerminfoFacts kDirectEntry{true, 256, true, true, true, true};
const TerminfoFacts kLinux{true, 8, false, true, false, true};
const TerminfoFacts kKitty{true, 256, false, true, true, false};
// A count of -1 means the entry names no number of colours, which the cases expect to end as one
// colour. The last member is left to its default.
const TerminfoFacts kVt100{true, -1, false, true, false};
// Under TMUX alone the cases expect plain facts from this entry; under STY, or with st-256color,
// they expect no background erase.
const TerminfoFacts kScreen256{true, 256, false, true, true};
const TerminfoFacts kScreenBce{true, 256, false, true, true, true};
const TerminfoFacts kNoCursor{true, -1, false, false, false};
// With nothing else to go by, an unknown type is expected to get indexed colour, whereas a known
// entry without colours, such as kVt100, gets one colour.
const TerminfoFacts kUnknown{};

// One row: env holds the only variables the decision can see, and facts is the whole expected
// result, not just the field the row is about.
struct Case {
  const char* name;
  std::map<std::string, std::string> env;
  TerminfoFacts terminfo;
  TerminalFacts facts;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// otherwise a failure prints the parameter's raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// The facts of an xterm-like terminal at a depth: cursor addressing, alternate screen, shapes.
TerminalFacts plain(ColourDepth depth) {
  TerminalFacts f;
  f.depth = depth;
  return f;
}
// The helpers take and return by value so that they nest:
// no_bce(no_alternate(one_colour(plain(D::ansi16)))) changes three fields of one copy.
TerminalFacts with_dwl(TerminalFacts f) {
  f.double_width_lines = true;
  return f;
}
TerminalFacts xterm_facts(ColourDepth depth) {
  TerminalFacts f = with_dwl(plain(depth));
  f.meta_sends_escape = true;
  return f;
}
TerminalFacts no_bce(TerminalFacts f) {
  f.background_erase = false;
  return f;
}
TerminalFacts one_colour(TerminalFacts f) {
  // The depth stays as it was: one_colour_even_with_colorterm expects D::direct together with one
  // colour.
  f.one_colour = true;
  return f;
}
TerminalFacts no_alternate(TerminalFacts f) {
  f.alternate_screen = false;
  return f;
}

class TerminalFactsTable : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalFactsTable, DecidesWhatTheTerminalGets) {
  const Case& c = GetParam();
  // The views returned point into the strings of c.env, which outlive the call. The name is copied
  // into a std::string because the map's default ordering cannot look up a string_view.
  const Environment env = [&c](std::string_view name) -> std::string_view {
    const auto it = c.env.find(std::string(name));
    // A missing variable and an empty one both come back as an empty view, so NO_COLOR set to
    // nothing reads the same as NO_COLOR unset.
    return it == c.env.end() ? std::string_view{} : std::string_view(it->second);
  };
  const TerminalFacts got = decide_terminal_facts(env, c.terminfo);
  // Separate expectations let one run report every field that differs. A field added to
  // TerminalFacts needs its own line here, or it goes unchecked.
  EXPECT_EQ(static_cast<int>(got.depth), static_cast<int>(c.facts.depth)) << "depth";
  EXPECT_EQ(got.one_colour, c.facts.one_colour) << "one colour";
  EXPECT_EQ(got.cursor_addressing, c.facts.cursor_addressing) << "cursor addressing";
  EXPECT_EQ(got.alternate_screen, c.facts.alternate_screen) << "alternate screen";
  EXPECT_EQ(got.cursor_shapes, c.facts.cursor_shapes) << "cursor shapes";
  EXPECT_EQ(got.double_width_lines, c.facts.double_width_lines) << "double width";
  EXPECT_EQ(got.meta_sends_escape, c.facts.meta_sends_escape) << "meta";
  EXPECT_EQ(got.background_erase, c.facts.background_erase) << "background colour erase";
}

using D = ColourDepth;

// The rules that hold for every terminal: COLORTERM, terminfo, NO_COLOR, multiplexers.
const Case kGeneral[] = {
    {"colorterm_truecolor", {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, kXterm256, plain(D::direct)},
    {"colorterm_24bit", {{"TERM", "xterm"}, {"COLORTERM", "24bit"}}, kXterm, plain(D::direct)},
    {"colorterm_other_word", {{"TERM", "xterm-256color"}, {"COLORTERM", "yes"}}, kXterm256, plain(D::indexed)},
    {"terminfo_rgb_or_tc", {{"TERM", "xterm-direct"}}, kDirectEntry, plain(D::direct)},
    {"terminfo_256", {{"TERM", "xterm-256color"}}, kXterm256, plain(D::indexed)},
    {"terminfo_8_is_ansi16", {{"TERM", "xterm"}}, kXterm, plain(D::ansi16)},
    {"unknown_type_taken_for_modern", {{"TERM", "brand-new-term"}}, kUnknown, plain(D::indexed)},
    {"vt100_one_colour_no_alternate", {{"TERM", "vt100"}}, kVt100, no_bce(no_alternate(one_colour(plain(D::ansi16))))},
    {"one_colour_even_with_colorterm",
     {{"TERM", "vt220"}, {"COLORTERM", "truecolor"}},
     kVt100,
     no_bce(no_alternate(one_colour(plain(D::direct))))},
    {"no_color_set", {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}}, kXterm256, one_colour(plain(D::indexed))},
    {"no_color_empty_ignored", {{"TERM", "xterm-256color"}, {"NO_COLOR", ""}}, kXterm256, plain(D::indexed)},
    {"no_cursor_addressing",
     {{"TERM", "dumb"}},
     kNoCursor,
     [] {
       TerminalFacts f = no_bce(no_alternate(one_colour(plain(D::ansi16))));
       f.cursor_addressing = false;
       return f;
     }()},
    {"tmux_hides_xterm",
     {{"TERM", "screen-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}, {"XTERM_VERSION", "XTerm(379)"}},
     kScreen256,
     plain(D::indexed)},
    {"tmux_with_xterm_term",
     {{"TERM", "xterm-256color"}, {"TMUX", "/tmp/t,1,0"}, {"XTERM_VERSION", "XTerm(379)"}},
     kXterm256,
     plain(D::indexed)},
    {"screen_hides_konsole",
     {{"TERM", "xterm-256color"}, {"STY", "1.pts-0"}, {"KONSOLE_VERSION", "220401"}},
     kXterm256,
     no_bce(plain(D::indexed))},
    // GNU screen as it comes: no bce in its entry, none done.
    {"screen_default", {{"TERM", "screen.xterm-256color"}, {"STY", "1.pts-0"}}, kScreen256, no_bce(plain(D::indexed))},
    {"screen_with_defbce", {{"TERM", "screen-bce"}, {"STY", "1.pts-0"}}, kScreenBce, plain(D::indexed)},
    {"screen_inside_tmux",
     {{"TERM", "screen.xterm-256color"}, {"STY", "1.pts-0"}, {"TMUX", "/tmp/t,1,0"}},
     kScreen256,
     no_bce(plain(D::indexed))},
    {"tmux_with_colorterm",
     {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/t,1,0"}, {"COLORTERM", "truecolor"}},
     kScreen256,
     plain(D::direct)},
    {"double_width_forced_on",
     {{"TERM", "xterm-256color"}, {"VIDEZIZA_DOUBLE_WIDTH", "1"}},
     kXterm256,
     with_dwl(plain(D::indexed))},
    {"double_width_forced_off",
     {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}, {"VIDEZIZA_DOUBLE_WIDTH", "0"}},
     kXterm,
     [] {
       // Version 379 brings direct colour and the rest of the xterm facts; the variable set to 0
       // takes away only the double-width lines.
       TerminalFacts f = xterm_facts(D::direct);
       f.double_width_lines = false;
       return f;
     }()},
};

// One case (or two, around a version limit) per row of the table of known terminals, and the
// terminals started from another one, which inherit its variables.
const Case kKnownTerminals[] = {
    {"linux_console",
     {{"TERM", "linux"}},
     kLinux,
     [] {
       // Eight colours give ansi16 in terminfo_8_is_ansi16, but pc16 for the type linux. The
       // alternate screen is already missing in kLinux, while the cursor shapes are not a terminfo
       // fact.
       TerminalFacts f = no_alternate(plain(D::pc16));
       f.cursor_shapes = false;
       return f;
     }()},
    {"kitty", {{"TERM", "xterm-kitty"}, {"KITTY_WINDOW_ID", "1"}}, kKitty, no_bce(plain(D::direct))},
    {"kitty_without_its_entry",
     {{"TERM", "xterm-kitty"}, {"KITTY_WINDOW_ID", "1"}},
     kUnknown,
     no_bce(plain(D::direct))},
    {"other_entry_without_bce", {{"TERM", "st-256color"}}, kScreen256, no_bce(plain(D::indexed))},
    {"foot", {{"TERM", "foot"}}, kXterm256, plain(D::direct)},
    {"vte_0_36", {{"TERM", "xterm-256color"}, {"VTE_VERSION", "3600"}}, kXterm256, plain(D::direct)},
    {"vte_0_34", {{"TERM", "xterm-256color"}, {"VTE_VERSION", "3405"}}, kXterm256, plain(D::indexed)},
    {"konsole", {{"TERM", "xterm-256color"}, {"KONSOLE_VERSION", "220401"}}, kXterm256, with_dwl(plain(D::direct))},
    {"wezterm", {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}}, kXterm256, plain(D::direct)},
    {"iterm2", {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "iTerm.app"}}, kXterm256, plain(D::direct)},
    {"apple_terminal_not_known",
     {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "Apple_Terminal"}},
     kXterm256,
     plain(D::indexed)},
    {"windows_terminal", {{"TERM", "xterm-256color"}, {"WT_SESSION", "c0ffee"}}, kXterm256, with_dwl(plain(D::direct))},
    {"xterm_379", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}}, kXterm, xterm_facts(D::direct)},
    {"xterm_331", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(331)"}}, kXterm, xterm_facts(D::direct)},
    {"xterm_330", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(330)"}}, kXterm, xterm_facts(D::ansi16)},
    {"xterm_256color_term",
     {{"TERM", "xterm-256color"}, {"XTERM_VERSION", "XTerm(379)"}},
     kXterm256,
     xterm_facts(D::direct)},
    {"xterm_version_unreadable", {{"TERM", "xterm"}, {"XTERM_VERSION", "XTerm"}}, kXterm, xterm_facts(D::ansi16)},
    {"mlterm", {{"TERM", "mlterm"}, {"MLTERM", "3.9.3"}}, kXterm256, with_dwl(plain(D::direct))},
    {"xterm_started_from_konsole",
     {{"TERM", "xterm"}, {"KONSOLE_VERSION", "220401"}, {"XTERM_VERSION", "XTerm(330)"}},
     kXterm,
     xterm_facts(D::ansi16)},
    {"xterm_started_from_vte",
     {{"TERM", "xterm"}, {"VTE_VERSION", "7000"}, {"XTERM_VERSION", "XTerm(379)"}},
     kXterm,
     xterm_facts(D::direct)},
    {"vte_started_from_xterm",
     {{"TERM", "xterm-256color"}, {"VTE_VERSION", "7000"}, {"XTERM_VERSION", "XTerm(379)"}},
     kXterm256,
     plain(D::direct)},
    {"konsole_variable_without_konsole", {{"TERM", "xterm"}, {"KONSOLE_VERSION", "220401"}}, kXterm, plain(D::ansi16)},
    {"kitty_variable_in_another_terminal",
     {{"TERM", "xterm-256color"}, {"KITTY_WINDOW_ID", "3"}},
     kXterm256,
     plain(D::indexed)},
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must differ
// within one instantiation.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(General, TerminalFactsTable, ::testing::ValuesIn(kGeneral), case_name);
INSTANTIATE_TEST_SUITE_P(KnownTerminals, TerminalFactsTable, ::testing::ValuesIn(kKnownTerminals), case_name);

}  // namespace
}  // namespace vz::term
