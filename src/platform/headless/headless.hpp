#pragma once
// The headless machine for tests: scripted keys with a hook at every key wait, a stopwatch the
// test controls, the headless display on the display life, seeded random numbers, a printer that captures bytes, real
// files in a folder of the test's choosing, and the console as a teletype into the text adapter.
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/teletype_console.hpp"
#include "platform/display/display_life.hpp"
#include "platform/headless/headless_display.hpp"
#include "platform/platform.hpp"
#include "platform/posix/posix_files.hpp"
#include "platform/posix/seeded_random.hpp"

namespace vz {

// Thrown when the program asks for a key that the script does not have.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

struct ScriptedKey {
  Key key;
  // Empty polls before the key can be polled; 0 means it is already waiting. A key wait always
  // takes the next key at once.
  int polls_before = 1;
};

class ScriptedKeyboard final : public Keyboard {
 public:
  explicit ScriptedKeyboard(const TextAdapter& video) : video_(video) {}
  // Keys are waited for and polled on the display, at the time *now.
  void show_on(KeyWaitDisplay& display, const std::uint64_t& now) {
    display_ = &display;
    now_ = &now;
  }
  std::optional<Key> poll() override;
  Key wait() override;

  void push(Key key, int polls_before = 1) { script_.push_back({std::move(key), polls_before}); }
  std::size_t remaining() const { return script_.size(); }
  int waits() const { return waits_; }
  int polls() const { return polls_; }
  // Called at every key wait, before the key is taken, with the screen as it is then.
  std::function<void(const TextAdapter&)> on_wait;

 private:
  const TextAdapter& video_;
  KeyWaitDisplay* display_ = nullptr;
  const std::uint64_t* now_ = nullptr;
  std::deque<ScriptedKey> script_;
  int waits_ = 0;
  int polls_ = 0;
};

// A clock that moves only when the program sleeps or when the test says so.
class ManualStopwatch final : public Stopwatch {
 public:
  std::uint64_t now_us() override;
  void sleep_until_us(std::uint64_t deadline_us) override;

  // Each later now_us() call first advances the clock by the next of these amounts, and once they
  // are used up by advance_per_read.
  std::deque<std::uint64_t> advance_on_read;
  std::uint64_t advance_per_read = 0;
  // Called at every sleep, before the clock moves.
  std::function<void()> on_sleep;
  // Presented at every sleep, before the clock moves.
  Presenter* presenter = nullptr;
  std::uint64_t now = 0;
  std::uint64_t slept_us = 0;
  int sleeps = 0;
};

class CapturingPrinter final : public Printer {
 public:
  std::uint8_t status() override { return fault_after_bytes == 0 ? fault_status : ready_status; }
  std::uint8_t send(std::uint8_t byte) override;
  bool end_job() override {
    ++jobs_ended;
    return delivers;
  }
  void cancel_job() override { ++jobs_cancelled; }

  std::vector<std::uint8_t> bytes;
  std::uint8_t ready_status = printer_status::ready;
  std::uint8_t fault_status = printer_status::time_out;
  // Bytes accepted before the printer reports fault_status; negative means never.
  long fault_after_bytes = -1;
  // Once in fault: the sends refused (not captured) before the printer is ready again; negative
  // means the fault lasts.
  long fault_sends = -1;
  // Bytes accepted before the printer stops taking them: the next send waits, asking the cancel
  // check, for stall_checks checks, then times out (and the printer takes bytes again); negative
  // means never.
  long stall_after_bytes = -1;
  int stall_checks = 1000;
  // Whether end_job reports the job as delivered.
  bool delivers = true;
  int jobs_ended = 0;
  int jobs_cancelled = 0;
  // The cancel checks made while stalled.
  int checks = 0;
};

// The console of the headless machine: the teletype writer, with a log of every line printed.
class RecordingConsole final : public Console {
 public:
  explicit RecordingConsole(TextAdapter& video) : tty_(video) {}
  void clear() override { tty_.clear(); }
  void set_colours(int foreground, int background) override { tty_.set_colours(foreground, background); }
  void print_line(std::string_view text, ConsoleStream stream) override {
    if (on_print) on_print(text);
    log.emplace_back(stream, std::string(text));
    tty_.print_line(text, stream);
  }
  bool is_screen() const override { return true; }

  std::vector<std::pair<ConsoleStream, std::string>> log;
  // Called with each line before it is printed.
  std::function<void(std::string_view)> on_print;

 private:
  TeletypeConsole tty_;
};

// The machine, its display on the one display life: the key waits, key polls and sleeps present it
// as a terminal or a window is presented, on the machine's own clock.
struct HeadlessMachine {
  explicit HeadlessMachine(std::string folder, std::uint64_t seed = 1, BuiltinFonts fonts = synthetic_fonts())
      : video(std::move(fonts)),
        screen(video),
        life(video, screen, [this] { return stopwatch.now; }),
        console(video),
        files(std::move(folder)),
        keyboard(video),
        random(seed) {
    keyboard.show_on(life, stopwatch.now);
    stopwatch.presenter = &life;
  }
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  Platform platform() { return Platform{console, files, video, keyboard, printer, stopwatch, random}; }

  TextAdapter video;
  ManualStopwatch stopwatch;
  HeadlessScreen screen;
  display::DisplayLife life;
  RecordingConsole console;
  PosixFiles files;
  ScriptedKeyboard keyboard;
  CapturingPrinter printer;
  SeededRandom random;
};

}  // namespace vz
