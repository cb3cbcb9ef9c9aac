// The program on a real machine: the text adapter shown on the terminal when standard output is
// one (as the PC's pixels where VIDEZIZA_DISPLAY=pixels and the terminal shows images), plain text
// lines otherwise, or in a window when VIDEZIZA_DISPLAY=window. The window needs
// the display libraries, which a terminal user should not pay for at every start: it is built
// into its own executable beside this one (VIDEZIZA_WINDOW), which this one hands over to.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc_keys.hpp"
#include "platform/console/plain_console.hpp"
#include "platform/console/teletype_console.hpp"
#include "platform/display/display_life.hpp"
#include "platform/environment.hpp"
#include "platform/fonts/builtin_fonts.hpp"
#include "platform/pixels/pixels_display.hpp"
#include "platform/pixels/protocol.hpp"
#include "platform/posix/data_folder.hpp"
#include "platform/posix/exit_guard.hpp"
#include "platform/posix/posix_files.hpp"
#include "platform/posix/seeded_random.hpp"
#include "platform/posix/shared_library.hpp"
#include "platform/posix/steady_stopwatch.hpp"
#include "platform/printing/printers.hpp"
#include "platform/terminal/terminal_display.hpp"
#include "platform/terminal/terminal_facts.hpp"
#include "platform/terminal/terminal_keyboard.hpp"
#include "platform/terminal/terminal_session.hpp"
#include "startup/startup.hpp"
#ifdef VIDEZIZA_WINDOW
#include "platform/window/window_display.hpp"
#include "platform/window/window_geometry.hpp"
#include "platform/window/window_keyboard.hpp"
#endif

namespace {

// Without a terminal the program never asks for a key; should it, Esc lets it end.
class NoKeyboard final : public vz::Keyboard {
 public:
  std::optional<vz::Key> poll() override { return std::nullopt; }
  vz::Key wait() override { return vz::ordinary_key(vz::pc::code::esc); }
};

std::uint64_t random_seed(const vz::Environment& env) {
  if (const std::string text(env("VIDEZIZA_SEED")); !text.empty()) {
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(text.c_str(), &end, 10);
    if (end != nullptr && *end == '\0') return seed;
  }
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) | device();
}

// The command line at the program's entry; with no name, a document on standard input is read.
vz::CommandLine read_arguments(int argc, char** argv, vz::StandardInput input) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  vz::CommandLine line = vz::typed_command_line(arguments);
  line.standard_input = !line.dash && line.argument.empty() && input == vz::StandardInput::document;
  return line;
}

// Tells a message (UTF-8) on standard error, where every note and message goes.
void tell(std::string_view text) {
  vz::PlainConsole console(vz::ExitGuard::end_by_signal);
  console.print_text_line(vz::message_line(text), vz::ConsoleStream::error);
}

// What the program answers before it opens anything: its help, its version, an unknown option,
// and "-" while standard input is the terminal that the keys come from. -1 for none of these.
int answer_at_once(const vz::CommandLine& line, vz::StandardInput input, vz::Files& files) {
  if (line.request != vz::CommandLine::Request::view) {
    vz::PlainConsole console(vz::ExitGuard::end_by_signal);
    return console.finish(vz::answer_at_once(line, console, files));
  }
  if (line.dash && input == vz::StandardInput::terminal) {
    tell("standard input is the terminal; name a file or send the document through a pipe");
    return 2;
  }
  return -1;
}

// The notes on what was shown in place of what was asked, once the screen is given back.
int tell_notes(vz::Files& files, int exit_code) {
  for (const std::string& note : files.take_notes()) tell(note);
  for (const std::string& note : vz::take_library_notes()) tell(vz::outside_text(note));
  return exit_code;
}

enum class Chosen { terminal, pixels, window };

// The display VIDEZIZA_DISPLAY names (videziza-window, started by itself, opens a window unless it
// names another); one it does not know is noted, and the default is taken.
Chosen chosen_display(const vz::Environment& env, vz::Files& files) {
#ifdef VIDEZIZA_WINDOW
  constexpr Chosen kDefault = Chosen::window;
#else
  constexpr Chosen kDefault = Chosen::terminal;
#endif
  constexpr const char* kVariable = "VIDEZIZA_DISPLAY";
  const std::string_view name = env(kVariable);
  if (name == "terminal") return Chosen::terminal;
  if (name == "pixels") return Chosen::pixels;
  if (name == "window") return Chosen::window;
  if (!name.empty())
    files.note(std::string(kVariable) + "=" + vz::outside_text(name) +
               " names no display; it is terminal, pixels or window (the default was taken)");
  return kDefault;
}

