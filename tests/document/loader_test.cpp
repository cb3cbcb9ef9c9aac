#include "document/loader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/program.hpp"
#include "platform/headless/headless.hpp"
#include "support/temp_folder.hpp"

namespace vz {
namespace {

using namespace std::string_literals;
using testing::TempFolder;

const std::string kTooLong2 = "characters long. Ensure the specified file name is correct.";

class LoaderTest : public ::testing::Test {
 protected:
  // Loads the bytes as DOC.TXT; the lines T(1) to T(ANZ), or nothing when the load was refused.
  std::optional<std::vector<std::string>> load(const std::string& bytes, const std::string& name = "DOC.TXT") {
    dir.write("doc.txt", bytes);
    Program p(pc);
    p.argument = name;
    if (!load_document(p)) return std::nullopt;
    std::vector<std::string> lines;
    for (int n = 1; n <= p.doc.ANZ; ++n) lines.emplace_back(p.doc.T(n));
    for (int n = p.doc.ANZ + 1; n <= LineStore::kCapacity; ++n) EXPECT_EQ(p.doc.T(n), "") << n;
    return lines;
  }

  TempFolder dir;
  HeadlessMachine machine{dir.path()};
  Platform pc = machine.platform();
};

using Lines = std::vector<std::string>;

std::string numbered_text(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) text += "L" + std::to_string(n) + "\r\n";
  return text;
}

TEST_F(LoaderTest, SplitsLinesAsTheDosReaderDoes) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {""}},
      {"\x1A"
       "abc\r\n",
       {""}},
      {"abc", {"abc"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a\n", "b"}},
      {"a\nb\r\nc", {"a\nb", "c"}},
      {"\n\n", {"\n\n"}},
      {"ab\x1A"
       "cd\r\nef",
       {"ab"}},
      {"ab\r\n\x1A"
       "cd",
       {"ab"}},
      {"ab\r\x1A", {"ab"}},
      {"   \t \r\n\t\t\r\nx  \t", {"", "", "x"}},
      {"a b \r\n", {"a b"}},
      {"\0\xFF\x1B\x7F"s, {"\0\xFF\x1B\x7F"s}},
  };
  for (const auto& c : cases) EXPECT_EQ(load(c.bytes), c.lines) << ::testing::PrintToString(c.bytes);
  EXPECT_TRUE(machine.console.log.empty());
}

TEST_F(LoaderTest, ExpandsTabsToStopsOfEight) {
  const std::string b8(8, ' ');
  const struct {
    std::string line;
    std::string expanded;
  } cases[] = {
      {"a\tb", "a       b"},
      {"\tx", b8 + "x"},
      {"abcdefgh\tx", "abcdefgh" + b8 + "x"},
      {"a\tb\tc", "a       b       c"},
      {"\t\tx", b8 + b8 + "x"},
      // Formatted lines count the stops from the first blank, where the visible text starts.
      {"[14 \tx", "[14 " + b8 + "x"},
      {"[14,1 ab\tc", "[14,1 ab      c"},
      {"[1\tx", "[1      x"},
      // The first blank after the tab: X2 = 4 - 6, so the tab becomes 8 - (-3) = 11 blanks.
      {"[14\tx y", "[14" + std::string(11, ' ') + "x y"},
      // The first tab becomes the first blank, so the second tab counts from there.
      {"[1\tx\ty z", "[1" + std::string(13, ' ') + "x   y z"},
      {"x[\ty", "x[      y"},
  };
  for (const auto& c : cases) EXPECT_EQ(load(c.line), Lines{c.expanded}) << c.line;
}

