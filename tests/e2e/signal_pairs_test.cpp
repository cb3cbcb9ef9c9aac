// Two ending signals in quick succession, at moments spread over the start (while the terminal is
// taken and its modes set) and while viewing: however they land, the program ends by the signal
// with the terminal given back. VIDEZIZA_SIGNAL_PAIRS sets the number of pairs per stage (a long
// run by hand); the default keeps the test to a few seconds.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "pty_program.hpp"

namespace vz::testing {
namespace {

int pairs_per_stage() {
  const char* text = std::getenv("VIDEZIZA_SIGNAL_PAIRS");
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : 40;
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
  const int runs = pairs_per_stage();
  for (const Stage stage : {Stage{"SIGINT twice at the start", Pair::interrupt, false},
                            Stage{"SIGTERM twice at the start", Pair::terminate, false},
                            Stage{"Ctrl+C Ctrl+C at the start", Pair::typed_interrupt, false},
                            Stage{"SIGTERM twice while viewing", Pair::terminate, true}}) {
    int raw = 0;
    int alternate = 0;
    int wrong_end = 0;
    for (int run = 0; run < runs; ++run) {
      PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
      if (stage.viewing) {
        ASSERT_TRUE(p.wait_for([](const VtScreen& s) { return s.row_text(0).find("Two signals") != std::string::npos; }));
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
    EXPECT_EQ(wrong_end, 0) << stage.name << ": not ended by the signal in " << wrong_end << " of " << runs
                            << " runs";
    std::printf("%s: %d runs, %d raw, %d on the alternate screen, %d other ends\n", stage.name, runs, raw,
                alternate, wrong_end);
  }
}

}  // namespace
}  // namespace vz::testing