// What every display shares: the adapter, the files, the printer, the random numbers and the
// command line.
struct Machine {
  vz::TextAdapter& video;
  vz::Files& files;
  vz::Printer& lpt;
  vz::Random& random;
  const vz::CommandLine& command_line;
};

vz::term::TerminalTraits traits_of(const vz::term::TerminalFacts& terminal) {
  return {terminal.depth, terminal.cursor_shapes, terminal.double_width_lines, terminal.one_colour,
          terminal.background_erase};
}

// A display as the program runs on it: its life, the keyboard that waits on it, and what is done
// once the program has ended, before the final text.
struct Display {
  vz::display::DisplayLife& life;
  vz::Keyboard& keyboard;
  std::function<void()> before_end;
};

// The program on a display. A person who asks for the end (the window's close button) ends it at
// once with status 0, what was under way undone as at a signal (a save's unfinished file
// removed, a spooler command stopped); it returns as at every end, so the notes are told.
int run_on(const Display& display, const Machine& m) {
  vz::TeletypeConsole console(m.video);
  vz::SteadyStopwatch stopwatch(&display.life);
  vz::Platform pc{console, m.files, m.video, display.keyboard, m.lpt, stopwatch, m.random};
  int code = 0;
  try {
    code = vz::run_program(pc, m.command_line);
  } catch (const vz::display::EndRequested&) {
    vz::run_ending_hooks();
  }
  if (display.before_end) display.before_end();
  display.life.finish(console.printed());
  return code;
}

// A display inside the terminal: keys from the terminal, whose last answers are taken before the
// final text is written on its normal screen.
int run_in_terminal(vz::display::Screen& screen, vz::term::TerminalSession& session, const Machine& m) {
  vz::display::DisplayLife life(m.video, screen, vz::steady_now_us);
  vz::term::TerminalKeyboard keyboard(life, session);
  return run_on({life, keyboard, [&keyboard] { keyboard.take_last_answers(); }}, m);
}

// The widest PC screen, in terminal columns.
constexpr int kPcColumns = 80;

// What the text display asks the terminal: its cursor style and Meta mode where it has them, and,
// where the cursor style may be asked (DECRQM is known there) and the terminal is wider than the PC
// screen, whether it has left and right margins.
void ask_about_text(vz::term::Questions& questions, const vz::term::TerminalFacts& terminal,
                    vz::term::TerminalSession& session) {
  questions.cursor_style = terminal.cursor_shapes;
  questions.meta_mode = terminal.meta_sends_escape;
  questions.left_right_margins = terminal.cursor_shapes && session.size().columns > kPcColumns;
}

// The PC's screen as text in the terminal.
int run_as_text(vz::term::TerminalSession& session, const vz::term::TerminalFacts& terminal, const Machine& m) {
  vz::term::TerminalDisplay screen(m.video, session, traits_of(terminal), terminal.alternate_screen);
  return run_in_terminal(screen, session, m);
}

// The PC's picture in a terminal that shows images; the text display where it shows none, with a
// note after the end.
int run_in_pixels(vz::term::TerminalSession& session, const vz::term::TerminalFacts& terminal, const Machine& m) {
  vz::term::Questions questions = vz::pixels::pixel_questions(STDOUT_FILENO);
  ask_about_text(questions, terminal, session);
  session.ask_terminal(questions);
  session.await_answers();
  const vz::term::TerminalAnswers& answers = session.answers();
  const vz::pixels::Protocol protocol = vz::pixels::protocol_of(answers);
  if (protocol == vz::pixels::Protocol::none) {
    const int code = run_as_text(session, terminal, m);
    m.files.note("this terminal shows no images (no kitty graphics, no sixel): shown as text");
    return code;
  }
  vz::pixels::PixelsDisplay screen(m.video, session, traits_of(terminal), protocol, STDOUT_FILENO, answers,
                                   terminal.alternate_screen);
  const int code = run_in_terminal(screen, session, m);
  if (screen.too_small_at_end()) {
    const std::string had = screen.small_width() > 0 ? std::to_string(screen.small_width()) + " x " +
                                                           std::to_string(screen.small_height()) + " there"
                                                     : std::string("the terminal did not say its size");
    m.files.note("the terminal was too small for the PC's picture (" + std::to_string(vz::render::kWidth) + " x " +
                 std::to_string(vz::render::kHeight) + " pixels needed, " + had + "): shown as text");
  }
  return code;
}

