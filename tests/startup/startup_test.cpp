#include "startup/startup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "startup/command_line.hpp"
#include "support/golden.hpp"
#include "support/harness.hpp"

namespace vz {
namespace {

using testing::compare_golden;
using testing::ProgramRun;
using testing::row_text;
using testing::screen_text;

const Key esc = ordinary_key(27);

TEST(CommandLine, SwitchesAndBlanksAreCleanedUp) {
  struct Case {
    std::string command_line;
    std::string file;  // the file that must be shown (its text is its name)
    bool quick;
  };
  // All the names exist in each run, so a path cut at the wrong place would show another file's
  // text or the help file.
  const std::vector<std::string> files{"MYFILE.TXT",      "AB.TXT",      "DOC.TXT",  "MERU.HLP",
                                       "docs/quotes.txt", "docs/q1.txt", "A/QB.TXT", "docs/_q.txt"};
  for (const auto& c : std::vector<Case>{
           {"my file.txt", "MYFILE.TXT", false},
           {"AB.TXT/Q", "AB.TXT", true},
           {"\tdoc.txt /q", "DOC.TXT", true},
           {"/Q", "MERU.HLP", true},
           {"/q/q", "MERU.HLP", true},
           // "/Q" that begins a file or folder name belongs to the path.
           {"docs/quotes.txt", "docs/quotes.txt", false},
           {"docs/q1.txt /q", "docs/q1.txt", true},
           {"a/qb.txt", "A/QB.TXT", false},
           {"docs\\_q.txt", "docs/_q.txt", false},
       }) {
    ProgramRun run;
    for (const auto& name : files) run.folder.write(name, name + "\r\n");
    run.key(esc);
    ASSERT_EQ(run.run(c.command_line), 0) << c.command_line;
    // Each file holds its own name, so the start of the first row tells which file was opened.
    // Only the prefix is compared because the row is filled up to the screen width.
    EXPECT_EQ(row_text(run.screens.at(0).screen, 0).substr(0, c.file.size()), c.file) << c.command_line;
    // Quick mode: no wait at all; otherwise the delay was calibrated and the fades waited.
    EXPECT_EQ(run.machine.stopwatch.sleeps == 0, c.quick) << c.command_line;
  }
}

// "/Q" followed by a byte that can continue a name is part of the path; before "-?" it is the
// quick switch. The name as typed keeps its letter case, without the switches.
TEST(CommandLine, QuickSwitchOrPartOfAName) {
  const struct {
    std::string text;
    std::string argument;
    std::string typed;
    bool quick;
  } cases[] = {
      {"docs/qa.txt", "DOCS/QA.TXT", "docs/qa.txt", false},
      {"docs/Qz.txt", "DOCS/QZ.TXT", "docs/Qz.txt", false},
      {"docs/q\x87.txt", "DOCS/Q\x80.TXT", "docs/q\xC3\xA7.txt", false},
      {"docs/q0.txt", "DOCS/Q0.TXT", "docs/q0.txt", false},
      {"docs/q.txt", "DOCS/Q.TXT", "docs/q.txt", false},
      {"/Q-?", "-?", "-?", true},
      {"Doc.txt/q", "DOC.TXT", "Doc.txt", true},
      {"my notes.txt /q", "MYNOTES.TXT", "my notes.txt", true},
      {std::string("\0.txt", 5), std::string("\0.TXT", 5), "?.txt", false},
  };
  for (const auto& c : cases) {
    const CommandLine line = read_command_line(c.text);
    EXPECT_EQ(line.argument, c.argument) << c.text;
    EXPECT_EQ(line.typed, c.typed) << c.text;
    EXPECT_EQ(line.quick, c.quick) << c.text;
  }
}

// The name in the notes is the name as typed, in UTF-8, also where code page 437 lacks one of its
// characters (that name names no file); a control character or a byte that is no UTF-8 shows as "?".
TEST(CommandLine, TypedNameKeepsWhatCodePage437Lacks) {
  const struct {
    std::vector<std::string> arguments;
    std::string typed;
  } cases[] = {
      {{"€.txt"}, "€.txt"},          {{"Größe €", "/q"}, "Größe €"},  {{"a€", "b™.txt"}, "a€ b™.txt"},
      {{"bad\xFF.txt"}, "bad?.txt"}, {{"c1\xC2\x85.txt"}, "c1?.txt"},
  };
  for (const auto& c : cases) {
    const CommandLine line = typed_command_line(c.arguments);
    EXPECT_EQ(line.typed, c.typed) << c.arguments[0];
    EXPECT_NE(line.argument.find('\0'), std::string::npos) << c.arguments[0];
  }
}

// Names arrive in code page 437 from the command line's conversion; one with a character that
// code page 437 lacks names no file, even where a file of that name exists.
TEST(CommandLine, NamesAreCodePageTextFromTheTypedCharacters) {
  ProgramRun run;
  run.folder.write("\xc3\xa4pfel.txt", "apples\r\n");
  run.key(esc);
  ASSERT_EQ(run.run(typed_command_line(std::vector<std::string>{"\xc3\x84PFEL.TXT", "/q"})), 0);
  EXPECT_EQ(row_text(run.screens.at(0).screen, 0).substr(0, 6), "apples");

  ProgramRun foreign;
  foreign.folder.write("\xe2\x82\xac.txt", "euro\r\n");
  foreign.folder.write("a.txt", "fallback\r\n");
  foreign.key(esc);
  ASSERT_EQ(foreign.run(typed_command_line(std::vector<std::string>{"\xe2\x82\xac.txt", "/q"})), 0);
  EXPECT_EQ(row_text(foreign.screens.at(0).screen, 0).substr(0, 8), "fallback");
}

// The arguments as a Linux shell passes them, taken as the viewer's entry takes them: what is shown (the file's text is
// its name, or the first line printed for an answer), the exit code, and whether the run was quick.
TEST(CommandLine, ArgumentsGiveTheFileAndTheSwitches) {
  struct Case {
    std::vector<std::string> args;
    std::string shown;
    int code;
    bool quick;
  };
  const std::vector<std::string> files{"DOC.TXT", "my notes.txt", "README", "MERU.HLP", "--odd.txt", "-", "--"};
  for (const auto& c : std::vector<Case>{
           {{"/Q", "doc.txt"}, "DOC.TXT", 0, true},
           {{"doc.txt", "/q"}, "DOC.TXT", 0, true},
           {{"doc.txt/Q"}, "DOC.TXT", 0, true},
           {{"/q", "my notes.txt"}, "my notes.txt", 0, true},
           {{"my", "notes.txt"}, "MERU.HLP", 0, false},  // the blank between arguments goes: MYNOTES.TXT
           {{"readme"}, "README", 0, false},
           {{"READ*"}, "README", 0, false},  // a dotless pattern that matches a file opens it
           {{}, "MERU.HLP", 0, false},
           {{"--", "--odd.txt"}, "--odd.txt", 0, false},
           {{"--", "-", "/q"}, "-", 0, true},
           {{"--", "--"}, "--", 0, false},
           {{"-h", "/q"}, "-H\\", 7, true},  // not alone: a DOS name
           {{"--help"}, "Usage: videziza [FILE] [/Q]", 0, false},
           {{"-h"}, "Usage: videziza [FILE] [/Q]", 0, false},
           {{"--version"}, "videziza " VIDEZIZA_VERSION, 0, false},
           {{"--verbose", "doc.txt"}, "videziza: unknown option --verbose", 2, false},
           {{"doc.txt", "--version"}, "videziza: unknown option --version", 2, false},
           {{"--help", "/?"}, "videziza: unknown option --help", 2, false},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ProgramRun run;
    for (const auto& name : files) run.folder.write(name, name + "\r\n");
    run.key(esc);
    const CommandLine line = typed_command_line(c.args);
    ASSERT_EQ(run.run(line), c.code);
    if (!run.screens.empty()) {
      EXPECT_EQ(row_text(run.screens.at(0).screen, 0).substr(0, c.shown.size()), c.shown);
      EXPECT_EQ(run.machine.stopwatch.sleeps == 0, c.quick);
    } else {
      ASSERT_FALSE(run.machine.console.log.empty());
      EXPECT_EQ(run.machine.console.log[0].second.substr(0, c.shown.size()), c.shown);
    }
    EXPECT_EQ(line.quick, c.quick);
  }
}

// The help names every variable of the environment that the program reads.
TEST(CommandLine, HelpNamesEveryVariableTheProgramReads) {
  ProgramRun run;
  ASSERT_EQ(run.run("--help"), 0);
  std::string help;
  for (const auto& [stream, text] : run.machine.console.log) help += text + "\n";
  std::vector<std::string> variables{"NO_COLOR"};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VIDEZIZA_SOURCE_DIR "/src")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), {}};
    for (auto at = source.find("\"VIDEZIZA_"); at != std::string::npos; at = source.find("\"VIDEZIZA_", at + 1))
      variables.push_back(source.substr(at + 1, source.find('"', at + 1) - at - 1));
  }
  ASSERT_GT(variables.size(), 5u);
  for (const std::string& v : variables) EXPECT_NE(help.find("  " + v + " "), std::string::npos) << v;
  EXPECT_NE(help.find("Help file: MERU.HLP in the current folder"), std::string::npos) << help;
  EXPECT_NE(help.find("Keys: Esc, F10 or Alt+X leave;"), std::string::npos) << help;
}

