#include "platform/terminal/terminal_facts.hpp"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/terminal/decimal.hpp"

namespace vz::term {

namespace {

// How a terminal's variable reads as a version number.
enum class Version {
  none,         // the variable only says that the terminal is there
  xterm_patch,  // "XTerm(379)": xterm's patch number
  number,       // "6003": VTE's 0.60.3
};

constexpr int kNever = -1;

// A terminal known by a variable it sets itself. The row holds only where TERM is one of its
// values: a terminal started from this one inherits the variable but sets a TERM of its own (an
// xterm started from Konsole keeps KONSOLE_VERSION, with TERM=xterm).
struct KnownTerminal {
  std::string_view name;
  std::string_view variable;              // set and not empty; "TERM" where the type alone names the terminal
  std::string_view value;                 // the value the variable must have; empty: any
  std::array<std::string_view, 3> terms;  // the TERM values the row holds for; "x*" is a prefix
  Version version = Version::none;
  int direct_colour_from = 0;  // the first version drawing 24-bit colours; kNever: none
  bool double_width = false;   // DECDWL (ESC # 6) drawn as wide glyphs
  bool meta_sends_escape = false;
  bool cursor_shapes = true;
  bool pc_palette = false;  // its 16 colours are the PC's, bright foregrounds through bold
  // Erases and scrolls fill with the current background; false overrides what terminfo says.
  bool background_erase = true;
};

// The first row that holds decides. The rows of terminals whose TERM is xterm's come before
// xterm's own, because a terminal started from an xterm keeps XTERM_VERSION.
constexpr std::array<KnownTerminal, 10> kKnownTerminals{{
    {"Linux console", "TERM", "", {"linux", "linux-*"}, Version::none, kNever, false, false, false, true},
    // kitty fills the lines a scroll brings in, and erased cells, with the default background.
    {"kitty", "KITTY_WINDOW_ID", "", {"xterm-kitty"}, Version::none, 0, false, false, true, false, false},
    {"foot", "TERM", "", {"foot", "foot-*"}, Version::none, 0},
    // VTE draws 24-bit colours from 0.36; it draws no double-width lines.
    {"VTE", "VTE_VERSION", "", {"xterm-256color", "vte*", "gnome*"}, Version::number, 3600},
    {"Konsole", "KONSOLE_VERSION", "", {"xterm-256color", "konsole*"}, Version::none, 0, true},
    {"WezTerm", "TERM_PROGRAM", "WezTerm", {"xterm-256color", "wezterm"}, Version::none, 0},
    {"iTerm2", "TERM_PROGRAM", "iTerm.app", {"xterm-256color", "iterm*"}, Version::none, 0},
    {"Windows Terminal", "WT_SESSION", "", {"xterm-256color", "ms-terminal"}, Version::none, 0, true},
    // xterm draws 24-bit colours from patch 331, and sends Alt as Esc only when asked (DECSET 1036).
    {"xterm", "XTERM_VERSION", "", {"xterm", "xterm-*"}, Version::xterm_patch, 331, true, true},
    {"mlterm", "MLTERM", "", {"mlterm*", "xterm", "xterm-*"}, Version::none, 0, true},
}};

bool term_matches(std::string_view pattern, std::string_view term) {
  if (pattern.empty()) return false;
  if (pattern.back() == '*') return term.starts_with(pattern.substr(0, pattern.size() - 1));
  return term == pattern;
}

// The leading decimal number of a text; nothing when it does not start with a digit.
std::optional<int> leading_number(std::string_view text) {
  const Decimal d = leading_decimal(text);
  if (d.length == 0) return std::nullopt;
  return d.value;
}

std::optional<int> version_of(Version kind, std::string_view value) {
  switch (kind) {
    case Version::none: return 0;
    case Version::number: return leading_number(value);
    case Version::xterm_patch: {
      const std::size_t open = value.find('(');
      return open == std::string_view::npos ? std::nullopt : leading_number(value.substr(open + 1));
    }
  }
  return std::nullopt;
}

const KnownTerminal* known_terminal(const Environment& env) {
  const std::string_view term = env("TERM");
  // A multiplexer (tmux, screen) keeps the variables of the terminal it runs in, but draws by its
  // own rules; its TERM names it.
  const bool multiplexed = !env("TMUX").empty() || !env("STY").empty();
  for (const KnownTerminal& row : kKnownTerminals) {
    if (multiplexed && row.variable != "TERM") continue;
    const std::string_view value = env(row.variable);
    if (value.empty() || (!row.value.empty() && value != row.value)) continue;
    for (std::string_view pattern : row.terms)
      if (term_matches(pattern, term)) return &row;
  }
  return nullptr;
}

bool direct_colour_drawn(const KnownTerminal& row, const Environment& env) {
  if (row.direct_colour_from == kNever) return false;
  const auto version = version_of(row.version, env(row.variable));
  return version && *version >= row.direct_colour_from;
}

// GNU screen erases in the default background unless told otherwise (defbce), and then its TERM
// names an entry with bce (screen-bce); a TERM of another terminal inside it says nothing of that.
// tmux erases and scrolls in the current background, whatever its entry says. Elsewhere terminfo
// decides; a type the database does not know is taken for a modern terminal.
bool background_erase(const Environment& env, const TerminfoFacts& terminfo) {
  const std::string_view term = env("TERM");
  if (!env("STY").empty()) return terminfo.background_erase && term.starts_with("screen");
  if (!env("TMUX").empty()) return true;
  return !terminfo.known || terminfo.background_erase;
}

}  // namespace

TerminalFacts decide_terminal_facts(const Environment& env, const TerminfoFacts& terminfo) {
  TerminalFacts facts;
  const KnownTerminal* row = known_terminal(env);
  const std::string_view colorterm = env("COLORTERM");
  // A terminal type the database does not know is taken for a modern one.
  if (colorterm == "truecolor" || colorterm == "24bit" || terminfo.direct_colour ||
      (row != nullptr && direct_colour_drawn(*row, env)))
    facts.depth = ColourDepth::direct;
  else if (!terminfo.known || terminfo.colours >= 256)
    facts.depth = ColourDepth::indexed;
  else
    facts.depth = row != nullptr && row->pc_palette ? ColourDepth::pc16 : ColourDepth::ansi16;
  facts.one_colour = !env("NO_COLOR").empty() || (terminfo.known && terminfo.colours < 8);
  facts.cursor_addressing = !terminfo.known || terminfo.cursor_addressing;
  facts.alternate_screen = !terminfo.known || terminfo.alternate_screen;
  facts.background_erase = background_erase(env, terminfo) && (row == nullptr || row->background_erase);
  if (row != nullptr) {
    facts.cursor_shapes = row->cursor_shapes;
    facts.double_width_lines = row->double_width;
    facts.meta_sends_escape = row->meta_sends_escape;
  }
  // VIDEZIZA_DOUBLE_WIDTH=1 or 0 decides for a terminal the table does not know.
  const std::string_view forced = env("VIDEZIZA_DOUBLE_WIDTH");
  if (forced == "1") facts.double_width_lines = true;
  if (forced == "0") facts.double_width_lines = false;
  return facts;
}

TerminalFacts terminal_facts_from_environment(const vz::Environment& environment) {
  const Environment env = [&environment](std::string_view name) { return environment(name); };
  const auto folders = terminfo_folders(environment("TERMINFO"), environment("HOME"), environment("TERMINFO_DIRS"));
  return decide_terminal_facts(env, read_terminfo(environment("TERM"), folders));
}

}  // namespace vz::term
