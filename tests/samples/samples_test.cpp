// The documents shipped with the viewer: its help file MERU.HLP and the samples. Each must load
// without a start-up error and its header must give what the document says it gives.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/program.hpp"
#include "directives/directive_pass.hpp"
#include "document/line_view.hpp"
#include "document/loader.hpp"
#include "platform/headless/headless.hpp"

namespace vz {
namespace {

const std::string kRepo = VIDEZIZA_SOURCE_DIR;

// One colour a document's header sets: the palette entry, 0 to 63, and its red, green and blue.
struct PaletteChange {
  int entry;
  Rgb666 rgb;
};

struct ShippedDocument {
  std::string folder;                       // relative to the repository
  std::string name;                         // as the command line would give it, upper case
  // Settings not named in an entry keep their defaults, so the comparison also catches a header
  // that changes something it should not.
  Settings expected;                        // every setting after the header pass
  std::string first_line;                   // the start of the first line shown: the header ended where meant
  std::vector<PaletteChange> palette = {};  // entries of PAL set 2 that differ from set 1
};

// The expectations repeat what the files' headers say, so a sample and its entry here must change
// together. Designated initialisers have to follow the order in which Settings declares its
// members.
std::vector<ShippedDocument> shipped_documents() {
  return {
      {"", "MERU.HLP",
       Settings{.BBTI = "Videziza - the colour text viewer - Help",
                .BBHI = "Esc Exit  Up/Dn PgUp/PgDn Home/End  H Help  S Save  P Print  Space Saver",
                .BBEN = "Videziza - start it with a file name, or with /? for its command line.",
                .BBTF = 7,
                .BBFA = 1,
                .BBER = 1,
                .BBPR = 2,
                .BBI1 = 15,
                .BBI2 = 3,
                .MKBDR = 1,
                .BBT1 = 0,
                .BBT2 = 11},
       "[15,1 \xC9\xCD\xCD"},
      {"samples", "PLAIN.TXT", Settings{}, "A plain text file"},
      {"samples", "ROWS43.TXT",
       Settings{.BBZE = 43,
                .BBTI = "ROWS43.TXT - ZEILEN=43 gives a screen of 44 rows",
                .BBHI = "Row 44: the help bar            Esc Exit",
                .BBEN = ""},
       "  2 \xB3 Every line"},
      {"samples", "ROWS50.TXT",
       Settings{.BBZE = 50,
                .BBTI = "ROWS50.TXT - ZEILEN=50 gives 50 rows",
                .BBHI = "Row 50: the help bar            Esc Exit",
                .BBEN = ""},
       "  2 \xB3 Every line"},
      {"samples", "COLS40.TXT",
       Settings{.BBSP = 40,
                .BBTI = "COLS40.TXT - SPALTEN=40",
                .BBHI = "Esc Exit  H Help  S Save  P Print",
                .BBEN = "",
                .BBTF = 14},
       "1234567890"},
      {"samples",
       "PALETTE.TXT",
       Settings{.BBTI = "PALETTE.TXT - colours of one's own: PALETTE and RAHMENFARBE",
                .BBHI = "Esc Exit",
                .BBEN = "",
                .MKBDR = 16},
       "The header of this file",
       {{1, {0, 0, 12}}, {16, {0, 31, 31}}, {20, {63, 40, 0}}, {58, {12, 63, 12}}, {61, {63, 20, 40}}}},
      {"samples", "BLINK.TXT",
       Settings{.BBTI = "BLINK.TXT - BLINKEN=JA", .BBHI = "Esc Exit", .BBEN = "", .BBBL = 1, .BBT1 = 15, .BBT2 = 4},
       "With BLINKEN=JA"},
      {"samples", "LONG.TXT",
       Settings{.BBTI = "LONG.TXT - the characters of code page 437",
                .BBHI = "Esc Exit  Up/Dn  PgUp/PgDn  Home/End  S Save  P Print",
                .BBEN = "",
                .BBER = 4,
                .BBPR = 2},
       "This document is longer"},
      {"samples", "GERMAN.TXT",
       Settings{.BBZE = 30,
                .BBTI = "GERMAN.TXT - andere Schreibweisen",
                .BBHI = "Esc Ende   Bild auf/ab   S Speichern   P Drucken",
                .BBEN = "Auf Wiedersehen!",
                .BBTF = 15,
                .BBER = 2,
                .BBI1 = 14,
                .BBI2 = 8,
                .MKBDR = 4,
                .BBT2 = 3},
       "[14,1 \xCD\xCD Other spellings"},
  };
}

// Binary mode keeps CR and LF as they are on disk. A file that cannot be opened gives an empty
// string, which the caller's size check turns into a failure.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Field by field, so that a failure names the setting that differs. A setting added to Settings is
// checked only once it has a line here.
void expect_settings(const Settings& got, const Settings& want) {
  EXPECT_EQ(got.BBZE, want.BBZE);
  EXPECT_EQ(got.BBSP, want.BBSP);
  EXPECT_EQ(got.BBTI, want.BBTI);
  EXPECT_EQ(got.BBHI, want.BBHI);
  EXPECT_EQ(got.BBEN, want.BBEN);
  EXPECT_EQ(got.BBTF, want.BBTF);
  EXPECT_EQ(got.BBFA, want.BBFA);
  EXPECT_EQ(got.BBER, want.BBER);
  EXPECT_EQ(got.BBPR, want.BBPR);
  EXPECT_EQ(got.BBBL, want.BBBL);
  EXPECT_EQ(got.BBI1, want.BBI1);
  EXPECT_EQ(got.BBI2, want.BBI2);
  EXPECT_EQ(got.MKBDR, want.MKBDR);
  EXPECT_EQ(got.BBT1, want.BBT1);
  EXPECT_EQ(got.BBT2, want.BBT2);
}

TEST(SamplesAndHelpFile, HeadersGiveWhatTheDocumentsPromise) {
  for (const ShippedDocument& d : shipped_documents()) {
    SCOPED_TRACE(d.name);
    // The machine starts in the document's own folder, so the argument can be the bare name;
    // MERU.HLP lies in the repository's root.
    HeadlessMachine machine(d.folder.empty() ? kRepo : kRepo + "/" + d.folder);
    Platform platform = machine.platform();
    Program p(platform);
    // The block holds three bytes an entry, while PAL counts its components from 1: green of entry
    // 20 is byte 3 * 20 + 2 - 1 = 61. Both sets start equal, so a later difference in set 2 comes
    // from the document.
    const auto found = machine.video.read_palette_block();
    for (int n = 0; n < 64; ++n)
      for (int c = 1; c <= 3; ++c) p.PAL(c, n, 1) = p.PAL(c, n, 2) = found[static_cast<std::size_t>(3 * n + c - 1)];
    p.argument = d.name;

    // Loading comes before the directive pass, which works on the loaded lines. A failed ASSERT
    // leaves the whole test, so the documents after this one are then not checked.
    ASSERT_TRUE(load_document(p));
    EXPECT_TRUE(machine.console.log.empty());
    directive_pass(p);

    expect_settings(p.set, d.expected);
    ASSERT_GT(p.doc.ANZ, 0);
    EXPECT_EQ(p.doc.T(1).substr(0, d.first_line.size()), d.first_line);

    for (int entry = 0; entry < 64; ++entry) {
      // Set 1 is the reference for entries the document does not list, so an unlisted change in
      // set 2 fails as well as a missing one.
      const Rgb666 was{p.PAL(1, entry, 1), p.PAL(2, entry, 1), p.PAL(3, entry, 1)};
      Rgb666 want = was;
      for (const PaletteChange& change : d.palette)
        if (change.entry == entry) want = change.rgb;
      EXPECT_EQ((Rgb666{p.PAL(1, entry, 2), p.PAL(2, entry, 2), p.PAL(3, entry, 2)}), want) << "entry " << entry;
    }

    // Nothing is cut at the right edge: every line fits the screen after its indentation, and
    // the percentage leaves the bar texts whole.
    const int columns = p.set.BBSP <= 55 ? 40 : 80;
    // Measures the text as viewed, not the raw line. GERMAN.TXT, indented by 2, may show at most
    // 78 characters a line.
    for (int n = 1; n <= p.doc.ANZ; ++n)
      EXPECT_LE(p.set.BBER + static_cast<int>(view_line(p.doc.T(n)).text.size()), columns) << "line " << n;
    // Two columns are always set aside and five more when BBPR is not 0. The help bar of MERU.HLP,
    // with BBPR 2, has 80 - 2 - 5 = 73 columns for its 72 characters.
    const int bar_room = columns - 2 - (p.set.BBPR != 0 ? 5 : 0);
    EXPECT_LE(static_cast<int>(p.set.BBTI.size()), bar_room);
    EXPECT_LE(static_cast<int>(p.set.BBHI.size()), bar_room);
  }
}

// The files are kept byte for byte: CR LF after every line, no LF alone, none of the bytes that
// would end a line or the file early.
TEST(SamplesAndHelpFile, FilesHaveDosLineEnds) {
  for (const ShippedDocument& d : shipped_documents()) {
    SCOPED_TRACE(d.name);
    const std::string bytes = read_bytes(kRepo + "/" + (d.folder.empty() ? "" : d.folder + "/") + d.name);
    // Must come before the substr below: with fewer than two bytes, size() - 2 would wrap round to
    // a huge position and substr would throw.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    int lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == '\r') {
        // The bound is tested first, so a CR as the very last byte fails here without reading past
        // the end.
        ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "CR without LF at byte " << i;
        ++lines;
        // Steps over the LF of the pair, so the other branch meets only an LF that has no CR
        // before it.
        ++i;
      } else {
        ASSERT_NE(b, '\n') << "LF without CR at byte " << i;
        ASSERT_NE(b, 26) << "Ctrl+Z at byte " << i;
      }
    }
    // Header lines count too, since this is the whole file. Every line ends in CR LF, so the pairs
    // counted are the lines.
    EXPECT_LE(lines, LineStore::kCapacity);
  }
}

}  // namespace
}  // namespace vz