// "-" alone is standard input, which the headless machine does not have: the document is empty,
// and a note says why.
TEST(CommandLine, DashAloneIsStandardInput) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"-"}, {"/q", "-"}, {"-", "/Q"}}) {
    const CommandLine line = read_command_line(std::span<const std::string>(args));
    EXPECT_TRUE(line.dash);
    EXPECT_EQ(line.argument, "");
  }
  // A dash counts as standard input only as the sole argument besides /Q; after -- it is a file
  // name.
  for (const auto& args : std::vector<std::vector<std::string>>{{"-", "x"}, {"--", "-"}, {"-x"}})
    EXPECT_FALSE(read_command_line(std::span<const std::string>(args)).dash) << args.back();

  ProgramRun run;
  run.folder.write("MERU.HLP", "help\r\n");
  run.key(esc);
  // The temporary vector that the span points into lives until the end of the full expression, so
  // it is still there while the program runs.
  ASSERT_EQ(run.run(read_command_line(std::span<const std::string>(std::vector<std::string>{"-", "/q"}))), 0);
  // Blanks here, not "help", show that an unreadable standard input does not fall back to
  // MERU.HLP.
  EXPECT_EQ(row_text(run.screens.at(0).screen, 0).substr(0, 4), "    ");
  EXPECT_EQ(run.machine.files.take_notes(),
            std::vector<std::string>{"- cannot be read (Bad file descriptor); shown empty"});
}

