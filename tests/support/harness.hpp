#pragma once
// Whole-program runs on the headless machine, in a temporary folder of their own.
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless.hpp"
#include "startup/command_line.hpp"
#include "support/temp_folder.hpp"

namespace vz::testing {

// Lines joined with CR LF, each line ended, as a DOS text file.
std::string dos_text(const std::vector<std::string>& lines);

struct ProgramRun {
  explicit ProgramRun(std::uint64_t seed = 1) : machine(folder.path(), seed) {
    machine.keyboard.on_wait = [this](const TextAdapter& screen) { screens.push_back(screen_at_wait(screen)); };
  }

  // Runs the program with the command line; a key script that runs out fails the test and gives
  // -1.
  int run(std::string_view command_line);
  int run(const CommandLine& command_line);
  void key(const Key& k, int polls_before = 1) { machine.keyboard.push(k, polls_before); }
  void keys(std::string_view ordinary) {
    for (char c : ordinary) key(ordinary_key(static_cast<std::uint8_t>(c)));
  }

  struct Snapshot {
    TextAdapter screen;
  };
  static Snapshot screen_at_wait(const TextAdapter& s) { return Snapshot{s}; }

  TempFolder folder;
  HeadlessMachine machine;
  std::vector<Snapshot> screens;  // the adapter as it was at each key wait
};

}  // namespace vz::testing
