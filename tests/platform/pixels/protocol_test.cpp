// The terminal's answers to the protocol and size queries, taken out of the input.
#include "platform/pixels/protocol.hpp"

#include <gtest/gtest.h>

namespace vz::pixels {
namespace {

TEST(TerminalAnswers, AreTakenOutOfTheInputAndTheKeysTypedMeanwhileKept) {
  struct Case {
    const char* input;
    Protocol protocol;
    const char* typed;
  };
  const Case cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", Protocol::kitty, ""},
      {"\x1b[?63;1;2;4;6;9;15;16;22;28c", Protocol::sixel, ""},
      {"\x1b[?64;1;2;6;22c", Protocol::none, ""},
      {"\x1b[?4c", Protocol::none, ""},  // 4 as the terminal's class is no sixel
      {"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;4c", Protocol::sixel, ""},
      {"j\x1b[?62;4cq", Protocol::sixel, "jq"},
      {"\x1b[B\x1b_Gi=31;OK\x1b\\\x1b[?62c\x1b", Protocol::kitty, "\x1b[B\x1b"},  // Down, then a lone Esc
  };
  for (const Case& c : cases) {
    AnswerReader reader;
    // Byte by byte: an answer split across reads is still one answer.
    for (const char* p = c.input; *p != '\0'; ++p) reader.feed(std::string_view(p, 1));
    EXPECT_EQ(protocol_of(reader.answers()), c.protocol) << c.input;
    EXPECT_EQ(reader.take_typed(), c.typed) << c.input;
  }
}

TEST(TerminalAnswers, GiveThePixelSizeWhereTheWindowSizeHasNone) {
  AnswerReader reader;
  reader.feed("\x1b[4;527;816t\x1b[6;17;8t\x1b[?62c");
  EXPECT_EQ(reader.answers().text_width, 816);
  EXPECT_EQ(reader.answers().text_height, 527);
  EXPECT_EQ(reader.answers().cell_width, 8);
  EXPECT_EQ(reader.answers().cell_height, 17);
  EXPECT_TRUE(reader.answers().attributes);
}

}  // namespace
}  // namespace vz::pixels
