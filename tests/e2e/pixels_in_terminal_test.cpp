// VIDEZIZA_DISPLAY=pixels in a terminal that shows no images (libvterm, which answers the device
// attributes without sixel and ignores the kitty query, or a terminal that answers nothing): the
// text display, and a note on standard error after the end.
#include <gtest/gtest.h>

#include <string>

#include "pty_program.hpp"

namespace vz::testing {
namespace {

TEST(PixelsWithoutImages, GiveTheTextDisplayAndANoteAfterTheEnd) {
  for (const bool answering : {true, false}) {
    TempFolder folder;
    folder.write("DOC.TXT", "TITEL=Pictures wanted\r\nHILFE=Esc Exit\r\nENDE=bye\r\n\r\nsome text\r\n");
    PtyProgram p({"DOC.TXT", "/q"}, folder.path(), 25, 80, {{"VIDEZIZA_DISPLAY", "pixels"}});
    p.set_answering(answering);
    ASSERT_TRUE(p.wait_for([](const VtScreen& s) {
      return s.row_text(0).find("Pictures wanted") != std::string::npos;
    })) << "answering "
        << answering;
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
    p.settle();
    const std::string& out = p.output();
    const auto note = out.find("videziza: this terminal shows no images (no kitty graphics, no sixel): shown as text");
    ASSERT_NE(note, std::string::npos) << "answering " << answering;
    EXPECT_LT(out.rfind("\x1b[?1049l"), note);
    EXPECT_LT(out.find("bye"), note);
    // No image was sent.
    EXPECT_EQ(out.find("\x1bP0;1;0q"), std::string::npos);
    EXPECT_EQ(out.find("a=T"), std::string::npos);
  }
}

// A terminal that says it draws sixel (the answers typed in for it): images where the picture fits
// its pixel size (XTWINOPS, as the pseudo-terminal's window size has no pixels), the text display
// and a note after the end where it does not.
TEST(PixelsWithSixel, DrawImagesWhereThePictureFitsAndTextWhereItDoesNot) {
  struct Case {
    const char* text_area;
    bool images;
  };
  for (const Case c : {Case{"\x1b[4;510;800t", true}, Case{"\x1b[4;300;640t", false}}) {
    TempFolder folder;
    folder.write("DOC.TXT", "TITEL=Pictures wanted\r\nHILFE=Esc Exit\r\n\r\nsome text\r\n");
    PtyProgram p({"DOC.TXT", "/q"}, folder.path(), 30, 100, {{"VIDEZIZA_DISPLAY", "pixels"}});
    p.set_answering(false);
    // The answers once the questions have come (DA1 is the last).
    for (int i = 0; i < 100 && p.output().find("\x1b[c") == std::string::npos; ++i) p.settle(20);
    p.send(std::string(c.text_area) + "\x1b[6;17;8t\x1b[?63;1;2;4;22c");
    p.settle(600);
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
    p.settle();
    const std::string& out = p.output();
    EXPECT_EQ(out.find("\x1bP0;1;0q") != std::string::npos, c.images) << c.text_area;
    const bool note = out.find("videziza: the terminal was too small for the PC's picture") != std::string::npos;
    EXPECT_EQ(note, !c.images) << c.text_area;
    if (!c.images) {
      EXPECT_NE(out.find("pixels needed, 640 x 300 there"), std::string::npos);
    }
    // The pictures hid the cursor; the end shows it again.
    const std::size_t hidden = out.rfind("\x1b[?25l");
    ASSERT_NE(hidden, std::string::npos) << c.text_area;
    EXPECT_NE(out.find("\x1b[?25h", hidden), std::string::npos) << c.text_area;
    // The answers were taken, not typed: the viewer stayed until Esc and nothing shows them.
    EXPECT_EQ(out.find("4;510;800"), std::string::npos);
  }
}

// The sixel terminal's answers, once the questions of the display's start (1) or of its next
// layout (2) have come.
void answer_sixel(PtyProgram& p, const std::string& text_area, std::size_t layout = 1) {
  for (int i = 0; i < 100; ++i) {
    std::size_t asked = 0;
    const std::string& out = p.output();
    for (std::size_t at = out.find("\x1b[14t"); at != std::string::npos; at = out.find("\x1b[14t", at + 1)) ++asked;
    if (asked >= layout && out.find("\x1b[c", out.rfind("\x1b[14t")) != std::string::npos) break;
    p.settle(20);
  }
  p.send(text_area + "\x1b[6;17;8t\x1b[?63;1;2;4;22c");
  p.settle(600);
}

// The pictures hide the cursor; every normal end shows it again, with kitty graphics too.
TEST(PixelsWithKitty, ShowTheCursorAgainAtTheEnd) {
  TempFolder folder;
  folder.write("DOC.TXT", "TITEL=Pictures wanted\r\nHILFE=Esc Exit\r\n\r\nsome text\r\n");
  PtyProgram p({"DOC.TXT", "/q"}, folder.path(), 30, 100, {{"VIDEZIZA_DISPLAY", "pixels"}});
  p.set_answering(false);
  for (int i = 0; i < 100 && p.output().find("\x1b[c") == std::string::npos; ++i) p.settle(20);
  p.send("\x1b_Gi=31;OK\x1b\\\x1b[4;510;800t\x1b[6;17;8t\x1b[?62;22c");
  p.settle(600);
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
  p.settle();
  const std::string& out = p.output();
  ASSERT_NE(out.find("a=T"), std::string::npos);
  const std::size_t hidden = out.rfind("\x1b[?25l");
  ASSERT_NE(hidden, std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h", hidden), std::string::npos);
}

// Where terminfo says the terminal has no alternate screen, the pictures go on its screen cleared,
// as the text does, and the end clears it again.
TEST(PixelsWithSixel, StayOffTheAlternateScreenOfATerminalWithoutOne) {
  TempFolder folder;
  folder.write("DOC.TXT", "TITEL=Pictures wanted\r\nHILFE=Esc Exit\r\n\r\nsome text\r\n");
  PtyProgram p({"DOC.TXT", "/q"}, folder.path(), 30, 100, {{"VIDEZIZA_DISPLAY", "pixels"}, {"TERM", "vt220"}});
  p.set_answering(false);
  answer_sixel(p, "\x1b[4;510;800t");
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
  p.settle();
  const std::string& out = p.output();
  const std::size_t image = out.find("\x1bP0;1;0q");
  ASSERT_NE(image, std::string::npos);
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);
  EXPECT_LT(out.find("\x1b[2H\x1b[J"), image);
  EXPECT_GT(out.rfind("\x1b[2H\x1b[J"), out.rfind("\x1bP0;1;0q"));
}

// A terminal too small at the start that a resize makes large enough: the picture came back, so
// no note is told.
TEST(PixelsWithSixel, TellTheTerminalWasTooSmallOnlyWhenThePictureNeverCameBack) {
  TempFolder folder;
  folder.write("DOC.TXT", "TITEL=Pictures wanted\r\nHILFE=Esc Exit\r\n\r\nsome text\r\n");
  PtyProgram p({"DOC.TXT", "/q"}, folder.path(), 30, 100, {{"VIDEZIZA_DISPLAY", "pixels"}});
  p.set_answering(false);
  answer_sixel(p, "\x1b[4;300;640t");
  ASSERT_EQ(p.output().find("\x1bP0;1;0q"), std::string::npos);
  p.resize(31, 100);
  answer_sixel(p, "\x1b[4;527;800t", 2);
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
  p.settle();
  const std::string& out = p.output();
  EXPECT_NE(out.find("\x1bP0;1;0q"), std::string::npos);
  EXPECT_EQ(out.find("too small"), std::string::npos);
}

}  // namespace
}  // namespace vz::testing
