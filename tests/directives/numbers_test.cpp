/*
 * Checks the three steps from a directive's text to a number: read_number reads the start of a
 * text as a double, round_to_int16 brings a double into 16 bits, and NUMIN gives the 16-bit value
 * of a colour word, switch word, number or percentage. Most tests walk a table and put the input
 * into the failure message. The last NUMIN table is split into named groups, which GoogleTest runs
 * as separate tests.
 */
#include "directives/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace vz {
namespace {

struct ReadCase {
  std::string text;
  double expected;
};

TEST(ReadNumber, FollowsTheNumberReadingRule) {
  // Reading stops at the first character that does not fit, and what came before counts: "1.5E1.5"
  // is 15, "1E-" is 1 and "&18" is 1, as 8 is no octal digit. Blanks, tabs and line feeds in front
  // are skipped, a carriage return is not. D works as E does; &H is hexadecimal, &B binary, and
  // &O, &Q or a bare & octal. These forms take no sign, so "-&H10" is 0.
  const ReadCase cases[] = {
      {"", 0},      {"12", 12},  {" \t\n12", 12}, {"\r12", 0},   {"+7", 7},       {"-7", -7},     {"- 7", 0},
      {"1 2", 1},   {"007", 7},  {"1.5", 1.5},    {".5", 0.5},   {"-.25", -0.25}, {"1.2.3", 1.2}, {"0.05", 0.05},
      {".", 0},     {"1E1", 10}, {"1e1", 10},     {"2D2", 200},  {"2d-1", 0.2},   {"1E+2", 100},  {"1.5E1.5", 15},
      {"1E", 1},    {"1E-", 1},  {"E5", 0},       {"12ABC", 12}, {"ABC12", 0},    {"&H0F", 15},   {"&hfF", 255},
      {"&HFG", 15}, {"&HG", 0},  {"&O17", 15},    {"&o17", 15},  {"&Q17", 15},    {"&q17", 15},   {"&17", 15},
      {"&18", 1},   {"&", 0},    {"&B101", 5},    {"&b1012", 5}, {" &H10", 16},   {"-&H10", 0},   {"&H-1", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_DOUBLE_EQ(read_number(c.text), c.expected);
  }
}

TEST(ReadNumber, HugeAndTinyNumbersStayDefined) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(read_number("1E999"), inf);
  EXPECT_EQ(read_number("-1D999"), -inf);
  EXPECT_EQ(read_number("1E-999"), 0);
  // This exponent has more digits than a 64-bit integer holds, so it must be capped while it is
  // read and must not wrap round.
  EXPECT_EQ(read_number("1E99999999999999999999999"), inf);
  // Zero stays zero whatever the exponent; multiplying it by an infinite power of ten would give
  // NaN.
  EXPECT_EQ(read_number("0E99999999999999999999999"), 0);
  EXPECT_EQ(read_number("1" + std::string(400, '0')), inf);
  // The exponent makes up for the digits before and after the point.
  EXPECT_DOUBLE_EQ(read_number("0." + std::string(400, '0') + "1E401"), 1);
  // The digits alone are beyond the range of a double, so the exponent has to be counted in before
  // the value is formed, or the result would be infinite.
  EXPECT_DOUBLE_EQ(read_number("1" + std::string(1000, '0') + "E-1000"), 1);
  EXPECT_DOUBLE_EQ(read_number("1." + std::string(1000, '0') + "1"), 1);
}

// Every decimal reads as the correctly rounded double, the C library's strtod being the judge: short
// numbers are worked out directly, the others by the library, and both sides of the line between
// them are covered (digit counts to 17, powers of ten to 1E25 either way, points inside the digits).
TEST(ReadNumber, DecimalsRoundAsTheCLibraryDoes) {
  // The fixed start value gives the same texts in every run, so a failure can be repeated.
  unsigned state = 12345;
  const auto next_digit = [&state] {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the digit comes from the
    // bits above them.
    return static_cast<char>('0' + (state >> 16) % 10);
  };
  for (int count = 1; count <= 17; ++count) {
    for (int exponent = -25; exponent <= 25; ++exponent) {
      for (int sample = 0; sample < 4; ++sample) {
        std::string digits;
        for (int i = 0; i < count; ++i) digits += next_digit();
        // A leading zero would leave fewer significant digits than count says.
        if (digits[0] == '0') digits[0] = '7';
        std::string text = digits;
        // Samples 1 and 3 get a point in the middle, so five digits 12345 become 12.345; sample 3
        // gets a minus sign too.
        if (sample % 2 == 1 && count > 1) text.insert(text.begin() + count / 2, '.');
        text += "E" + std::to_string(exponent);
        if (sample == 3) text = "-" + text;
        SCOPED_TRACE("text \"" + text + "\"");
        // EXPECT_EQ asks for the very same double; EXPECT_DOUBLE_EQ would let through an error of
        // a few units in the last place.
        EXPECT_EQ(read_number(text), std::strtod(text.c_str(), nullptr));
      }
    }
  }
  // Cases at the edge of exactness: 1E22 is the largest power of ten that a double holds exactly,
  // and 9007199254740993 is 2^53 + 1, halfway between two doubles.
  for (const char* text : {"0.1", "0.3", "4.35", "1E22", "1E23", "9007199254740993", "123456789012345E-22",
                           "999999999999999E22", "0.000000000000000000001"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(read_number(text), std::strtod(text, nullptr));
  }
}

TEST(RoundToInt16, RoundsHalvesToEvenAndSaturates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 32767.5 would round to 32768
  // and is held at 32767, while -32768.5 rounds to -32768, which still fits. NaN gives 0.
  const std::pair<double, int> cases[] = {
      {0.5, 0},           {1.5, 2},         {2.5, 2},         {3.5, 4},       {-0.5, 0},
      {-1.5, -2},         {-2.5, -2},       {2.4999, 2},      {2.6, 3},       {-2.6, -3},
      {32766.5, 32766},   {32767.4, 32767}, {32767.5, 32767}, {40000, 32767}, {-32767.5, -32768},
      {-32768.5, -32768}, {-1e300, -32768}, {inf, 32767},     {-inf, -32768}, {nan, 0},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(round_to_int16(value), expected);
  }
}

struct NuminCase {
  std::string value;
  int expected;
};

struct NuminGroup {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // differ from group to group.
  const char* name;
  std::vector<NuminCase> cases;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside NuminGroup; without it
// a failing group would be shown as raw bytes.
void PrintTo(const NuminGroup& g, std::ostream* out) {
  *out << g.name;
}

class NuminTable : public ::testing::TestWithParam<NuminGroup> {};

TEST_P(NuminTable, GivesTheValueOfEachCase) {
  for (const auto& c : GetParam().cases) {
    SCOPED_TRACE("value \"" + c.value + "\"");
    EXPECT_EQ(NUMIN(c.value), c.expected);
  }
}

// The colour words by their properties. Ü is 154 (0x9A) and ß 225 (0xE1) in code page 437.
const std::string kUe = "\x9A";

// The sixteen colours of the PC in their order, by their English names: a word's number is its
// place.
TEST(NuminWords, EnglishNamesFollowThePcsColourOrder) {
  // YELLOW is the dark colour 6 and LIGHTYELLOW the bright 14, which is why GELB below belongs to
  // LIGHTYELLOW and BRAUN to YELLOW.
  const std::string order[] = {"BLACK",    "BLUE",        "GREEN",       "CYAN",      "RED",        "PURPLE",
                               "YELLOW",   "LIGHTGRAY",   "GRAY",        "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN",
                               "LIGHTRED", "LIGHTPURPLE", "LIGHTYELLOW", "WHITE"};
  for (int n = 0; n < 16; ++n) EXPECT_EQ(NUMIN(order[n]), n) << order[n];
}

// Every other word means the colour of the first word of its group; the switch words are the
// numbers 0 and 1.
TEST(NuminWords, OtherWordsMeanTheSameColour) {
  const std::vector<std::vector<std::string>> groups = {
      {"BLACK", "SCHWARZ", "NO", "OFF", "AUS", "NEIN", "FALSE"},
      {"BLUE", "BLAU", "DUNKELBLAU", "YES", "JA", "AN", "ON", "EIN", "TRUE"},
      {"GREEN", "GR" + kUe + "N", "DUNKELGR" + kUe + "N"},
      {"CYAN", "ZYAN", "T" + kUe + "RKIS"},
      {"RED", "ROT", "DUNKELROT"},
      {"PURPLE", "MAGENTA", "VIOLETT", "LILA"},
      {"YELLOW", "BROWN", "BRAUN"},
      {"LIGHTGRAY", "HELLGRAU"},
      {"GRAY", "GRAU", "DUNKELGRAU"},
      {"LIGHTBLUE", "HELLBLAU"},
      {"LIGHTGREEN", "HELLGR" + kUe + "N"},
      {"LIGHTCYAN", "HELLZYAN", "HELLT" + kUe + "RKIS"},
      {"LIGHTRED", "HELLROT", "ROSA"},
      {"LIGHTPURPLE", "HELLILA", "HELLVIOLETT", "HELLMAGENTA"},
      {"LIGHTYELLOW", "GELB"},
      {"WHITE", "WEI\xE1", "WEISS"},
  };
  // Words are compared with the first of their group, whose number the test above has pinned down.
  for (const auto& group : groups)
    for (const std::string& word : group) EXPECT_EQ(NUMIN(word), NUMIN(group.front())) << word;
  // HELL and LIGHT are the bright half, 8 places on; DUNKEL is the colour itself.
  for (const std::string& colour :
       std::vector<std::string>{"BLAU", "GR" + kUe + "N", "ZYAN", "T" + kUe + "RKIS", "ROT"})
    EXPECT_EQ(NUMIN("HELL" + colour), NUMIN(colour) + 8) << colour;
  for (const std::string colour : {"BLUE", "GREEN", "CYAN", "RED", "PURPLE", "YELLOW"})
    EXPECT_EQ(NUMIN("LIGHT" + colour), NUMIN(colour) + 8) << colour;
}

// The words of the shipped documents' headers.
TEST(NuminWords, WordsOfTheShippedHeaders) {
  // The numbers are written out here, so these words are checked without leaning on another word.
  const std::pair<std::string, int> words[] = {
      {"WEISS", 15},    {"BLAU", 1}, {"HELLGRAU", 7}, {"SCHWARZ", 0},
      {"HELLZYAN", 11}, {"ZYAN", 3}, {"ROT", 4},      {"GELB", 14},
  };
  for (const auto& [word, value] : words) EXPECT_EQ(NUMIN(word), value) << word;
}

// Words must match whole and in capitals: "ja" gives 0, and so does "HELLLILA", the known spelling
// being HELLILA. Plain numbers round halves to even, but percentages of 63 are cut towards zero:
// 50% is 31.5 and gives 31, -10% is -6.3 and gives -6. What follows the percent sign is ignored,
// so "5%0" is 5%. Values out of range stop at the limit and do not wrap: &HFFFF gives 32767, not
// -1. 52011% is 32766.93 and gives 32766, the last percentage below the limit.
const NuminGroup kNuminGroups[] = {
    {"WordsMatchOnlyWhole",
     {
         {"", 0},
         {" JA", 0},
         {"JA ", 0},
         {"ja", 0},
         {"weiss", 0},
         {"BLAUE", 0},
         {"WEISSS", 0},
         {"HELLLILA", 0},
         {"GR\x81N", 0},
         {"GRUEN", 0},
     }},
    {"NumbersRoundToTheNearestEven",
     {
         {" 12", 12},
         {"12ABC", 12},
         {"ABC12", 0},
         {"1E1", 10},
         {"&H0F", 15},
         {"&B101", 5},
         {"&17", 15},
         {"7.5", 8},
         {"6.5", 6},
         {"2.5", 2},
         {"3.5", 4},
         {"-2.5", -2},
         {"2.51", 3},
         {"-7", -7},
     }},
    {"PercentagesMapOntoTheSixBitRange",
     {
         {"0%", 0},
         {"10%", 6},
         {"25%", 15},
         {"50%", 31},
         {"75%", 47},
         {"100%", 63},
         {"150%", 94},
         {"-10%", -6},
         {"50 %", 31},
         {"%50", 0},
         {"%", 0},
         {"12.5%", 7},
         {"5%0", 3},
         {"&H64%", 63},
     }},
    {"OutOfRangeNumbersSaturate",
     {
         {"32767", 32767},
         {"32768", 32767},
         {"99999", 32767},
         {"1E999", 32767},
         {"-32768", -32768},
         {"-40000", -32768},
         {"-1E999", -32768},
         {"&HFFFF", 32767},
         {"1E999%", 32767},
         {"-99999%", -32768},
         {"52012%", 32767},
         {"52011%", 32766},
     }},
};

// Makes one test of each group, named after it, so a failure points to the rule that broke.
INSTANTIATE_TEST_SUITE_P(Numin, NuminTable, ::testing::ValuesIn(kNuminGroups),
                         [](const ::testing::TestParamInfo<NuminGroup>& group) {
                           return std::string(group.param.name);
                         });

}  // namespace
}  // namespace vz
