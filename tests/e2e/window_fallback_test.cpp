// The window asked for where none can be opened (no DISPLAY, or one that names no X server): one
// line says so, and the viewer goes on in the terminal, or as plain output without one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pty_program.hpp"
#include "run_without_terminal.hpp"

namespace vz::testing {
namespace {

const std::string kMessageStart = "videziza: no window could be opened (";
const std::string kMessageEnd = "); showing the document in the terminal";
const std::string kPlainEnd = "); showing the document as plain output";

// A display number that no X server on this machine holds.
std::string free_display() {
  for (int n = 90; n < 200; ++n)
    if (::access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) != 0 &&
        ::access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) != 0)
      return ":" + std::to_string(n);
  return ":199";
}

std::vector<std::string> displays_without_server() {
  return {"", free_display()};
}

TEST(WindowWithoutDisplay, OneLineThenTheDocumentInTheTerminal) {
  for (const std::string& display : displays_without_server()) {
    TempFolder folder;
    folder.write("DOC.TXT", "TITEL=Handbuch\r\nErste Zeile\r\nZweite Zeile\r\n");
    PtyProgram p(
        {"DOC.TXT", "/Q"}, folder.path(), 25, 80,
        {{"VIDEZIZA_DISPLAY", "window"}, {"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    ASSERT_TRUE(p.wait_for([](const VtScreen& s) { return s.row_text(2) == "Zweite Zeile"; }))
        << "DISPLAY=" << display << ": " << p.output();
    const std::string& out = p.output();
    const std::size_t at = out.find(kMessageStart);
    ASSERT_NE(at, std::string::npos) << out;
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    EXPECT_NE(line.find(kMessageEnd), std::string::npos) << line;
    // Nothing else before the viewing starts: no message of a library.
    EXPECT_EQ(out.substr(0, at).find_first_not_of("\r\n"), std::string::npos) << out.substr(0, at);
    EXPECT_EQ(out.find("XDG_RUNTIME_DIR"), std::string::npos);
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0) << "DISPLAY=" << display;
  }
}

// The environment of this process for one test, given back afterwards.
class Environment {
 public:
  void set(const char* name, const std::string& value) {
    const char* old = ::getenv(name);
    saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    ::setenv(name, value.c_str(), 1);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      if (it->had)
        ::setenv(it->name, it->value.c_str(), 1);
      else
        ::unsetenv(it->name);
  }

 private:
  struct Saved {
    const char* name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST(WindowWithoutDisplay, OneLineThenThePlainOutputWithoutATerminal) {
  for (const std::string& display : displays_without_server()) {
    TempFolder folder;
    folder.write("DOC.TXT", "TITEL=Handbuch\r\nErste Zeile\r\n");
    Environment env;
    env.set("VIDEZIZA_DISPLAY", "window");
    env.set("DISPLAY", display);
    env.set("WAYLAND_DISPLAY", "");
    env.set("SDL_VIDEODRIVER", "");
    const Outcome r = run_without_terminal({"DOC.TXT"}, folder.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Erste Zeile\n");
    ASSERT_EQ(r.err.rfind(kMessageStart, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_NE(r.err.find(kPlainEnd), std::string::npos) << r.err;
  }
}

// Text from outside in a message cannot act on the terminal it is read on: the escape and bell
// of a DISPLAY value are shown as the PC's glyphs for them.
TEST(WindowWithoutDisplay, TheMessageShowsControlBytesAsGlyphs) {
  TempFolder folder;
  folder.write("DOC.TXT", "Erste Zeile\r\n");
  Environment env;
  env.set("VIDEZIZA_DISPLAY", "window");
  env.set("DISPLAY", "\x1b]0;X\x07:99");
  env.set("WAYLAND_DISPLAY", "");
  env.set("SDL_VIDEODRIVER", "");
  const Outcome r = run_without_terminal({"DOC.TXT"}, folder.path());
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_EQ(r.err.rfind(kMessageStart, 0), 0u) << r.err;
  EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\u2190]0;X\u2022:99"), std::string::npos) << r.err;
}

// A display the program does not know is said after the end, with the ones it knows; the default
// shows the document.
TEST(DisplayChoice, AnUnknownDisplayIsNotedWithTheKnownOnes) {
  TempFolder folder;
  folder.write("DOC.TXT", "Erste Zeile\r\n");
  Environment env;
  env.set("VIDEZIZA_DISPLAY", "sixel");
  const Outcome r = run_without_terminal({"DOC.TXT"}, folder.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "Erste Zeile\n");
  EXPECT_EQ(
      r.err,
      "videziza: VIDEZIZA_DISPLAY=sixel names no display; it is terminal, pixels or window (the default was taken)\n");
}

}  // namespace
}  // namespace vz::testing
