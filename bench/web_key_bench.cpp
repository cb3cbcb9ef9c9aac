// The native side of bench/web_bench.py: the time from a key to its picture in the native
// program, measured as the page measures it: from the key's arrival to the changed part of the
// renderer's picture in the canvas's byte order. Runs the viewer on the headless machine in
// quick mode over DOCUMENT (in the current folder), Page Down and Page Up by turns.
//   web_key_bench DOCUMENT [ROUNDS]   prints the median and each time in microseconds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/pc_keys.hpp"
#include "platform/browser/page_screen.hpp"
#include "platform/fonts/builtin_fonts.hpp"
#include "platform/headless/headless.hpp"
#include "platform/render/renderer.hpp"
#include "startup/startup.hpp"

namespace {

using Clock = std::chrono::steady_clock;

class TimedKeyboard final : public vz::Keyboard {
 public:
  TimedKeyboard(const vz::TextAdapter& video, int rounds) : video_(video), rounds_(rounds) {}
  std::optional<vz::Key> poll() override { return std::nullopt; }
  vz::Key wait() override {
    // The picture as the canvas display makes it at a key wait.
    vz::render::Picture picture = vz::render::render(video_, vz::browser::visible_phase(video_, {}));
    const vz::render::Rect d = vz::browser::changed_part(shown_, picture);
    rgba_.clear();
    for (int y = d.top; y < d.bottom; ++y)
      for (int x = d.left; x < d.right; ++x) {
        const vz::render::Pixel p = picture.at(x, y);
        rgba_.insert(rgba_.end(), {p.r, p.g, p.b, 255});
      }
    shown_ = std::move(picture);
    if (given_ > 0) times_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start_).count());
    if (given_ == 2 * 6 * rounds_) return vz::ordinary_key(vz::pc::code::esc);
    const bool down = (given_ / 6) % 2 == 0;
    ++given_;
    start_ = Clock::now();
    return vz::extended_key(down ? vz::pc::scan::page_down : vz::pc::scan::page_up);
  }
  std::vector<double> times_us;

 private:
  const vz::TextAdapter& video_;
  int rounds_;
  int given_ = 0;
  Clock::time_point start_;
  vz::render::Picture shown_;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: web_key_bench DOCUMENT [ROUNDS]\n", stderr);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  vz::HeadlessMachine machine(".", 1, vz::load_builtin_fonts(""));
  TimedKeyboard keyboard(machine.video, rounds < 1 ? 1 : rounds);
  vz::Platform pc{machine.console, machine.files,     machine.video, keyboard,
                  machine.printer, machine.stopwatch, machine.random};
  vz::run_program(pc, std::string(argv[1]) + " /Q");
  std::vector<double> sorted = keyboard.times_us;
  if (sorted.empty()) return 1;
  std::sort(sorted.begin(), sorted.end());
  std::printf("median_us %.1f\n", sorted[sorted.size() / 2]);
  return 0;
}