TEST_F(LoaderTest, AcceptsLinesOfUpTo100CharactersAfterTrailingBlanks) {
  const std::string a100(100, 'a');
  const std::string a101(101, 'a');
  const struct {
    std::string bytes;
    bool accepted;
  } cases[] = {
      {a100, true},
      {a100 + "\r\n", true},
      {a100 + " \t \t", true},
      {a100 + std::string(1'000'000, ' ') + "\r\nb", true},
      {std::string(94, 'a') + "     x", true},
      {std::string(99, '\t') + "x", true},  // tabs count as one character before expansion
      {a101, false},
      {"ok\r\n" + a101 + "\r\nok", false},
      {std::string(95, 'a') + "     x", false},
      {a100 + std::string(5000, ' ') + "x", false},
      {"a" + std::string(20'000, ' ') + "x", false},         // blanks over several reads, then text
      {std::string(3, '\n') + std::string(98, 'a'), false},  // line feed ends no line
      {std::string(60, 'a') + "\n" + std::string(60, 'a') + "\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load(c.bytes).has_value(), c.accepted) << c.bytes.size() << " bytes";
  }
  EXPECT_EQ(load(a100 + std::string(1'000'000, ' ') + "\r\nb"), (Lines{a100, "b"}));
  EXPECT_EQ(load(std::string(99, '\t') + "x"), Lines{std::string(99 * 8, ' ') + "x"});
  // A line whose bytes come in two reads of the file is the same line.
  std::string straddling;
  Lines expected;
  for (int i = 0; i < 91; ++i) {
    straddling += std::string(88, 'y') + "\r\n";
    expected.push_back(std::string(88, 'y'));
  }
  const std::string line = std::string(50, 'b') + "  \t" + std::string(47, 'c');
  straddling += line + " \r\n" + "end";
  expected.push_back(std::string(50, 'b') + "      " + std::string(47, 'c'));
  expected.push_back("end");
  EXPECT_EQ(load(straddling), expected);
}

TEST_F(LoaderTest, TooLongLinePrintsTheLoadErrorWithTheChosenName) {
  dir.make_folder("docs");
  dir.write("docs/bin.dat", std::string(200, '\x01'));
  Program p(pc);
  p.argument = "DOCS\\BIN.DAT";
  EXPECT_FALSE(load_document(p));
  ASSERT_EQ(machine.console.log.size(), 2u);
  EXPECT_EQ(machine.console.log[0].first, ConsoleStream::error);
  EXPECT_EQ(machine.console.log[0].second, "Error: DOCS\\BIN.DAT is not an ASCII file or some lines are more than 100");
  EXPECT_EQ(machine.console.log[1].first, ConsoleStream::error);
  EXPECT_EQ(machine.console.log[1].second, kTooLong2);
}

TEST_F(LoaderTest, KeepsTheFirst1000Lines) {
  auto numbered = [](int count, const std::string& last_end) {
    std::string text;
    for (int n = 1; n <= count; ++n) text += "L" + std::to_string(n) + (n < count ? "\r\n" : last_end);
    return text;
  };
  for (const std::string& end : {""s, "\r\n"s}) {
    auto lines = load(numbered(1000, end));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 1000u);
    EXPECT_EQ(lines->back(), "L1000");
    EXPECT_EQ(machine.files.take_notes(), std::vector<std::string>{});

    lines = load(numbered(1001, end));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 1000u);
    EXPECT_EQ(lines->back(), "L1000");
    EXPECT_EQ(machine.files.take_notes(), std::vector<std::string>{"DOC.TXT has 1001 lines; shown: the first 1000"});
  }
  // What follows line 1000 is not read, so it cannot be refused.
  auto lines = load(numbered(1000, "\r\n") + std::string(500, 'x'));
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->size(), 1000u);
  machine.files.take_notes();
  // The rest is counted only for a megabyte or so: the first screen does not wait for it.
  ASSERT_TRUE(load(numbered(1000, "\r\n") + std::string(2u << 20, 'x')));
  EXPECT_EQ(machine.files.take_notes(),
            std::vector<std::string>{"DOC.TXT has more than 1000 lines; shown: the first 1000"});
}

// The lines past the store are counted for the note only when the caller asks, or lets the count
// go: nothing is read past line 1000 for it while the first screen waits.
TEST_F(LoaderTest, CountsTheLinesPastTheStoreWhenAsked) {
  dir.write("doc.txt", numbered_text(1500));
  const std::vector<std::string> note{"DOC.TXT has 1500 lines; shown: the first 1000"};
  Program p(pc);
  p.argument = "DOC.TXT";
  UncountedLines rest;
  ASSERT_TRUE(load_document(p, false, &rest));
  EXPECT_EQ(p.doc.ANZ, 1000);
  EXPECT_EQ(p.doc.T(1000), "L1000");
  EXPECT_EQ(machine.files.take_notes(), std::vector<std::string>{});
  rest.note();
  EXPECT_EQ(machine.files.take_notes(), note);
  rest.note();
  EXPECT_EQ(machine.files.take_notes(), std::vector<std::string>{});
  {
    UncountedLines unasked;
    ASSERT_TRUE(load_document(p, false, &unasked));
  }
  EXPECT_EQ(machine.files.take_notes(), note);
}

