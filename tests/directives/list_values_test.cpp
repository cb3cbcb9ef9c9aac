/*
 * Checks CUTIN, which splits what follows the first equals sign into four parts at commas,
 * semicolons, slashes or the word AUF between blanks.
 */
#include "directives/list_values.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

struct CutinCase {
  std::string line;
  Parts expected;
};

TEST(Cutin, SplitsTheValueIntoAtMostFourParts) {
  // A separator at the very start of the value is kept as text, so ",5" is one part; " AUF BLAU"
  // gives ",BLAU" in the same way. In "A AUF AUF B" the first AUF uses up the blank the second
  // would need. Parts after the fourth are dropped.
  const CutinCase cases[] = {
      {"FARBE=WEISS AUF BLAU", {"WEISS", "BLAU", "", ""}},
      {"FARBE=15,1", {"15", "1", "", ""}},
      {"FARBE=15;1", {"15", "1", "", ""}},
      {"FARBE=15/1", {"15", "1", "", ""}},
      {"FARBE=15 , 1", {"15", "1", "", ""}},
      {"FARBE=WEISS  AUF BLAU", {"WEISS", "BLAU", "", ""}},
      {"FARBE=WEISS AUFBLAU", {"WEISSAUFBLAU", "", "", ""}},
      {"FARBE=A AUF AUF B", {"A", "AUFB", "", ""}},
      {"FARBE=A AUF  AUF B", {"A", "", "B", ""}},
      {"PAL=50%, 0, 100%", {"50%", "0", "100%", ""}},
      {"PAL=5,,7", {"5", "", "7", ""}},
      {"PAL=5, ,7", {"5", "", "7", ""}},
      {"PAL=,5", {",5", "", "", ""}},
      {"PAL=;/5/6", {";", "5", "6", ""}},
      {"FARBE=AUF BLAU", {"AUFBLAU", "", "", ""}},
      {"FARBE= AUF BLAU", {",BLAU", "", "", ""}},
      {"PAL=1,2,3,4,5", {"1", "2", "3", "4"}},
      {"PAL=1,2,3,4,", {"1", "2", "3", "4"}},
      {"PAL=1=2,3", {"1=2", "3", "", ""}},
      {"PAL=", {"", "", "", ""}},
      {"PAL=   ", {"", "", "", ""}},
      {"NO EQUALS,5", {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    // Old contents prove that unused parts are cleared, even without an equals sign.
    Parts PARTS{"old", "old", "old", "old"};
    CUTIN(c.line, PARTS);
    EXPECT_EQ(PARTS, c.expected);
  }
}

}  // namespace
}  // namespace vz
