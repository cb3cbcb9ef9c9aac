#include "document/file_selection.hpp"

#include <string>
#include <utility>
#include <vector>

#include "core/program.hpp"
#include "pc/cp437.hpp"
#include "pc/dos_path.hpp"

namespace vz {

bool select_file(Program& p) {
  Files& files = p.pc.files;
  std::string& name = p.argument;
  // The notes name what the user typed; the DOS form belongs on the PC screen.
  const std::string typed = p.typed_name.empty() ? cp437::to_utf8(name) : p.typed_name;

  // A name without a dot is taken as a directory, unless it names a file or, as a pattern,
  // matches one (README, /etc/hostname, READ*).
  if (!name.empty() && name.find('.') == std::string::npos && !is_separator(name.back()) &&
      (name.back() == ':' || files.find_first(name).empty()))
    name += '\\';
  const bool folder_named = !name.empty() && (is_separator(name.back()) || name.back() == ':');

  // CD1: the drive and directory part of the argument, up to its last "\" or ":".
  std::string CD1;
  for (std::size_t i = name.size(); i > 0; --i) {
    const char c = name[i - 1];
    if (is_separator(c) || c == ':') {
      CD1 = name.substr(0, i);
      break;
    }
  }

  // The searches in their order: the argument, the help file and the first text file of its
  // folder, and last the help file of the installed program, so that it is found from any folder.
  std::vector<std::pair<std::string, std::string>> searches{{CD1, name}, {CD1, CD1 + "MERU.HLP"}, {CD1, CD1 + "*.TXT"}};
  if (const std::string folder = files.data_folder(); !folder.empty())
    searches.emplace_back(folder, folder + "MERU.HLP");
  std::string chosen = name;
  bool found_one = false;
  std::size_t search = 0;  // the search that found it: 0 for the named file
  for (; search < searches.size(); ++search) {
    const auto& [folder, pattern] = searches[search];
    const std::string found = files.find_first(pattern);
    if (!found.empty()) {
      chosen = folder + found;
      found_one = true;
      break;
    }
  }

  // The chosen name is valid exactly when one of the searches found it: a second search for it
  // would only repeat the one that did.
  if (!found_one) {
    p.pc.console.print_line(chosen, ConsoleStream::error);
    p.pc.console.print_line("Error: File MERU.HLP was not found. Please ensure that all files were",
                            ConsoleStream::error);
    p.pc.console.print_line("       extracted or specify a different file on the command line.", ConsoleStream::error);
    return false;
  }
  // The fallback is silent on the PC; the program's entry tells it once the screen is given back,
  // as it tells which file was shown for a folder, or for no name where no MERU.HLP was.
  const bool fell_back = search > 0;
  if (fell_back || folder_named || name.empty() || has_wildcard(name)) {
    p.shown_name = cp437::to_utf8(files.stored_name(chosen));
    if (!name.empty() && fell_back) {
      files.note(typed + " was not found; shown instead: " + p.shown_name);
    } else if (folder_named) {
      files.note(typed + " is a folder; shown: " + p.shown_name);
    } else if (search == 2) {
      files.note("no file was named and there is no MERU.HLP here; shown: " + p.shown_name);
    }
  } else {
    p.shown_name = typed;
  }
  name = chosen;
  return true;
}

}  // namespace vz