// A refused file whose lines end in line feeds alone gets a note with the way to show it; a refused
// text with a long line, one with the way to fold it; a file that is no text, none.
TEST_F(LoaderTest, RefusedTextIsNoted) {
  std::string many;
  for (int n = 0; n < 300; ++n) many += "a line of text\n";
  const std::string line_feeds =
      "DOC.TXT has line feeds alone as line ends, which end lines only in a pipe: cat doc.txt | videziza";
  const std::string fold = "; fold the lines on the way: fold -w 100 doc.txt | videziza";
  const struct {
    std::string bytes;
    std::vector<std::string> notes;
  } cases[] = {
      {many, {line_feeds}},
      {std::string(60, 'a') + "\n" + std::string(60, 'b') + "\n", {line_feeds}},
      {std::string(60, 'a') + "\n" + std::string(1, '\0') + std::string(60, 'b') + "\n", {}},  // binary
      {std::string(120, 'a') + "\n" + std::string(60, 'b') + "\n",
       {"DOC.TXT has a line longer than 100 characters" + fold}},
      {"first\r\n" + many, {"DOC.TXT has a line longer than 100 characters" + fold}},
      {"first\r\n" + std::string(101, 'x') + "\r\n", {"DOC.TXT has a line longer than 100 characters (line 2)" + fold}},
      {"first\r\n" + std::string(101, '\x01') + "\r\n", {}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(load(c.bytes, "DOC.TXT"));
    EXPECT_EQ(machine.files.take_notes(), c.notes) << c.bytes.substr(0, 30);
  }
}

TEST_F(LoaderTest, FileThatCannotBeOpenedIsAnEmptyDocument) {
  Program p(pc);
  p.argument = "GONE.TXT";
  ASSERT_TRUE(load_document(p));
  EXPECT_EQ(p.doc.ANZ, 1);
  EXPECT_EQ(p.doc.T(1), "");
}

// A file of endless text: the loader must give up on its first line without reading it all.
class EndlessFiles final : public Files {
 public:
  class Reader final : public FileReader {
   public:
    explicit Reader(std::size_t& total) : total_(total) {}
    ReadResult read(std::span<std::uint8_t> buffer) override {
      std::fill(buffer.begin(), buffer.end(), std::uint8_t{'a'});
      total_ += buffer.size();
      return {buffer.size(), {}};
    }

   private:
    std::size_t& total_;
  };
  std::string find_first(std::string_view) override { return "ENDLESS.TXT"; }
  OpenedFile open_read(std::string_view) override { return {std::make_unique<Reader>(bytes_read), {}}; }
  std::unique_ptr<FileWriter> create_new(std::string_view) override { return nullptr; }

  std::size_t bytes_read = 0;
};

TEST_F(LoaderTest, RefusesALongLineWithoutReadingTheRest) {
  EndlessFiles endless;
  Platform with_endless{machine.console, endless,           machine.video, machine.keyboard,
                        machine.printer, machine.stopwatch, machine.random};
  Program p(with_endless);
  p.argument = "ENDLESS.TXT";
  EXPECT_FALSE(load_document(p));
  EXPECT_LE(endless.bytes_read, 64u * 1024u);
}

// A document given as a run of reads: each read gives at most `chunk` bytes, and once the bytes
// are given out a read fails with `error` (none: the end of the file). It comes from a pipe or
// from a file, as a file or on standard input.
class ScriptedFiles final : public Files {
 public:
  struct Script {
    std::string bytes;
    std::size_t chunk = 8192;
    bool stream = false;
    std::string error;
  };
  class Reader final : public FileReader {
   public:
    explicit Reader(const Script& script) : script_(script) {}
    ReadResult read(std::span<std::uint8_t> buffer) override {
      const std::size_t n = std::min({buffer.size(), script_.chunk, script_.bytes.size() - at_});
      if (n == 0) return {0, script_.error};
      std::copy_n(script_.bytes.begin() + static_cast<long>(at_), n, buffer.begin());
      at_ += n;
      return {n, {}};
    }
    bool has_end() const override { return !script_.stream; }
    bool is_stream() const override { return script_.stream; }

   private:
    const Script& script_;
    std::size_t at_ = 0;
  };
  std::string find_first(std::string_view) override { return "DOC.TXT"; }
  OpenedFile open_read(std::string_view) override { return {std::make_unique<Reader>(script), {}}; }
  OpenedFile open_standard_input() override { return {std::make_unique<Reader>(script), {}}; }
  std::unique_ptr<FileWriter> create_new(std::string_view) override { return nullptr; }

  Script script;
};

// What a load gave: its lines (nothing when it was refused) and its notes.
struct Load {
  std::optional<Lines> lines;
  std::vector<std::string> notes;
  bool operator==(const Load&) const = default;
};

void PrintTo(const Load& l, std::ostream* os) {
  *os << ::testing::PrintToString(l.lines) << " notes " << ::testing::PrintToString(l.notes);
}

class ScriptedLoadTest : public LoaderTest {
 protected:
  Load load_script(const ScriptedFiles::Script& script, bool from_standard_input = false) {
    files.script = script;
    Program p(scripted);
    p.argument = "DOC.TXT";
    Load out;
    if (load_document(p, from_standard_input)) {
      out.lines.emplace();
      for (int n = 1; n <= p.doc.ANZ; ++n) out.lines->emplace_back(p.doc.T(n));
    }
    out.notes = files.take_notes();
    return out;
  }

  ScriptedFiles files;
  Platform scripted{machine.console,   files,         machine.video, machine.keyboard, machine.printer,
                    machine.stopwatch, machine.random};
};

// The output of a Linux program through a pipe has its lines ended by line feeds alone; a file,
// on standard input too, keeps the DOS rule and its note.
TEST_F(ScriptedLoadTest, LineFeedsEndLinesOnlyInAPipe) {
  const std::string unix_text = "1\n2\r\n3\r4\n" + std::string(90, 'x') + "\n";
  std::string long_unix;
  for (int n = 0; n < 30; ++n) long_unix += "some line\n";
  const std::string folded = "a\nb\n" + std::string(101, 'c') + "\nd\n";
  const std::string fold_note =
      "- has a line longer than 100 characters (line 3); fold the lines on the way: ... | fold -w 100 | videziza";
  const std::string pipe_note =
      "- has line feeds alone as line ends, which end lines only in a pipe: cat FILE | videziza";
  const struct {
    std::string bytes;
    bool stream;
    Load expected;
  } cases[] = {
      {unix_text, true, {Lines{"1", "2", "3", "4", std::string(90, 'x')}, {}}},
      {unix_text, false, {Lines{"1\n2", "3", "4\n" + std::string(90, 'x') + "\n"}, {}}},
      {long_unix, true, {Lines(30, "some line"), {}}},
      {long_unix, false, {std::nullopt, {pipe_note}}},
      {folded, true, {std::nullopt, {fold_note}}},
      {"a\n" + std::string(101, '\0') + "\n", true, {std::nullopt, {}}},  // no text: no fold
      {"a\r\n" + std::string(101, 'c'),
       false,
       {std::nullopt,
        {"- has a line longer than 100 characters (line 2); "
         "fold the lines on the way: ... | fold -w 100 | videziza"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load_script({c.bytes, 8192, c.stream, ""}, true), c.expected) << ::testing::PrintToString(c.bytes);
  }
}

// What the loader makes of a document does not depend on how its bytes arrive: every chunking of
// the same bytes gives the same lines and notes.
TEST_F(ScriptedLoadTest, ChunkingChangesNothing) {
  std::string short_then_long;
  for (int n = 0; n < 50; ++n) short_then_long += "a\n";
  short_then_long += std::string(300, 'b') + "\n";
  const std::string cases[] = {
      short_then_long,
      "\xEF\xBB\xBF" + std::string(100, 'a') + "\r\n\xC3\xA4",
      std::string(60, 'a') + "\n" + std::string(60, 'b') + "\n",
      "x\r\n" + std::string(50, ' ') + "\xC3" + std::string(200, ' ') + "\xA4\r\n",
      numbered_text(1200),
      "a\rb\xF0\x9F\x98\x80\r\n\xE2\x94\r\n\nc \x1A\r\nd",
  };
  for (const std::string& bytes : cases) {
    for (const bool stream : {false, true}) {
      const Load whole = load_script({bytes, 1 << 20, stream, ""});
      for (const std::size_t chunk : {1, 2, 3, 7, 101}) {
        EXPECT_EQ(load_script({bytes, chunk, stream, ""}), whole)
            << chunk << "-byte reads of " << ::testing::PrintToString(bytes.substr(0, 30));
      }
    }
  }
}

// The shipped documents end their lines in CR LF: through a pipe they are the same lines.
TEST_F(ScriptedLoadTest, ShippedDocumentsAreTheSameThroughAPipe) {
  std::vector<std::string> names{"MERU.HLP"};
  for (const auto& entry : std::filesystem::directory_iterator(VIDEZIZA_SOURCE_DIR "/samples"))
    names.push_back("samples/" + entry.path().filename().string());
  for (const std::string& name : names) {
    std::ifstream in(VIDEZIZA_SOURCE_DIR "/" + name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const Load from_file = load_script({bytes, 8192, false, ""});
    ASSERT_TRUE(from_file.lines) << name;
    EXPECT_EQ(load_script({bytes, 8192, true, ""}).lines, from_file.lines) << name;
  }
}

TEST_F(ScriptedLoadTest, AReadThatFailsIsNoted) {
  EXPECT_EQ(
      load_script({"first\r\nsecond", 6, false, "Input/output error"}),
      (Load{Lines{"first", "second"}, {"DOC.TXT cannot be read (Input/output error); shown as far as it was read"}}));
  EXPECT_EQ(load_script({"", 6, false, "Input/output error"}),
            (Load{Lines{""}, {"DOC.TXT cannot be read (Input/output error); shown empty"}}));
}

// A document is UTF-8 when all the bytes loading reads are valid UTF-8 with at least one character
// of several bytes; it then becomes code page 437 before the length test. Anything else is bytes.
TEST_F(LoaderTest, Utf8DocumentsBecomeCodePage437) {
  const std::string ae = "\xC3\xA4";  // ä in UTF-8, 84 hex in code page 437
  const struct {
    std::string bytes;
    std::optional<Lines> lines;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x94\x80\xE2\x94\x90 \xE2\x82\xAC\r\n",
       Lines{"Gr\x81\xE1"
             "e \xC4\xBF ?"}},
      {"\xEF\xBB\xBFZEILEN=43\r\n" + ae + "\r\n", Lines{"ZEILEN=43", "\x84"}},  // the byte order mark goes
      {"plain ASCII\r\n", Lines{"plain ASCII"}},
      // 100 characters of two bytes each are 100 characters; 101 are too many.
      {std::string(10, 'a') +
           [&] {
             std::string t;
             for (int i = 0; i < 90; ++i) t += ae;
             return t;
           }(),
       Lines{std::string(10, 'a') + std::string(90, '\x84')}},
      {[&] {
         std::string t;
         for (int i = 0; i < 101; ++i) t += ae;
         return t;
       }(),
       std::nullopt},
      // Valid-looking pairs in a line over 100 bytes: the line is refused once a later byte shows
      // the document is not UTF-8.
      {[&] {
         std::string t;
         for (int i = 0; i < 60; ++i) t += ae;
         return t;
       }() +
           "\r\nok\r\n\x84\r\n",
       std::nullopt},
      {"cut \xC3\r\n", Lines{"cut \xC3"}},
      // A sequence cut at a line end is no character, even in a document that held one before.
      {"\xC3\xA9\r\ncut \xC3", Lines{"\xC3\xA9", "cut \xC3"}},
      // The byte order mark is no character of the first line, and only there is it a mark.
      {"\xEF\xBB\xBF" + std::string(100, 'a'), Lines{std::string(100, 'a')}},
      {"\xEF\xBB\xBF" + std::string(99, 'a') + ae, Lines{std::string(99, 'a') + "\x84"}},
      {"\xEF\xBB\xBF" + std::string(101, 'a'), std::nullopt},
      {ae + "\r\n\xEF\xBB\xBFx", Lines{"\x84", "?x"}},
      {"\xE2\x94\r\n", Lines{"\xE2\x94"}},
  };
  for (const auto& c : cases) EXPECT_EQ(load(c.bytes), c.lines) << ::testing::PrintToString(c.bytes.substr(0, 40));

  // A code page 437 document whose box pairs look like UTF-8 stays bytes once one byte is not.
  auto pairs = load("\xC3\xBC\xC3\x9F\r\n" + numbered_text(900) + "\x84\r\n");
  ASSERT_TRUE(pairs);
  EXPECT_EQ(pairs->front(), "\xC3\xBC\xC3\x9F");
  EXPECT_EQ(pairs->back(), "\x84");
  // Only what loading reads is judged: a byte after line 1000 changes nothing.
  auto beyond = load(ae + "\r\n" + numbered_text(999) + "\x84\r\n");
  ASSERT_TRUE(beyond);
  EXPECT_EQ(beyond->front(), "\x84");
}

// A character of several bytes, a byte that is none, a tab or a line end at every place in a run
// of ASCII: each is found and read alike wherever it stands.
TEST_F(LoaderTest, SpecialBytesAtEveryPlaceOfALine) {
  const std::string ae = "\xC3\xA4";
  for (std::size_t k = 0; k <= 17; ++k) {
    const std::string a(k, 'a');
    const std::string b(99 - k, 'b');
    EXPECT_EQ(load(a + ae + b), Lines{a + "\x84" + b}) << k;
    EXPECT_FALSE(load(a + ae + b + "b")) << k;
    EXPECT_EQ(load(a + "\xF0\x9F\x98\x80" + b), Lines{a + "?" + b}) << k;
    EXPECT_EQ(load(ae + "\r\n" + a + "\x84" + b), (Lines{ae, a + "\x84" + b})) << k;
    EXPECT_EQ(load(a + "\r" + b + "\x1A" + a), (Lines{a, b})) << k;
    EXPECT_EQ(load(a + "\x1F\nb"), Lines{a + "\x1F\nb"}) << k;
    EXPECT_EQ(load(a + "\t" + b), Lines{a + std::string(8 - k % 8, ' ') + b}) << k;
  }
  machine.files.take_notes();
}

// A converted character never becomes a control byte or 127: the glyphs of those bytes are shown
// as "?", like a character that code page 437 lacks, and a note counts them.
TEST_F(LoaderTest, ConvertedSymbolsNeverBecomeControlBytes) {
  // ○ ♪ → ♀ ← ⌂ ☺, then € (not in code page 437), then ä and a real tab, which stay.
  const std::string symbols =
      "\xE2\x97\x8B\xE2\x99\xAA\xE2\x86\x92\xE2\x99\x80\xE2\x86\x90\xE2\x8C\x82\xE2\x98\xBA"
      "\xE2\x82\xAC\xC3\xA4\tx";
  EXPECT_EQ(load(symbols + "\r\nend"), (Lines{"????????\x84       x", "end"}));
  EXPECT_EQ(machine.files.take_notes(),
            std::vector<std::string>{"DOC.TXT is UTF-8; 8 characters that code page 437 cannot show became \"?\""});
  EXPECT_EQ(load("\xC3\xA4\xE2\x82\xAC"), Lines{"\x84?"});
  EXPECT_EQ(machine.files.take_notes(),
            std::vector<std::string>{"DOC.TXT is UTF-8; 1 character that code page 437 cannot show became \"?\""});
  EXPECT_TRUE(load("\xC3\xA4"));
  EXPECT_EQ(machine.files.take_notes(), std::vector<std::string>{});
}

// Every shipped document is code page 437 with box drawing and umlauts: the UTF-8 rule leaves it
// byte for byte as stored.
TEST_F(LoaderTest, ShippedDocumentsStayAsStored) {
  std::vector<std::string> names{"MERU.HLP"};
  for (const auto& entry : std::filesystem::directory_iterator(VIDEZIZA_SOURCE_DIR "/samples"))
    names.push_back("samples/" + entry.path().filename().string());
  ASSERT_GT(names.size(), 5u);
  for (const std::string& name : names) {
    std::ifstream in(VIDEZIZA_SOURCE_DIR "/" + name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty()) << name;
    // The reference: the same document after a first line holding a byte that no UTF-8 reading
    // accepts, which makes it bytes as stored whatever the rule says.
    auto lines = load(bytes);
    ASSERT_TRUE(lines) << name;
    auto reference = load("\x84\r\n" + bytes);
    ASSERT_TRUE(reference) << name;
    reference->erase(reference->begin());
    if (lines->size() == 1000u) lines->pop_back();
    EXPECT_GT(lines->size(), 10u) << name;
    EXPECT_EQ(*lines, *reference) << name;
  }
}

}  // namespace
}  // namespace vz
