#include "pc/upper_case.hpp"

#include <gtest/gtest.h>

#include "pc/cp437.hpp"

namespace vz {
namespace {

// Over all 256 bytes, by their glyphs: a to z and the seven letters ä ö ü é ñ å ç become their
// capitals (in Unicode 32 below, as in Latin-1), every other byte stays, ß and the other accented
// small letters of code page 437 included.
TEST(UpperCase, EveryByteByItsGlyph) {
  const std::u32string raised = U"abcdefghijklmnopqrstuvwxyzäöüéñåç";
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t g = cp437::glyph(byte);
    const std::uint8_t upper = upper_case_byte(byte);
    if (raised.find(g) != std::u32string::npos)
      EXPECT_EQ(cp437::glyph(upper), g - 32) << "byte " << b;
    else
      EXPECT_EQ(upper, byte) << "byte " << b;
    EXPECT_EQ(upper_case_byte(upper), upper) << "byte " << b;
  }
  EXPECT_EQ(upper_case_byte(225), 225);  // ß has no capital here
}

// A key's scan code is upper-cased with it, so an extended key with a scan code from 97 to 122
// becomes the key 32 below.
TEST(UpperCase, StringsChangeEveryByteAlike) {
  EXPECT_EQ(upper_case(std::string("wei\xE1 \x84pfel", 10)), std::string("WEI\xE1 \x8E"
                                                                         "PFEL",
                                                                         10));
  EXPECT_EQ(upper_case(std::string("\0h", 2)), std::string("\0H", 2));
  EXPECT_EQ(upper_case(""), "");
}

}  // namespace
}  // namespace vz
