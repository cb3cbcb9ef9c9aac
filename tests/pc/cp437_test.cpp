#include "pc/cp437.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pc/utf8.hpp"

namespace vz {
namespace {

// Every byte's glyph, as the PC's character generator draws code page 437: 0 and 255 blank, the
// symbols of 1 to 31 and 127, ASCII, then the letters, box drawing and mathematical signs.
const std::u32string kGlyphs =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
    U"⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";

std::string all_bytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(Cp437, EveryByteHasItsPcGlyphAndNoneIsAControlCharacter) {
  ASSERT_EQ(kGlyphs.size(), 256U);
  std::string want;
  for (int b = 0; b < 256; ++b) {
    const char32_t g = cp437::glyph(static_cast<std::uint8_t>(b));
    EXPECT_EQ(g, kGlyphs[static_cast<std::size_t>(b)]) << "byte " << b;
    EXPECT_TRUE(g >= 0x20 && g != 0x7F && !(g >= 0x80 && g < 0xA0)) << "byte " << b;
    utf8::append(want, kGlyphs[static_cast<std::size_t>(b)]);
  }
  EXPECT_EQ(cp437::to_utf8(all_bytes()), want);
}

// Every glyph reads back as its own byte; the two blanks 0 and 255 read back as the blank 32.
TEST(Cp437, EveryGlyphReadsBackAsItsByte) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const std::uint8_t want = (b == 0 || b == 255) ? 32 : byte;
    EXPECT_EQ(cp437::from_unicode(cp437::glyph(byte)), want) << "byte " << b;
    EXPECT_EQ(cp437::from_utf8(cp437::to_utf8(std::string(1, static_cast<char>(byte)))),
              std::string(1, static_cast<char>(want)))
        << "byte " << b;
  }
  // Control characters typed or named stand for their own bytes; the no-break space is 255.
  for (int c = 0; c < 32; ++c) EXPECT_EQ(cp437::from_unicode(static_cast<char32_t>(c)), c);
  EXPECT_EQ(cp437::from_unicode(0x00A0), 255);
  for (const char32_t outside : {U'€', U'ŕ', U'中', char32_t{0x80}, char32_t{0x10FFFF}})
    EXPECT_EQ(cp437::from_unicode(outside), std::nullopt) << static_cast<unsigned>(outside);
  EXPECT_EQ(cp437::from_utf8("caf\xC3\xA9"), "caf\x82");
  EXPECT_EQ(cp437::from_utf8("\xE2\x82\xAC"), std::nullopt);
  EXPECT_EQ(cp437::from_utf8("\xC3"), std::nullopt);
}

}  // namespace
}  // namespace vz
