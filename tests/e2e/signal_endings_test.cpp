// Ending signals at awkward moments: two in quick succession, and one in the middle of a sequence
// the display writes. However they land, the program ends by the signal with the terminal given
// back.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pty_program.hpp"

namespace vz::testing {
namespace {

// VIDEZIZA_SIGNAL_PAIRS sets the number of pairs per stage (a long run by hand); by default the
// stages at the start, which are quick and where the faults showed, get 60 and the one while
// viewing 20, some seconds in all.
int pairs_per_stage(bool viewing) {
  const char* text = std::getenv("VIDEZIZA_SIGNAL_PAIRS");
  const int n = text != nullptr ? std::atoi(text) : 0;
  if (n > 0) return n;
  return viewing ? 20 : 60;
}

enum class Pair { interrupt, terminate, typed_interrupt };

struct Stage {
  const char* name;
  Pair pair;
  bool viewing;  // sent once the document is on the screen, else at a moment during the start
};

TEST(SignalPairs, LeaveTheTerminalAsTheProgramFoundIt) {
  TempFolder folder;
  folder.write("DOC.TXT", "TITEL=Two signals\r\n\r\nsome text\r\n");
  for (const Stage stage : {Stage{"SIGINT twice at the start", Pair::interrupt, false},
                            Stage{"SIGTERM twice at the start", Pair::terminate, false},
                            Stage{"Ctrl+C Ctrl+C at the start", Pair::typed_interrupt, false},
                            Stage{"SIGTERM twice while viewing", Pair::terminate, true}}) {
    const int runs = pairs_per_stage(stage.viewing);
    int raw = 0;
    int alternate = 0;
    int wrong_end = 0;
    for (int run = 0; run < runs; ++run) {
      PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
      if (stage.viewing) {
        ASSERT_TRUE(
            p.wait_for([](const VtScreen& s) { return s.row_text(0).find("Two signals") != std::string::npos; }));
      } else {
        // The program has its terminal (Ctrl+C before that would reach no one) and is taking it:
        // from the first byte it writes to well into the start, a little later each run.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (p.output().empty() && std::chrono::steady_clock::now() < limit) p.settle(1);
        std::this_thread::sleep_for(std::chrono::microseconds(run * 30000 / runs));
      }
      const int sig = stage.pair == Pair::terminate ? SIGTERM : SIGINT;
      // The second comes while the first is being delivered: a few to a few hundred microseconds
      // later (sent at once, the two would be one pending signal).
      const auto gap = std::chrono::microseconds(20 + (run * 97) % 400);
      if (stage.pair == Pair::typed_interrupt) {
        p.send("\x03");
        std::this_thread::sleep_for(gap);
        p.send("\x03");
      } else {
        p.signal(sig);
        std::this_thread::sleep_for(gap);
        p.signal(sig);
      }
      const int code = p.wait_exit();
      if (code != 128 + sig) ++wrong_end;
      if (!same_settings(p.initial_termios(), p.current_termios())) ++raw;
      if (p.screen().alternate_screen()) ++alternate;
    }
    EXPECT_EQ(raw, 0) << stage.name << ": left raw in " << raw << " of " << runs << " runs";
    EXPECT_EQ(alternate, 0) << stage.name << ": left on the alternate screen in " << alternate << " of " << runs
                            << " runs";
    EXPECT_EQ(wrong_end, 0) << stage.name << ": not ended by the signal in " << wrong_end << " of " << runs << " runs";
    std::printf("%s: %d runs, %d raw, %d on the alternate screen, %d other ends\n", stage.name, runs, raw, alternate,
                wrong_end);
  }
}

// The control sequences (CSI) a terminal carries out, read by the rules of ECMA-48's control
// strings: a string (DCS, APC, OSC, PM, SOS) lasts until its ST, whatever else comes inside it, as
// a terminal that collects a sixel or kitty image does; CAN or SUB abandon a sequence or string
// (DEC's rule); ESC starts a new sequence in the middle of a CSI. libvterm ends a string at any
// ESC, so it cannot tell whether the restore text is read as commands or as image data.
std::vector<std::string> sequences_carried_out(std::string_view bytes) {
  enum class State { ground, escape, csi, string, string_escape } state = State::ground;
  std::vector<std::string> done;
  std::string csi;
  for (const char c : bytes) {
    if (c == '\x18' || c == '\x1a') {
      state = State::ground;
      continue;
    }
    switch (state) {
      case State::ground:
        if (c == '\x1b') state = State::escape;
        break;
      case State::escape:
        if (c == '[') {
          csi.clear();
          state = State::csi;
        } else if (c == 'P' || c == '_' || c == ']' || c == '^' || c == 'X') {
          state = State::string;
        } else {
          state = c == '\x1b' ? State::escape : State::ground;
        }
        break;
      case State::csi:
        if (c == '\x1b') {
          state = State::escape;
        } else if (c >= 0x40 && c <= 0x7e) {
          done.push_back(csi + c);
          state = State::ground;
        } else {
          csi += c;
        }
        break;
      case State::string:
        if (c == '\x1b') state = State::string_escape;
        break;
      case State::string_escape:
        state = c == '\\' ? State::ground : c == '\x1b' ? State::string_escape : State::string;
        break;
    }
  }
  return done;
}

// A signal that comes while the terminal is inside a sixel image (a DCS string) the display was
// writing: the restore text ends the string first, so the terminal reads it as commands.
TEST(SignalInsideASequence, EndsItBeforeTheRestoreText) {
  TempFolder folder;
  folder.write("DOC.TXT", "TITEL=Pictures wanted\r\nHILFE=Esc Exit\r\n\r\nsome text\r\n");
  const std::string sixel_start = "\x1bP0;1;0q";
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options = (asan != nullptr ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
  PtyProgram p({"DOC.TXT", "/q"}, folder.path(), 30, 100,
               {{"VIDEZIZA_DISPLAY", "pixels"},
                {"LD_PRELOAD", VIDEZIZA_STOP_INSIDE_STRING},
                {"VIDEZIZA_STOP_INSIDE", sixel_start},
                {"ASAN_OPTIONS", asan_options}});
  p.set_answering(false);
  // The answers of a terminal that draws sixel, once the questions have come (DA1 is the last).
  for (int i = 0; i < 100 && p.output().find("\x1b[c") == std::string::npos; ++i) p.settle(20);
  p.send("\x1b[4;510;800t\x1b[6;17;8t\x1b[?63;1;2;4;22c");
  for (int i = 0; i < 250 && p.output().find(sixel_start) == std::string::npos; ++i) p.settle(20);
  ASSERT_NE(p.output().find(sixel_start), std::string::npos) << "no image was drawn";
  p.signal(SIGTERM);
  p.signal(SIGCONT);
  EXPECT_EQ(p.wait_exit(), 128 + SIGTERM);
  EXPECT_TRUE(same_settings(p.initial_termios(), p.current_termios()));
  EXPECT_FALSE(p.screen().alternate_screen());
  EXPECT_TRUE(p.screen().cursor_visible());
  const std::string& out = p.output();
  const std::vector<std::string> after_the_cut = sequences_carried_out(out.substr(out.find(sixel_start)));
  for (const char* undo : {"?1049l", "?25h", "0m"})
    EXPECT_TRUE(std::find(after_the_cut.begin(), after_the_cut.end(), undo) != after_the_cut.end())
        << undo << " was read as part of the image";
}

}  // namespace
}  // namespace vz::testing