// The folder is empty, so a run that went on to look for a document would end with 7, as in the
// next test, and not with 0.
TEST(CommandLine, UsageSwitchAnywhereEndsWithZeroBeforeAnyFileIsLookedFor) {
  for (const char* line : {"/?", "-?", "readme.txt-?", "/q /?", "/q-?"}) {
    ProgramRun run;
    EXPECT_EQ(run.run(line), 0) << line;
    EXPECT_TRUE(run.screens.empty());
  }
}

TEST(StartupErrors, NotFoundAndLoadErrorEndWithSevenInTheStartupScreen) {
  ProgramRun missing;
  EXPECT_EQ(missing.run("NOPE.TXT /Q"), 7);
  EXPECT_EQ(missing.machine.video.columns(), 80);
  EXPECT_EQ(row_text(missing.machine.video, 0).substr(0, 9), "NOPE.TXT ");
  EXPECT_EQ(row_text(missing.machine.video, 1).substr(0, 30), "Error: File MERU.HLP was not f");
  EXPECT_EQ(missing.machine.video.cursor_row(), 3);

  ProgramRun too_long;
  too_long.folder.write("WIDE.TXT", "ZEILEN=50\r\n" + std::string(101, 'x') + "\r\n");
  EXPECT_EQ(too_long.run("wide.txt /Q"), 7);
  // The header asks for 50 rows, but the load fails on the line of 101 characters before that
  // takes effect, so the error appears on the 25-row startup screen.
  EXPECT_EQ(too_long.machine.video.rows(), 25);
  EXPECT_EQ(row_text(too_long.machine.video, 0).substr(0, 21), "Error: WIDE.TXT is no");
}

