// The program on a web page: the document the page gave under its own name (the one argument),
// the help file in the data folder, the screen in the page's canvas, keys from the page. At the end
// the final text stays on the canvas and the notes go to the page.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/cp437.hpp"
#include "platform/browser/canvas_display.hpp"
#include "platform/browser/page_fonts.hpp"
#include "platform/browser/page_machine.hpp"
#include "platform/console/teletype_console.hpp"
#include "platform/display/display_life.hpp"
#include "platform/headless/memory_files.hpp"
#include "platform/posix/seeded_random.hpp"
#include "startup/command_line.hpp"
#include "startup/startup.hpp"

// clang-format off
EM_JS(void, vz_page_notes, (const char* text), {
  Module.page.notes(UTF8ToString(text));
});
// clang-format on

namespace {

// The page's files: the document and the help file, given by the page before the program starts.
vz::MemoryFiles page_files;
// The folder of the help file among them.
constexpr const char* kDataFolder = "VIDEZIZA\\";

// The page may fix the seed of the random numbers (VIDEZIZA_SEED, as on Linux), else a new one.
std::uint64_t random_seed() {
  if (const char* text = std::getenv("VIDEZIZA_SEED"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(text, &end, 10);
    if (end != nullptr && *end == '\0') return seed;
  }
  return static_cast<std::uint64_t>(emscripten_random() * 4294967296.0) << 20 ^
         static_cast<std::uint64_t>(emscripten_get_now() * 1000.0);
}

int run(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(vz::cp437::from_typed_utf8(argv[i], '\0'));
  const vz::CommandLine command_line = vz::read_command_line(arguments);

  vz::TextAdapter video{vz::FontSource(vz::browser::page_fonts)};
  vz::browser::PageFiles files(page_files, kDataFolder);
  vz::browser::CanvasDisplay canvas(video);
  vz::display::DisplayLife display(video, canvas, vz::browser::page_now_us);
  vz::browser::PageKeyboard keyboard(display);
  vz::browser::PageStopwatch stopwatch(display);
  vz::browser::PagePrinter printer;
  vz::SeededRandom random(random_seed());
  vz::TeletypeConsole console(video);
  vz::Platform pc{console, files, video, keyboard, printer, stopwatch, random};
  const int code = vz::run_program(pc, command_line);
  display.finish(console.printed());

  std::string notes;
  for (const std::string& note : files.take_notes()) notes += "videziza: " + note + "\n";
  vz_page_notes(notes.c_str());
  return code;
}

}  // namespace

// A file from the page, before the program starts: its name in UTF-8 (as the command line has it),
// the help file (help != 0) into the data folder.
extern "C" EMSCRIPTEN_KEEPALIVE void vz_add_file(const char* name, const std::uint8_t* bytes, int length, int help) {
  std::string dos_name = vz::cp437::from_typed_utf8(name, '\0');
  if (help != 0) dos_name = kDataFolder + dos_name;
  page_files.add(dos_name, std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)));
}

int main(int argc, char** argv) {
  int code = 1;
  try {
    code = run(argc, argv);
  } catch (...) {
  }
  // A main that went through Asyncify waits returns to no caller that ends the runtime: it is
  // ended here, which tells the page the exit code.
  emscripten_force_exit(code);
  return code;
}
