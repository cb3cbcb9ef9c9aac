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

}  // namespace
}  // namespace vz::testing
