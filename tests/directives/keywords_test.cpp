/*
 * Checks SPEZI, which gives 1 when a line begins with one of the alternatives in a list separated
 * by @ and an equals sign follows at once, and 0 otherwise.
 */
#include "directives/keywords.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

struct SpeziCase {
  std::string line;
  std::string list;
  int expected;
};

TEST(Spezi, MatchesAnAlternativeFollowedAtOnceByEquals) {
  // The comparison is exact, so lower case, a leading blank or 94 hex in place of 99 hex gives 0,
  // and a caller has to prepare the line first. TITELFARBE=1 fails against TITEL@TITELTEXT because
  // an F, not an equals sign, follows TITEL. An empty list matches nothing.
  const SpeziCase cases[] = {
      {"ZEILEN=50",
       "ZEILEN@H\x99"
       "HE",
       1},
      {"H\x99"
       "HE=50",
       "ZEILEN@H\x99"
       "HE",
       1},
      {"ZEILEN =50",
       "ZEILEN@H\x99"
       "HE",
       0},
      {"ZEILEN",
       "ZEILEN@H\x99"
       "HE",
       0},
      {"ZEILENZAHL=50",
       "ZEILEN@H\x99"
       "HE",
       0},
      {" ZEILEN=50",
       "ZEILEN@H\x99"
       "HE",
       0},
      {"zeilen=50",
       "ZEILEN@H\x99"
       "HE",
       0},
      {"H\x94HE=50",
       "ZEILEN@H\x99"
       "HE",
       0},
      {"SPALTEN=80", "SPALTEN@BREITE@BREIT", 1},
      {"BREITE=80", "SPALTEN@BREITE@BREIT", 1},
      {"BREIT=80", "SPALTEN@BREITE@BREIT", 1},
      {"BREI=80", "SPALTEN@BREITE@BREIT", 0},
      {"PAL=", "PALETTE@PAL", 1},
      {"PAL", "PALETTE@PAL", 0},
      {"PROZENT=1", "PROZENT", 1},
      {"TITELFARBE=1", "TITEL@TITELTEXT", 0},
      {"HILFEFARBE=1", "HILFE@HILFETEXT", 0},
      {"TITELTEXT=A", "TITEL@TITELTEXT", 1},
      {"", "PROZENT", 0},
      {"=", "PROZENT", 0},
      {"PROZENT=1", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\", list \"" + c.list + "\"");
    EXPECT_EQ(SPEZI(c.line, c.list), c.expected);
  }
}

}  // namespace
}  // namespace vz
