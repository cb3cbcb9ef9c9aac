#include "startup/command_line.hpp"

#include <string>
#include <vector>

#include "pc/cp437.hpp"
#include "pc/upper_case.hpp"

namespace vz {

namespace {

constexpr int kExitNormal = 0;
constexpr int kExitBadOption = 2;

// A byte that can continue a file or folder name after "/Q": letters (code page 437's too),
// digits and the punctuation DOS names allow. "-" before "?" is the usage switch instead.
bool continues_name(std::string_view rest) {
  // "/Q" at the very end of an argument is the switch, as in "A.TXT/Q".
  if (rest.empty()) return false;
  const auto c = static_cast<unsigned char>(rest[0]);
  // In "/Q-?" the "/Q" is taken out and "-?" stays in the argument, where run_program looks for
  // it.
  if (c == '-' && rest.size() > 1 && rest[1] == '?') return false;
  // The comparison with 128 needs the unsigned byte: a plain char may be negative for code page
  // 437's letters.
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 128) return true;
  return std::string_view("_-.~!#$%&'()@^`{}*?").find(static_cast<char>(c)) != std::string_view::npos;
}

// Deletes every "/Q" of one upper-cased argument that is the quick switch, and the same bytes of
// the argument as typed; true when there was one. Since "/" separates folders, a "/Q" that
// begins a name ("DOCS/QUOTES.TXT") is part of the path.
bool take_quick_switch(std::string& argument, std::string& typed) {
  bool found = false;
  for (auto at = argument.find("/Q"); at != std::string::npos; at = argument.find("/Q", at)) {
    if (continues_name(std::string_view(argument).substr(at + 2))) {
      ++at;
      continue;
    }
    argument.erase(at, 2);
    typed.erase(at, 2);
    found = true;
  }
  return found;
}

}  // namespace

CommandLine read_command_line(std::span<const std::string> arguments, std::span<const std::string> lacking) {
  CommandLine line;
  if (arguments.size() == 1) {
    const std::string& only = arguments[0];
    if (only == "-h" || only == "--help") line.request = CommandLine::Request::help;
    if (only == "--version") line.request = CommandLine::Request::version;
    if (line.request != CommandLine::Request::view) return line;
  }
  std::vector<std::string> names;
  std::vector<std::string> typed;
  bool options = true;  // until "--", which makes every later argument a name
  bool dash = false;
  for (const std::string& a : arguments) {
    if (options && a == "--") {
      options = false;
      continue;
    }
    if (options && a.starts_with("--")) {
      line.request = CommandLine::Request::bad_option;
      line.bad_option = a;
      return line;
    }
    std::string name = upper_case(a);
    std::string as_typed = a;
    if (take_quick_switch(name, as_typed)) line.quick = true;
    if (name.empty()) continue;
    if (options && name == "-") dash = true;
    names.push_back(std::move(name));
    typed.push_back(std::move(as_typed));
  }
  if (dash && names.size() == 1) {
    line.dash = true;
    return line;
  }
  for (const std::string& name : names) line.argument += name;
  std::string joined;
  for (const std::string& name : typed) joined += (joined.empty() ? "" : " ") + name;
  // A character that code page 437 lacks arrives as a NUL byte, which no name holds; the notes
  // show it as it was typed.
  std::size_t next = 0;
  for (const char c : joined) {
    if (c == '\0') {
      line.typed += next < lacking.size() ? lacking[next] : std::string("?");
      ++next;
    } else {
      line.typed += cp437::to_utf8(std::string_view(&c, 1));
    }
  }
  return line;
}

CommandLine read_command_line(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // A run of blanks and tabs yields no empty words, and quotation marks have no special meaning
    // here.
    if (c != ' ' && c != '\t') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return read_command_line(words);
}

int answer_request(const CommandLine& line, Console& console, std::string_view help_file) {
  if (line.request == CommandLine::Request::version) {
    console.print_line("videziza " VIDEZIZA_VERSION, ConsoleStream::output);
    return kExitNormal;
  }
  if (line.request == CommandLine::Request::bad_option) {
    console.print_line("videziza: unknown option " + line.bad_option + " (videziza --help lists what there is)",
                       ConsoleStream::error);
    return kExitBadOption;
  }
  const std::string help = help_file.empty()
                               ? std::string("MERU.HLP in the current folder (the program is not installed)")
                               : std::string(help_file);
  for (const std::string& text : {
           std::string("Usage: videziza [FILE] [/Q]   show FILE full-screen, as a DOS PC showed it"),
           std::string("       videziza [/Q] < FILE   the document from standard input (or: videziza -)"),
           std::string("       videziza /?            the usage screen of the DOS program"),
           std::string("       videziza --version     the version"),
           std::string(""),
           std::string("  FILE  letter case does not matter; \\ and / separate folders; * and ? take"),
           std::string("        the first match. A name without a dot that names a file, or as a"),
           std::string("        pattern matches one (READ*), opens it; one that names or matches no"),
           std::string("        file is a folder, whose first file is shown. Not found: MERU.HLP, else"),
           std::string("        the first *.TXT of its folder, else the installed help file (a note"),
           std::string("        on standard error says which)."),
           std::string("  /Q    quick mode, no fades: before or after FILE, alone or at its end."),
           std::string("  --    ends the options: what follows is a name."),
           std::string(""),
           std::string("Keys: Esc, F10 or Alt+X leave; Up, Down, PgUp, PgDn, Home, End move; H or F1"),
           std::string("      the help panel; S save; P print; Space the screensaver; Ctrl+C ends at"),
           std::string("      once, Ctrl+Z suspends."),
           std::string(""),
           std::string("Environment:"),
           std::string("  VIDEZIZA_DISPLAY       terminal (the default), window (a window of the PC's"),
           std::string("                         pixels) or pixels (that picture inside the terminal)"),
           std::string("  VIDEZIZA_SCALE         the window's size, 1 to 8 times the picture"),
           std::string("  VIDEZIZA_PRINTER       a device or file path, lp or lp:DESTINATION"),
           std::string("  VIDEZIZA_FONTDIR       a folder holding the PC's fonts for the pixel displays"),
           std::string("  VIDEZIZA_DOUBLE_WIDTH  1 or 0: the terminal draws double-width lines or not"),
           std::string("  VIDEZIZA_SEED          a fixed seed for the screensaver"),
           std::string("  NO_COLOR               when set, the terminal shows one colour"),
           std::string(""),
           std::string("Help file: " + help),
       })
    console.print_line(text, ConsoleStream::output);
  return kExitNormal;
}

}  // namespace vz