TEST(Startup, FirstPageIsDrawnInBlackAndFadedInToPaletteSetTwo) {
  ProgramRun run;
  run.folder.write("DOC.TXT", "PALETTE=BLAU,0,0,100%\r\nRAHMEN=63,0,0\r\ntext\r\n");
  std::vector<TextAdapter> at_sleep;
  run.key(esc);
  ASSERT_EQ(run.run("DOC.TXT"), 0);
  const TextAdapter& first = run.screens.at(0).screen;
  // Palette levels run from 0 to 63, so 100% becomes 63. The border colour is given as three
  // levels and gets entry 16 for itself, while entry 7, which the header does not mention, holds
  // the usual light grey.
  EXPECT_EQ(first.palette(1), (Rgb666{0, 0, 63}));
  EXPECT_EQ(first.palette(16), (Rgb666{63, 0, 0}));
  EXPECT_EQ(first.border_entry(), 16);
  EXPECT_EQ(first.palette(7), (Rgb666{42, 42, 42}));
  EXPECT_FALSE(first.cursor_visible());
  // Calibration (4 reads), then 64 fade-in waits before the first key, 64 fade-out waits after.
  EXPECT_EQ(run.machine.stopwatch.sleeps, 128);
}

TEST(Startup, BorderShowsTheEntryOfItsColour) {
  ProgramRun run;
  run.folder.write("DOC.TXT", "RAHMEN=GELB\r\ntext\r\n");
  run.key(esc);
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  // A border colour given by name uses the palette entry that already belongs to it, here 62,
  // instead of entry 16 as for three levels.
  EXPECT_EQ(run.screens.at(0).screen.border_entry(), 62);
}

TEST(Startup, RowsAndColumnsComeFromTheCharacterSetAndTheWidthRule) {
  struct Case {
    std::string header;
    int rows;
    int columns;
  };
  // Row counts follow from the glyph height, 400 / rows kept within 8 to 32. For 43 the height is
  // 9 and 400 / 9 gives 44 rows; for 5 the height 80 is cut to 32, which gives 12; 0 and -3 end at
  // height 8 and 50 rows. A width of up to 55 gives 40 columns, and 56 gives 80.
  for (const auto& c : std::vector<Case>{{"ZEILEN=43", 44, 80},
                                         {"ZEILEN=50", 50, 80},
                                         {"H\x99HE=28", 28, 80},
                                         {"ZEILEN=5", 12, 80},
                                         {"ZEILEN=0", 50, 80},
                                         {"ZEILEN=-3", 50, 80},
                                         {"SPALTEN=55", 25, 40},
                                         {"SPALTEN=56", 25, 80},
                                         {"BREIT=0", 25, 40}}) {
    ProgramRun run;
    run.folder.write("DOC.TXT", c.header + "\r\nTITEL=t\r\nHILFE=h\r\ntext\r\n");
    run.key(esc);
    ASSERT_EQ(run.run("DOC.TXT /Q"), 0) << c.header;
    const TextAdapter& screen = run.screens.at(0).screen;
    EXPECT_EQ(screen.rows(), c.rows) << c.header;
    EXPECT_EQ(screen.columns(), c.columns) << c.header;
    // The help bar is on the last row the character set gives.
    EXPECT_EQ(row_text(screen, c.rows - 1).substr(0, 3), " h ") << c.header;
  }
}