#ifdef VIDEZIZA_WINDOW
// The program in a window, its final text then written to standard output as the terminal display
// writes it; nothing when no window can be opened, which is said in one line.
// What follows is said as it is: the terminal, or the plain output.
std::optional<int> run_in_window(const Machine& m, const vz::Environment& env, bool terminal_follows) {
  std::string reason;
  const auto window = vz::window::WindowDisplay::open(m.video, vz::window::scale_from_environment(env), env, reason);
  if (!window) {
    tell("no window could be opened (" + vz::outside_text(reason) + "); showing the document " +
         (terminal_follows ? "in the terminal" : "as plain output"));
    return std::nullopt;
  }
  vz::display::DisplayLife life(m.video, *window, vz::steady_now_us);
  vz::window::WindowKeyboard keyboard(life, *window);
  const int code = run_on({life, keyboard, {}}, m);
  for (const std::string& name : window->pictures_written()) m.files.note("the screen was written to " + name);
  return code;
}
#endif

#ifndef VIDEZIZA_WINDOW
// Runs the window's executable, which lies beside this one, in place of this process; returns,
// with a note of why, when it cannot, and the terminal shows the document instead.
void hand_over_to_window(char** argv, vz::Files& files) {
  std::string path = vz::own_executable_path();
  if (path.empty()) path = argv[0];
  path = path.substr(0, path.rfind('/') + 1) + "videziza-window";
  ::execv(path.c_str(), argv);
  files.note(errno == ENOENT
                 ? std::string("the window display is not installed: install the videziza-window package")
                 : "cannot start the window display videziza-window: " + vz::outside_text(std::strerror(errno)));
}
#endif

}  // namespace

int main(int argc, char** argv, char** envp) {
  // Asked before anything is opened that could take descriptor 0's place.
  const vz::StandardInput input = vz::standard_input_at_start();
  // Every output goes through the one exit guard: a signal that ends the program removes a save's
  // unfinished file and gives back what the display set before it takes its course.
  vz::ExitGuard guard;
  // Read once, here; what depends on it is handed what it needs.
  const vz::Environment env = vz::Environment::of(envp);
  const vz::CommandLine command_line = read_arguments(argc, argv, input);
  vz::PosixFiles files(".", vz::installed_data_folder(), input);
  if (const int code = answer_at_once(command_line, input, files); code >= 0) return code;
  vz::TextAdapter video{vz::FontSource([&env] { return vz::load_builtin_fonts(env("VIDEZIZA_FONTDIR")); })};
  const std::unique_ptr<vz::Printer> printer =
      vz::printer_from_environment(env, [&files](std::string text) { files.note(std::move(text)); });
  vz::Printer& lpt = *printer;
  vz::SeededRandom random(random_seed(env));
  const Machine machine{video, files, lpt, random, command_line};
  const Chosen chosen = chosen_display(env, files);
  // A terminal that cannot place the cursor (TERM=dumb) gets the plain output.
  const vz::term::TerminalFacts terminal = vz::term::terminal_facts_from_environment(env);
  const bool on_terminal = ::isatty(STDOUT_FILENO) == 1 && terminal.cursor_addressing;

  if (chosen == Chosen::window) {
#ifdef VIDEZIZA_WINDOW
    if (const auto code = run_in_window(machine, env, on_terminal)) return tell_notes(files, *code);
#else
    hand_over_to_window(argv, files);
#endif
  }
  if (on_terminal) {
    if (auto session = vz::term::TerminalSession::open(STDOUT_FILENO, guard)) {
      if (chosen == Chosen::pixels) return tell_notes(files, run_in_pixels(*session, terminal, machine));
      vz::term::Questions questions;
      ask_about_text(questions, terminal, *session);
      session->ask_terminal(questions);
      return tell_notes(files, run_as_text(*session, terminal, machine));
    }
  }
  // A reader that has gone (a closed pipe) fails the write instead of ending the program: the
  // guard ignores SIGPIPE.
  vz::PlainConsole console(vz::ExitGuard::end_by_signal);
  NoKeyboard keyboard;
  vz::SteadyStopwatch stopwatch;
  vz::Platform pc{console, files, video, keyboard, lpt, stopwatch, random};
  return tell_notes(files, console.finish(vz::run_program(pc, command_line)));
}
