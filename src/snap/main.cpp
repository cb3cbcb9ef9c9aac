// videziza-snap: runs the viewer on the headless machine in quick mode, presses the keys named,
// and writes the screen as a PNG picture at the first key wait after the last key (or at the end
// of the program, should it end first).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/cp437.hpp"
#include "platform/environment.hpp"
#include "platform/fonts/builtin_fonts.hpp"
#include "platform/png/png_file.hpp"
#include "platform/posix/exit_guard.hpp"
#include "platform/render/renderer.hpp"
#include "snap/key_names.hpp"
#include "snap/snapshot.hpp"
#include "startup/startup.hpp"

namespace {

constexpr const char* kUsage =
    "usage: videziza-snap [-k KEYS] [-s SCALE] [--blink-off] [--smallest] -o OUT.png [--] [ARGS...]\n"
    "  -k KEYS   keys to press, separated by commas or blanks: up down left right home end pgup\n"
    "            pgdn ins del f1..f12 esc enter space tab backspace, shift+/ctrl+/alt+ forms,\n"
    "            a single character, text:WORD (may be given more than once)\n"
    "  -s SCALE  every pixel as SCALE x SCALE pixels (1 to 16, default 1)\n"
    "  --blink-off  the screen in the off phase of blinking: blinking text and the cursor\n"
    "            hidden (default: the on phase)\n"
    "  --smallest  the smallest picture file, compressed with Zopfli (about a second;\n"
    "            default: a fast picture, a little larger)\n"
    "  -o FILE   the picture to write (replaced if it exists)\n"
    "  ARGS      the viewer's arguments (a document and switches), in quick mode\n";

int usage_error(const char* message) {
  std::fprintf(stderr, "videziza-snap: %s\n%s", message, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  // A signal or the file-size limit that ends the snapshot leaves no part of the picture behind.
  vz::ExitGuard guard;
  const vz::Environment env = vz::Environment::of(envp);
  std::vector<vz::Key> keys;
  int scale = 1;
  vz::render::Phase phase{};
  vz::png::Packing packing = vz::png::Packing::fast;
  std::string out;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--blink-off") {
      phase = vz::render::Phase{false, false};
      continue;
    }
    if (a == "--smallest") {
      packing = vz::png::Packing::smallest;
      continue;
    }
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if ((a == "-k" || a == "-s" || a == "-o") && i + 1 >= argc) return usage_error("an option needs a value");
    if (a == "-k") {
      const auto parsed = vz::snap::parse_keys(argv[++i]);
      if (!parsed) return usage_error("unknown key name");
      keys.insert(keys.end(), parsed->begin(), parsed->end());
    } else if (a == "-s") {
      char* end = nullptr;
      const long s = std::strtol(argv[++i], &end, 10);
      if (end == nullptr || *end != '\0' || s < 1 || s > 16) return usage_error("the scale is 1 to 16");
      scale = static_cast<int>(s);
    } else if (a == "-o") {
      out = argv[++i];
    } else {
      break;
    }
  }
  // The viewer's arguments as its own entry takes them, one by one.
  const std::vector<std::string> arguments(argv + i, argv + argc);
  if (out.empty()) return usage_error("no output file (-o)");
  const vz::snap::Snapshot shot = vz::snap::take(".", vz::typed_command_line(arguments), std::move(keys),
                                                 vz::load_builtin_fonts(env("VIDEZIZA_FONTDIR")));
  const vz::render::Picture picture = vz::render::render(shot.screen, phase);
  if (!vz::png::write_file(out, picture, vz::png::Replace::allowed, scale, packing)) {
    // The name as the messages show names: its control bytes as the PC's glyphs for them.
    std::fprintf(stderr, "videziza-snap: cannot write %s\n", vz::outside_text(out).c_str());
    return 1;
  }
  return shot.at_key_wait ? 0 : shot.exit_code;
}
