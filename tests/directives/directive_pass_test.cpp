/*
 * Checks that directive_pass turns the header lines at the top of a document into settings and
 * palette entries and takes them out of the text. The fixture loads lines into the program's
 * document, runs the pass and compares the remaining lines, the settings, the palette and F2. The
 * program lives through a whole test, so run() resets what an earlier run left; tests that need
 * their own starting values call load() and directive_pass() themselves.
 */
#include "directives/directive_pass.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.hpp"
#include "platform/headless/headless.hpp"

namespace vz {
namespace {

using Lines = std::vector<std::string>;

class DirectivePass : public ::testing::Test {
 protected:
  void load(const Lines& lines) {
    p.doc.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) p.doc.set(static_cast<int>(i) + 1, lines[i]);
    p.doc.ANZ = static_cast<std::int16_t>(lines.size());
  }
  Lines document() const {
    Lines out;
    for (int n = 1; n <= p.doc.ANZ; ++n) out.emplace_back(p.doc.T(n));
    return out;
  }
  // Runs the pass on a fresh program: settings, palette and F2 from an earlier run are reset.
  void run(const Lines& lines) {
    p.set = Settings{};
    p.PAL = PaletteSets{};
    p.F2 = 0;
    load(lines);
    directive_pass(p);
  }

  // The order matters: members are built from top to bottom, the platform comes from the machine
  // and the program from the platform.
  HeadlessMachine machine{::testing::TempDir()};
  Platform platform = machine.platform();
  Program p{platform};
};

TEST_F(DirectivePass, DocumentWithoutHeaderKeepsDefaultsAndLines) {
  // Every setting starts at a value that is not its default, so the checks below prove that the
  // pass itself restores the defaults. run() would reset the settings first and hide this.
  p.set.BBZE = 50;
  p.set.BBSP = 40;
  p.set.BBTI = "old";
  p.set.BBHI = "old";
  p.set.BBEN = "old";
  p.set.BBTF = p.set.BBFA = p.set.BBER = p.set.BBPR = p.set.BBBL = 9;
  p.set.BBI1 = p.set.BBI2 = p.set.MKBDR = p.set.BBT1 = p.set.BBT2 = 9;
  load({"Erste Zeile", "ZEILEN=43"});
  directive_pass(p);

  // The first line is plain text and ends the header, so ZEILEN=43 below it stays in the document
  // and BBZE stays 25.
  EXPECT_EQ(document(), (Lines{"Erste Zeile", "ZEILEN=43"}));
  const Settings& s = p.set;
  EXPECT_EQ(s.BBZE, 25);
  EXPECT_EQ(s.BBSP, 80);
  EXPECT_EQ(s.BBTI, "");
  EXPECT_EQ(s.BBHI, "");
  EXPECT_EQ(s.BBEN, "");
  EXPECT_EQ(s.BBTF, 7);
  EXPECT_EQ(s.BBFA, 1);
  EXPECT_EQ(s.BBER, 0);
  EXPECT_EQ(s.BBPR, 0);
  EXPECT_EQ(s.BBBL, 0);
  EXPECT_EQ(s.BBI1, 15);
  EXPECT_EQ(s.BBI2, 0);
  EXPECT_EQ(s.MKBDR, 0);
  EXPECT_EQ(s.BBT1, 0);
  EXPECT_EQ(s.BBT2, 7);
}

struct Expect {
  // A pointer to member, so that one table can name a different setting in each row.
  std::int16_t Settings::*field;
  int value;
};

struct WordCase {
  std::string line;
  std::vector<Expect> expect;
};

TEST_F(DirectivePass, EveryNumberKeywordSetsItsSetting) {
  // Letters beyond ASCII are code page 437 bytes. A literal is cut after \x9A or \x81 where a C or
  // c follows, since the escape would take that letter as a further hex digit. Limits differ by
  // keyword: an indentation of 35 becomes 20 but -3 stays, a percentage of -3 becomes 0, and
  // colour numbers such as 200 are kept. A blank before a number is skipped, but " JA" is no
  // switch word and gives 0.
  const WordCase cases[] = {
      {"ZEILEN=43", {{&Settings::BBZE, 43}}},
      {"H\x99"
       "HE=50",
       {{&Settings::BBZE, 50}}},
      {"h\x94he=50", {{&Settings::BBZE, 50}}},
      {"ZEILEN= 50", {{&Settings::BBZE, 50}}},
      {"ZEILEN=0", {{&Settings::BBZE, 0}}},
      {"ZEILEN=1E999", {{&Settings::BBZE, 32767}}},
      {"SPALTEN=40", {{&Settings::BBSP, 40}}},
      {"BREITE=40", {{&Settings::BBSP, 40}}},
      {"breit=40", {{&Settings::BBSP, 40}}},
      {"FARBE=GELB", {{&Settings::BBTF, 14}, {&Settings::BBFA, 1}}},
      {"TEXTFARBE=WEISS AUF ROT", {{&Settings::BBTF, 15}, {&Settings::BBFA, 4}}},
      {"farbe=wei\xE1 auf blau", {{&Settings::BBTF, 15}, {&Settings::BBFA, 1}}},
      {"Farbe=gr\x81n/Schwarz", {{&Settings::BBTF, 2}, {&Settings::BBFA, 0}}},
      {"FARBE=200,-5", {{&Settings::BBTF, 200}, {&Settings::BBFA, -5}}},
      {"EINR\x9A"
       "CKEN=4",
       {{&Settings::BBER, 4}}},
      {"einr\x81"
       "ckung=35",
       {{&Settings::BBER, 20}}},
      {"EINR\x9A"
       "CKEN=-3",
       {{&Settings::BBER, -3}}},
      {"PROZENT=2", {{&Settings::BBPR, 2}}},
      {"PROZENT=-3", {{&Settings::BBPR, 0}}},
      {"prozent=ja", {{&Settings::BBPR, 1}}},
      {"BLINKEN=JA", {{&Settings::BBBL, 1}}},
      {"BLINKEN= JA", {{&Settings::BBBL, 0}}},
      {"PROGFARBE=14/4", {{&Settings::BBI1, 14}, {&Settings::BBI2, 4}}},
      {"PROGRFARBE=LIGHTRED", {{&Settings::BBI1, 12}, {&Settings::BBI2, 0}}},
      {"TITELFARBE=15;1", {{&Settings::BBT1, 15}, {&Settings::BBT2, 1}}},
      {"Hilfefarbe=Blau auf Hellgrau", {{&Settings::BBT1, 1}, {&Settings::BBT2, 7}}},
      {"RAHMEN=4", {{&Settings::MKBDR, 4}}},
      {"RAHMENFARBE=ROT", {{&Settings::MKBDR, 4}}},
      {"RAHMEN=", {{&Settings::MKBDR, 0}}},
      {"RAHMEN=5,,7", {{&Settings::MKBDR, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    run({c.line, "Text"});
    // The directive line goes even when its value is empty or 0.
    EXPECT_EQ(document(), Lines{"Text"});
    for (const auto& e : c.expect) EXPECT_EQ(p.set.*e.field, e.value);
  }
}

TEST_F(DirectivePass, TextDirectivesKeepCaseAndBlanksOfTheStoredLine) {
  // Blanks before the keyword are skipped, those after the equals sign belong to the text. Only
  // the first equals sign divides the line, so the end text keeps its own.
  run({"   Titel=Hallo Welt", "HILFETEXT= F1 Hilfe, Esc Ende ", "ende=Gr\x81\xE1 Gott=Servus", "Text"});
  EXPECT_EQ(p.set.BBTI, "Hallo Welt");
  EXPECT_EQ(p.set.BBHI, " F1 Hilfe, Esc Ende ");
  EXPECT_EQ(p.set.BBEN, "Gr\x81\xE1 Gott=Servus");
  EXPECT_EQ(document(), Lines{"Text"});

  // An empty value counts too: TITEL= clears the title set three lines above it.
  run({"TITELTEXT=A", "hilfe=b", "ENDETEXT=C", "TITEL=", "Text"});
  EXPECT_EQ(p.set.BBTI, "");
  EXPECT_EQ(p.set.BBHI, "b");
  EXPECT_EQ(p.set.BBEN, "C");
}

TEST_F(DirectivePass, LaterDirectiveOverwritesAndSinglePartKeepsTheOther) {
  // GELB names only a text colour, so 14 replaces 15 while the background 4 from the first line
  // stays.
  run({"FARBE=WEISS AUF ROT", "FARBE=GELB", "Text"});
  EXPECT_EQ(p.set.BBTF, 14);
  EXPECT_EQ(p.set.BBFA, 4);
}

TEST_F(DirectivePass, RemovesCommentsAndBlankLinesOnlyInTheHeader) {
  // REMARK goes as well, so a comment needs no blank after REM. Of ten lines the last four stay,
  // and the late ZEILEN=10 does not replace the 30.
  run({"", "REM Kommentar", "   rem klein", "REMARK", "ZEILEN=30", "", "Erste Zeile", "", "REM gezeigt", "ZEILEN=10"});
  EXPECT_EQ(document(), (Lines{"Erste Zeile", "", "REM gezeigt", "ZEILEN=10"}));
  EXPECT_EQ(p.set.BBZE, 30);
  // Lines past the new ANZ must read as empty, or old copies of the lines moved up would remain in
  // the store.
  for (int n = p.doc.ANZ + 1; n <= LineStore::kCapacity; ++n) ASSERT_EQ(p.doc.T(n), "") << "line " << n;
}

TEST_F(DirectivePass, LinesThatAreNoDirectiveEndTheHeader) {
  // Near misses: a blank before the equals sign, a keyword too long or too short, no equals sign,
  // no keyword. A tab or byte 0xFF in front is not skipped as a blank is.
  const std::string first_lines[] = {
      "FARBE = BLAU", "FARBEN=BLAU", "ZEILEN", "TITELFARB=1", "=5", "\tZEILEN=5", "\xFFZEILEN=5", "Hallo",
  };
  for (const auto& line : first_lines) {
    SCOPED_TRACE("line \"" + line + "\"");
    run({line, "ZEILEN=30"});
    EXPECT_EQ(document(), (Lines{line, "ZEILEN=30"}));
    EXPECT_EQ(p.set.BBZE, 25);
    EXPECT_EQ(p.set.BBTF, 7);
  }
}

TEST_F(DirectivePass, DocumentOfHeaderLinesOnlyBecomesEmpty) {
  const Lines documents[] = {
      {"ZEILEN=43", "REM nur Kopf", "", "   "},
      {""},  // an empty file loads as one empty line
      {},
  };
  for (const auto& lines : documents) {
    SCOPED_TRACE(lines.size());
    run(lines);
    EXPECT_EQ(p.doc.ANZ, 0);
    for (int n = 1; n <= LineStore::kCapacity; ++n) ASSERT_EQ(p.doc.T(n), "") << "line " << n;
  }
  EXPECT_EQ(p.set.BBZE, 25);

  // With every line of the store a directive, the pass must stop at the end of the store and not
  // wait for a text line.
  Lines full(LineStore::kCapacity, "PROZENT=1");
  run(full);
  EXPECT_EQ(p.doc.ANZ, 0);
  EXPECT_EQ(p.set.BBPR, 1);
}

struct Rgb3 {
  // The place in the palette set, not always the colour number: in the cases colour 1 is entry 1,
  // but 6 is 20, 14 is 62 and 15 is 63. The border uses entry 16.
  int entry;
  int r, g, b;
};

struct PaletteCase {
  std::string line;
  std::vector<Rgb3> changed;  // entries of set 2 that change; every other byte stays
  int F2;                     // F2 afterwards (the fixture starts it at 0)
  int MKBDR;
};

TEST_F(DirectivePass, PaletteAndBorderWriteSetTwo) {
  // Percentages scale to 63, so 50% gives 31; plain numbers keep their low byte, so 300 gives 44
  // and -1 gives 255. Missing parts are 0, but a colour number alone, or one outside 0 to 15,
  // changes nothing. A border of one value is a colour number for MKBDR; with more parts it is
  // written to entry 16 and MKBDR becomes 16.
  const PaletteCase cases[] = {
      {"PALETTE=BLAU,0,0,100%", {{1, 0, 0, 63}}, 1, 0},
      {"pal=gelb, 50%, 25%, 0", {{62, 31, 15, 0}}, 62, 0},
      {"PAL=6/1/2/3", {{20, 1, 2, 3}}, 20, 0},
      {"PAL=15,10", {{63, 10, 0, 0}}, 63, 0},
      {"PALETTE=1,300,-1", {{1, 44, 255, 0}}, 1, 0},
      {"PALETTE=1", {}, 0, 0},
      {"PALETTE=", {}, 0, 0},
      {"PALETTE=16,1,2,3", {}, 0, 0},
      {"PALETTE=-1,1,2,3", {}, 0, 0},
      {"RAHMEN=63,0,0", {{16, 63, 0, 0}}, 0, 16},
      {"RAHMENFARBE=10 AUF 20", {{16, 10, 20, 0}}, 0, 16},
      {"RAHMEN=4", {}, 0, 4},
      {"RAHMEN=", {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    p.set = Settings{};
    p.F2 = 0;
    load({c.line, "Text"});
    PaletteSets expected;
    // No case expects 42, so a write to a wrong entry, component or set shows up when all bytes
    // are compared. The fill comes after load() and replaces run(), which would reset the palette.
    for (auto& set : p.PAL.bytes)
      for (auto& entry : set) entry = {42, 42, 42};
    expected = p.PAL;
    for (const auto& e : c.changed) {
      // The indices are the component from 1 to 3, the entry and the set.
      expected(1, e.entry, 2) = static_cast<std::uint8_t>(e.r);
      expected(2, e.entry, 2) = static_cast<std::uint8_t>(e.g);
      expected(3, e.entry, 2) = static_cast<std::uint8_t>(e.b);
    }
    directive_pass(p);
    EXPECT_EQ(document(), Lines{"Text"});
    EXPECT_EQ(p.PAL.bytes, expected.bytes);
    EXPECT_EQ(p.F2, c.F2);
    EXPECT_EQ(p.set.MKBDR, c.MKBDR);
  }
}

}  // namespace
}  // namespace vz
