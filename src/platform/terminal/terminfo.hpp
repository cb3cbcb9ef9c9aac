#pragma once
// What the terminfo database says about a terminal type, read from its compiled entries by this
// file's own reader: the legacy format (16-bit numbers) and the extended-number one (32-bit), with
// the user-defined capabilities (RGB, Tc) after the standard ones.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz::term {

struct TerminfoFacts {
  bool known = false;              // the database has an entry for the type
  int colours = -1;                // "colors": -1 where the entry names none
  bool direct_colour = false;      // "RGB" (ncurses) or "Tc" (tmux's name): 24-bit SGR colours
  bool cursor_addressing = false;  // "cup": the cursor can be put at any row and column
  bool alternate_screen = false;   // "smcup" and "rmcup": a screen of its own for full-screen programs
  bool background_erase = false;   // "bce": erases and scrolls fill with the current background
  friend bool operator==(const TerminfoFacts&, const TerminfoFacts&) = default;
};

// The largest entry file read; the formats themselves end at 4 KiB (legacy) and 32 KiB.
inline constexpr std::size_t kMaxTerminfoEntry = 64 * 1024;

// The folders searched for an entry, in order, each once: $TERMINFO, $HOME/.terminfo, those of
// $TERMINFO_DIRS (colon-separated; an empty one is /etc/terminfo), then /etc/terminfo,
// /lib/terminfo and /usr/share/terminfo. An empty variable counts as unset.
std::vector<std::string> terminfo_folders(std::string_view terminfo, std::string_view home,
                                          std::string_view terminfo_dirs);

// The facts of one compiled entry. Where its standard part (names, flags, numbers, strings) does
// not lie whole and consistent within the bytes, known = false; a damaged user-defined part only
// leaves RGB and Tc unread. A generic type (gn: "unknown", "network") or a hardcopy one (hc)
// describes no screen, and counts as unknown too.
TerminfoFacts parse_terminfo(std::span<const std::uint8_t> entry);

// The facts of terminal type term from the first folder holding a usable entry for it (in the
// folder's subfolder named by the type's first character, or by its code in two hex digits).
// An empty type, or one holding "/" or "..", names no entry: the type never leads to a file
// outside the folders. Entries are opened as regular files only, never waiting on a FIFO.
TerminfoFacts read_terminfo(std::string_view term, const std::vector<std::string>& folders);

}  // namespace vz::term