// The name becomes part of the test's name, so it may hold only letters and digits and must be
// unique. The document is in code page 437 bytes, not UTF-8.
struct GoldenCase {
  const char* name;
  const char* file;
  std::string document;
  const char* command_line;
  int columns;
  const char* fixture;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoldenCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const GoldenCase& c, std::ostream* out) {
  *out << c.name;
}

std::string formatted_document() {
  // The literal is split after \x9A because a hex escape takes in every hex digit that follows:
  // the C of CKEN would otherwise become part of the number.
  std::string doc =
      "REM a formatted document\r\n"
      "TITEL=Handbuch der Farben\r\n"
      "HILFE=Esc Ende  PgUp/PgDn Bl\x84ttern\r\n"
      "FARBE=WEISS AUF BLAU\r\n"
      "TITELFARBE=SCHWARZ AUF HELLZYAN\r\n"
      "PROZENT=2\r\n"
      "EINR\x9A"
      "CKEN=2\r\n"
      "\r\n"
      "[14,1 Kapitel 1\r\n"
      "Gew\x94hnlicher Text in Wei\xE1 auf Blau.\r\n"
      "[12,0 Rot auf Schwarz\r\n"
      "[10 Hellgr\x81n auf der Textfarbe\r\n"
      "[0,7\r\n";
  // Forty lines are more than the 25 rows can hold, so the first screen shows only part of the
  // document.
  for (int n = 1; n <= 40; ++n) doc += "Zeile " + std::to_string(n) + "\r\n";
  return doc;
}

// The cases cover a file without a header, whose control bytes must appear as glyphs, one with
// bars, a percentage and coloured lines, and one at 40 columns with a title and a line too long
// for the width.
const GoldenCase kGoldenCases[] = {
    {"PlainDocument", "PLAIN.TXT",
     "A plain text file\r\n\r\n\tTabbed to column 9\r\nBytes \x01\x02\x1b[31m and \xb0\xb1\xb2\xdb show as glyphs\r\n"
     "[not a prefix? yes it is\r\n",
     "plain.txt /q", 80, "golden_plain.txt"},
    {"FormattedDocumentWithBarsPercentageAndColouredLines", "HANDBUCH.DOC", formatted_document(), "handbuch.doc /Q", 80,
     "golden_formatted.txt"},
    {"FortyColumnDocument", "SMALL.TXT",
     "BREITE=40\r\nTITEL=Vierzig Spalten breit, mit einem langen Titel\r\nFARBE=GELB AUF GR\x9AN\r\n"
     "Forty columns: each line is cut at the right edge of the screen.\r\n[15,4 White on red\r\n",
     "SMALL.TXT /Q", 40, "golden_forty.txt"},
};

class GoldenScreen : public ::testing::TestWithParam<GoldenCase> {};

// The first screen of each document, compared with its fixture.
TEST_P(GoldenScreen, FirstScreenMatchesTheFixture) {
  const GoldenCase& c = GetParam();
  ProgramRun run;
  run.folder.write(c.file, c.document);
  run.key(esc);
  ASSERT_EQ(run.run(c.command_line), 0);
  const TextAdapter& screen = run.screens.at(0).screen;
  EXPECT_EQ(screen.columns(), c.columns);
  // compare_golden returns an empty string on a match and otherwise a description of the
  // difference, which this check then prints.
  EXPECT_EQ(compare_golden(screen_text(screen), c.fixture), "");
}

INSTANTIATE_TEST_SUITE_P(Documents, GoldenScreen, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& golden) {
                           // Replaces the default numbering of the cases, so that a test can be
                           // picked by its name in a filter.
                           return std::string(golden.param.name);
                         });

}  // namespace
}  // namespace vz
