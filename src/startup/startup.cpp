#include "startup/startup.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/delay.hpp"
#include "core/program.hpp"
#include "directives/directive_pass.hpp"
#include "document/file_selection.hpp"
#include "document/line_view.hpp"
#include "document/loader.hpp"
#include "help/usage.hpp"
#include "pc/cp437.hpp"
#include "pc/utf8.hpp"
#include "screen/charset.hpp"
#include "viewer/main_loop.hpp"
#include "viewer/page.hpp"

namespace vz {

namespace {

constexpr int kExitNormal = 0;
constexpr int kExitStartupError = 7;

// Blink switch and colour adjustment before the first page: with blinking on, the bright
// foregrounds of the text, help bar and title lose their intensity bit.
void set_blinking_and_colours(Program& p) {
  Settings& s = p.set;
  s.BBBL = s.BBBL > 0 ? 1 : 0;
  p.pc.video.set_blinking(s.BBBL == 1);
  if (s.BBBL == 1) {
    for (std::int16_t* colour : {&s.BBI1, &s.BBTF, &s.BBT1})
      if (*colour > 7) *colour = static_cast<std::int16_t>(*colour - 8);
  }
}

void capture_palette(Program& p) {
  const auto block = p.pc.video.read_palette_block();
  for (int n = 0; n < TextAdapter::kPaletteEntries; ++n)
    for (int component = 1; component <= 3; ++component) {
      p.PAL(component, n, 1) = block[static_cast<std::size_t>(3 * n + component - 1)];
      p.PAL(component, n, 2) = p.PAL(component, n, 1);
    }
}

// Without a screen the document is written as the viewer shows it: header gone, prefixes removed,
// after the notes on how it was found and read, which would otherwise come after it.
void write_plain_document(Program& p) {
  for (const std::string& note : p.pc.files.take_notes())
    p.pc.console.print_text_line(message_line(note), ConsoleStream::error);
  for (int n = 1; n <= p.doc.ANZ; ++n) p.pc.console.print_line(view_line(p.doc.T(n)).text, ConsoleStream::output);
}

void set_text_mode(Program& p) {
  Settings& s = p.set;
  s.BBSP = s.BBSP <= 55 ? std::int16_t{40} : std::int16_t{80};
  p.pc.video.set_mode(s.BBSP);
  CHANGEFONT(p.pc.video, s.BBZE);
}

void prepare_screen(Program& p) {
  TextAdapter& video = p.pc.video;
  // TMP: the all-black palette block written before the first page fades in.
  const std::array<std::uint8_t, 3 * TextAdapter::kPaletteEntries> TMP{};
  video.write_palette_block(TMP);
  video.set_cursor_shape(TextAdapter::kCursorHidden);
  set_blinking_and_colours(p);
  if (p.set.MKBDR == kBorderEntry) {
    video.set_border_entry(kBorderEntry);
  } else {
    // A border colour outside 0..15 has no palette entry: the border stays as the mode set it.
    const int entry = video.colour_entry(p.set.MKBDR);
    if (entry >= 0) {
      p.F2 = static_cast<std::int16_t>(entry);
      video.set_border_entry(p.F2);
    }
  }
}

}  // namespace

int answer_at_once(const CommandLine& command_line, Console& console, Files& files) {
  std::string help_file = files.data_folder();
  if (!help_file.empty()) help_file.append("MERU.HLP");
  return answer_request(command_line, console, help_file);
}

std::string message_line(std::string_view text) {
  return "videziza: " + std::string(text);
}

std::string outside_text(std::string_view utf8) {
  return cp437::to_utf8(cp437::from_typed_utf8(utf8, '?'));
}

CommandLine typed_command_line(std::span<const std::string> arguments) {
  std::vector<std::string> cp437_arguments;
  cp437_arguments.reserve(arguments.size());
  std::vector<std::string> lacking;
  for (const std::string& a : arguments) {
    std::string& converted = cp437_arguments.emplace_back();
    converted.reserve(a.size());
    for (std::string_view rest = a; !rest.empty();) {
      const utf8::Step step = utf8::decode(rest);
      const std::string_view typed = rest.substr(0, step.length);
      rest.remove_prefix(step.length);
      const bool character = step.kind == utf8::Step::Kind::character;
      if (const auto byte = character ? cp437::from_unicode(step.cp) : std::nullopt) {
        converted += static_cast<char>(*byte);
        continue;
      }
      // A NUL byte, and the character as typed where it is one that can be shown.
      converted += '\0';
      lacking.push_back(character && step.cp >= 0xA0 ? std::string(typed) : std::string("?"));
    }
  }
  return read_command_line(cp437_arguments, lacking);
}

int run_program(Platform& platform, std::string_view command_line) {
  return run_program(platform, read_command_line(command_line));
}

int run_program(Platform& platform, const CommandLine& command_line) {
  Program p(platform);
  if (command_line.request != CommandLine::Request::view) return answer_at_once(command_line, p.pc.console, p.pc.files);
  p.pc.console.set_colours(7, 0);
  p.pc.console.clear();

  p.argument = command_line.argument;
  p.typed_name = command_line.typed;
  if (command_line.quick) {
    p.LOOPS = 0;
  } else {
    p.LOOPS = calibrate_delay(p.pc.stopwatch, 1000);
  }
  if (p.argument.find("/?") != std::string::npos || p.argument.find("-?") != std::string::npos) {
    INFO(p);
    return kExitNormal;
  }
  // Standard input is the document under the name "-", with no file to choose.
  const bool from_standard_input = command_line.dash || command_line.standard_input;
  if (from_standard_input) {
    p.argument.assign(1, '-');
  } else if (!select_file(p)) {
    return kExitStartupError;
  }
  capture_palette(p);
  // The lines past the 1000 shown are counted for their note once the viewer has ended.
  UncountedLines rest;
  if (!load_document(p, from_standard_input, &rest)) return kExitStartupError;
  directive_pass(p);

  if (!p.pc.console.is_screen()) {
    rest.note();
    write_plain_document(p);
    return kExitNormal;
  }
  set_text_mode(p);
  prepare_screen(p);
  prepare_first_page(p);
  main_loop(p);
  rest.note();
  return kExitNormal;
}

}  // namespace vz
