#include "snap/snapshot.hpp"

#include <deque>
#include <optional>
#include <utility>

#include "platform/headless/headless.hpp"
#include "startup/startup.hpp"

namespace vz::snap {

namespace {

// Thrown at the key wait where the screen is taken, to end the run there.
struct ScreenTaken {};

// Keys for the run: a key wait takes the next key; once none is left the screen is taken. A poll
// gives a key only to a loop that keeps polling (the screensaver), never to the loops that throw
// away waiting keys before a page or panel is shown; such a loop with no key left to give is
// taken as it shows then.
class SnapKeyboard final : public Keyboard {
 public:
  SnapKeyboard(const TextAdapter& video, std::vector<Key> keys) : video_(video), keys_(keys.begin(), keys.end()) {}

  std::optional<Key> poll() override {
    if (++empty_polls_ < kPollsBeforeKey) return std::nullopt;
    if (keys_.empty()) {
      taken = video_;
      throw ScreenTaken{};
    }
    return take();
  }
  Key wait() override {
    empty_polls_ = 0;
    if (keys_.empty()) {
      taken = video_;
      throw ScreenTaken{};
    }
    return take();
  }

  std::optional<TextAdapter> taken;

 private:
  static constexpr int kPollsBeforeKey = 1000;
  Key take() {
    empty_polls_ = 0;
    Key k = std::move(keys_.front());
    keys_.pop_front();
    return k;
  }
  const TextAdapter& video_;
  std::deque<Key> keys_;
  int empty_polls_ = 0;
};

}  // namespace

Snapshot take(const std::string& folder, CommandLine command_line, std::vector<Key> keys, BuiltinFonts fonts) {
  command_line.quick = true;
  HeadlessMachine machine(folder, 1, std::move(fonts));
  SnapKeyboard keyboard(machine.video, std::move(keys));
  Platform pc{machine.console, machine.files,     machine.video, keyboard,
              machine.printer, machine.stopwatch, machine.random};
  int code = 0;
  try {
    code = run_program(pc, command_line);
  } catch (const ScreenTaken&) {
  }
  if (keyboard.taken) return Snapshot{std::move(*keyboard.taken), true, 0};
  return Snapshot{machine.video, false, code};
}

}  // namespace vz::snap
