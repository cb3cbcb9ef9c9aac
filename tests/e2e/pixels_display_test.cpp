// The pixels display in a pseudo-terminal that answers as a terminal with images: what it sends
// when text blinks, when the terminal grows back from too small, at the end, and for answers that
// give only the cell size or numbers of twelve digits.
#include <gtest/gtest.h>

#include <string>

#include "pty_program.hpp"

namespace vz::testing {
namespace {

constexpr const char* kSixelImage = "\x1bP0;1;0q";
constexpr const char* kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

// The count of `what` in `text` from `from` on.
int count(const std::string& text, const std::string& what, std::size_t from = 0) {
  int n = 0;
  for (std::size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Waits for the questions (DA1 comes last) after `from` and answers them.
void answer(PtyProgram& p, const std::string& answers, std::size_t from = 0) {
  for (int i = 0; i < 100 && p.output().find("\x1b[c", from) == std::string::npos; ++i) p.settle(20);
  p.send(answers);
}

// A viewer of doc in a terminal of 30 x 100 cells of 8 x 17 that answers as a sixel terminal.
struct SixelRun {
  TempFolder folder;
  PtyProgram p;
  explicit SixelRun(const std::string& doc)
      : p(
            [&] {
              folder.write("DOC.TXT", doc);
              return std::vector<std::string>{"DOC.TXT", "/q"};
            }(),
            folder.path(), 30, 100, {{"VIDEZIZA_DISPLAY", "pixels"}}) {
    p.set_answering(false);
  }
};

TEST(PixelsDisplay, BlinkingTextBlinks) {
  SixelRun run("BLINKEN=JA\r\nTITEL=Blink\r\nHILFE=Esc Exit\r\n\r\n[15,12 ALARM\r\n");
  answer(run.p, "\x1b[4;510;800t\x1b[?63;1;2;4;22c");
  // Reads what comes for a time (blinking never lets the output rest).
  const auto read_for = [&run](int ms) { run.p.wait_for([](const VtScreen&) { return false; }, ms); };
  read_for(300);
  const std::size_t shown = run.p.output().size();
  ASSERT_GT(count(run.p.output(), kSixelImage), 0);
  // Text blinks about twice a second: a second brings new pictures of the blinking row.
  read_for(1200);
  EXPECT_GE(count(run.p.output(), kSixelImage, shown), 2);
  run.p.send("\x1b");
  EXPECT_EQ(run.p.wait_exit(), 0);
}

TEST(PixelsDisplay, ComesBackFromTheTextDisplayWhenTheTerminalGrows) {
  SixelRun run("TITEL=Grow\r\nHILFE=Esc Exit\r\n\r\nsome text\r\n");
  answer(run.p, "\x1b[4;510;800t\x1b[?63;1;2;4;22c");
  run.p.settle(300);
  ASSERT_GT(count(run.p.output(), kSixelImage), 0);
  // Too small: the text display.
  std::size_t from = run.p.output().size();
  run.p.resize(12, 40);
  answer(run.p, "\x1b[4;204;320t\x1b[?63;1;2;4;22c", from);
  run.p.settle(300);
  EXPECT_EQ(count(run.p.output(), kSixelImage, from), 0);
  // Room again: the picture.
  from = run.p.output().size();
  run.p.resize(30, 100);
  answer(run.p, "\x1b[4;510;800t\x1b[?63;1;2;4;22c", from);
  run.p.settle(300);
  EXPECT_GT(count(run.p.output(), kSixelImage, from), 0);
  run.p.send("\x1b");
  EXPECT_EQ(run.p.wait_exit(), 0);
}

TEST(PixelsDisplay, KittyImagesAreDeletedAtTheEnd) {
  SixelRun run("TITEL=Kitty\r\nHILFE=Esc Exit\r\n\r\nsome text\r\n");
  answer(run.p, "\x1b_Gi=31;OK\x1b\\\x1b[4;510;800t\x1b[?62;c");
  run.p.settle(300);
  const std::size_t last_image = run.p.output().rfind("a=T");
  ASSERT_NE(last_image, std::string::npos);
  run.p.send("\x1b");
  EXPECT_EQ(run.p.wait_exit(), 0);
  run.p.settle();
  EXPECT_GT(count(run.p.output(), kKittyDeleteAll, last_image), 0);
}

// Answers the viewer must read right: the cell size alone (the text area is then the cells'), and
// numbers far larger than a terminal has (the size is taken as the bound, no overflow).
TEST(PixelsDisplay, ReadsTheSizeFromEveryKindOfAnswer) {
  for (const char* size : {"\x1b[6;17;8t", "\x1b[4;999999999999;999999999999t\x1b[6;999999999999;999999999999t"}) {
    SixelRun run("TITEL=Size\r\nHILFE=Esc Exit\r\n\r\nsome text\r\n");
    answer(run.p, std::string(size) + "\x1b[?63;1;2;4;22c");
    // A picture at the bound takes a while to make, the more in a sanitized build.
    for (int i = 0; i < 200 && count(run.p.output(), kSixelImage) == 0; ++i) run.p.settle(50);
    EXPECT_GT(count(run.p.output(), kSixelImage), 0) << size + 1;
    run.p.send("\x1b");
    EXPECT_EQ(run.p.wait_exit(20000), 0) << size + 1;
    run.p.settle();
    EXPECT_EQ(run.p.output().find("too small"), std::string::npos) << size + 1;
  }
}

}  // namespace
}  // namespace vz::testing
