// The image protocol and pixel size from the terminal's answers, read through the one decoder of
// the terminal's input, whatever the reads the answers arrive in.
#include "platform/pixels/protocol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc_keys.hpp"

namespace vz::pixels {
namespace {

struct Read {
  term::TerminalAnswers answers;
  std::vector<Key> keys;
};

// The bytes in two reads, cut at `cut`, after the start's questions; then the time-out.
Read read(std::string_view bytes, std::size_t cut) {
  Read out;
  term::Questions asked;
  asked.image_protocols = true;
  out.answers.asked(asked);
  term::KeyDecoder decoder;
  auto drain = [&] {
    while (auto r = decoder.next_report()) out.answers.take(*r);
    while (auto k = decoder.next()) out.keys.push_back(*k);
  };
  decoder.feed(bytes.substr(0, cut));
  drain();
  decoder.feed(bytes.substr(cut));
  drain();
  decoder.time_out();
  drain();
  return out;
}

// A DA1 as long as a terminal listing many attributes sends, with sixel (4) near its end.
std::string long_attributes() {
  std::string da1 = "\x1b[?65";
  while (da1.size() < 280) da1 += ";1;2;6;9";
  return da1 + ";4;22c";
}

TEST(ImageProtocol, ComesFromTheAnswersAndTheKeysTypedMeanwhileAreKept) {
  struct Case {
    std::string input;
    Protocol protocol;
    std::vector<Key> keys;
  };
  const Key down = extended_key(pc::scan::down);
  const Case cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", Protocol::kitty, {}},
      {"\x1b[?63;1;2;4;6;9;15;16;22;28c", Protocol::sixel, {}},
      {"\x1b[?64;1;2;6;22c", Protocol::none, {}},
      {"\x1b[?4c", Protocol::none, {}},  // 4 as the terminal's class is no sixel
      {"\x1b[?62;14c", Protocol::none, {}},
      {"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;4c", Protocol::sixel, {}},
      {"\x1b_Gi=310;OK\x1b\\\x1b[?62c", Protocol::none, {}},  // another image's answer
      {"j\x1b[?62;4cq", Protocol::sixel, {ordinary_key('j'), ordinary_key('q')}},
      // Down, the answers, then a lone Esc.
      {"\x1b[B\x1b_Gi=31;OK\x1b\\\x1b[?62c\x1b", Protocol::kitty, {down, ordinary_key(pc::code::esc)}},
      // Another program's question answered late (a colour, a title) is no key either.
      {"\x1b]11;rgb:0000/0000/0000\x1b\\\x1b]10;rgb:ffff/ffff/ffff\x07\x1b[?62;4c", Protocol::sixel, {}},
      {"\x1b]lvim\x1b\\\x1bP>|xterm(390)\x1b\\\x1b^note\x1b\\\x1bXsos\x1b\\x", Protocol::none, {ordinary_key('x')}},
      {long_attributes(), Protocol::sixel, {}},
  };
  for (const Case& c : cases) {
    const Read whole = read(c.input, c.input.size());
    EXPECT_EQ(protocol_of(whole.answers), c.protocol) << c.input;
    EXPECT_EQ(whole.keys, c.keys) << c.input;
    // However the answers are cut, they tell the same.
    for (std::size_t cut = 0; cut < c.input.size(); ++cut) {
      const Read parts = read(c.input, cut);
      ASSERT_EQ(parts.answers, whole.answers) << c.input << " cut at " << cut;
      ASSERT_EQ(parts.keys, whole.keys) << c.input << " cut at " << cut;
    }
  }
}

TEST(ImageProtocol, ThePixelSizeComesFromTheAnswersWhereTheWindowSizeHasNone) {
  const Read r = read("\x1b[4;527;816t\x1b[6;17;8t\x1b[?62c", 5);
  EXPECT_EQ(r.answers.text_area(), (term::PixelSize{816, 527}));
  EXPECT_EQ(r.answers.cell(), (term::PixelSize{8, 17}));
  EXPECT_EQ(r.answers.fences_answered(), 1);
  EXPECT_TRUE(r.keys.empty());
}

}  // namespace
}  // namespace vz::pixels
