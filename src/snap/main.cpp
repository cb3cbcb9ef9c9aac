// videziza-snap: runs the viewer on the headless machine in quick mode, presses the keys named,
// and writes the screen as a PNG picture at the first key wait after the last key (or at the end
// of the program, should it end first).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.hpp"
#include "platform/headless/headless.hpp"
#include "platform/png/png_file.hpp"
#include "platform/posix/console_fonts.hpp"
#include "platform/render/renderer.hpp"
#include "snap/key_names.hpp"
#include "startup/startup.hpp"

namespace {

constexpr const char* kUsage =
    "usage: videziza-snap [-k KEYS] [-s SCALE] -o OUT.png [--] [ARGS...]\n"
    "  -k KEYS   keys to press, separated by commas or blanks: up down left right home end pgup\n"
    "            pgdn ins del f1..f12 esc enter space tab backspace, shift+/ctrl+/alt+ forms,\n"
    "            a single character, text:WORD (may be given more than once)\n"
    "  -s SCALE  every pixel as SCALE x SCALE pixels (1 to 16, default 1)\n"
    "  -o FILE   the picture to write (replaced if it exists)\n"
    "  ARGS      the viewer's command line (a document and switches); /Q is added\n";

// Thrown at the key wait where the picture is taken, to end the run there.
struct PictureTaken {};

// Keys for the run: a key wait takes the next key; once none is left the screen is taken. A poll
// gives a key only to a loop that keeps polling (the screensaver), never to the loops that throw
// away waiting keys before a page or panel is shown.
class SnapKeyboard final : public vz::Keyboard {
 public:
  SnapKeyboard(const vz::TextAdapter& video, std::deque<vz::Key> keys) : video_(video), keys_(std::move(keys)) {}

  std::optional<vz::Key> poll() override {
    if (keys_.empty() || ++empty_polls_ < kPollsBeforeKey) return std::nullopt;
    return take();
  }
  vz::Key wait() override {
    if (keys_.empty()) {
      taken = video_;
      throw PictureTaken{};
    }
    return take();
  }

  std::optional<vz::TextAdapter> taken;

 private:
  static constexpr int kPollsBeforeKey = 1000;
  vz::Key take() {
    empty_polls_ = 0;
    vz::Key k = std::move(keys_.front());
    keys_.pop_front();
    return k;
  }
  const vz::TextAdapter& video_;
  std::deque<vz::Key> keys_;
  int empty_polls_ = 0;
};

int usage_error(const char* message) {
  std::fprintf(stderr, "videziza-snap: %s\n%s", message, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::deque<vz::Key> keys;
  int scale = 1;
  std::string out;
  std::string command_line;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") {
      ++i;
      break;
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
  for (; i < argc; ++i) {
    if (!command_line.empty()) command_line += ' ';
    command_line += argv[i];
  }
  if (out.empty()) return usage_error("no output file (-o)");
  // The command line converted from UTF-8 as the viewer's own entry does it.
  const std::optional<std::string> dos_line = vz::cp437::from_utf8(command_line);
  command_line = (dos_line ? *dos_line : command_line) + " /Q";

  vz::HeadlessMachine machine(".", 1, vz::load_builtin_fonts());
  SnapKeyboard keyboard(machine.video, std::move(keys));
  vz::Platform pc{machine.console, machine.files, machine.video, keyboard, machine.printer, machine.stopwatch,
                  machine.random};
  int code = 0;
  try {
    code = vz::run_program(pc, command_line);
  } catch (const PictureTaken&) {
  }
  const vz::TextAdapter& screen = keyboard.taken ? *keyboard.taken : machine.video;
  const vz::render::Picture picture = vz::render::render(screen, vz::render::Phase{});
  if (!vz::png::write_file(out, picture, vz::png::Replace::allowed, scale)) {
    std::fprintf(stderr, "videziza-snap: cannot write %s\n", out.c_str());
    return 1;
  }
  return keyboard.taken ? 0 : code;
}
