/*
 * Builds compiled terminfo entries byte by byte and checks what parse_terminfo, read_terminfo and
 * terminfo_folders make of them. An Entry describes the capabilities, compile lays them out
 * through Bytes, and the result is either parsed straight from memory or written into temporary
 * folders to be searched for. Facts are mostly compared as the text describe makes of them, so
 * that a failure names the fields. The last test needs no built entry: it reads installed entries
 * and takes the output of infocmp as the expected answer.
 */
#include "platform/terminal/terminfo.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace vz::term {
namespace {

// Both values go into the entry as they are: as 16-bit numbers -1 becomes the bytes ff ff and -2
// becomes fe ff.
constexpr std::int32_t kAbsent = -1;
constexpr std::int32_t kCancelled = -2;

// A compiled entry written field by field, as tic lays it out. Flags, numbers and strings are by
// their index in the standard tables; a string of nullopt is cancelled.
struct Entry {
  // Chooses the magic number and widens the numbers to four bytes; string offsets and counts stay
  // at two.
  bool extended_numbers = false;
  std::string names = "vz-test|a test entry";
  // Indexes left out below the highest one are written as 0. The signed byte leaves room for
  // kCancelled, which is stored as fe.
  std::map<std::size_t, std::int8_t> flags;
  // Indexes left out below the highest one are written as kAbsent.
  std::map<std::size_t, std::int32_t> numbers;
  std::map<std::size_t, std::optional<std::string>> strings;
  // User-defined capabilities, by name.
  std::vector<std::pair<std::string, std::int8_t>> extra_flags;
  std::vector<std::pair<std::string, std::int32_t>> extra_numbers;
  // The three lists keep their order in the entry, so inserting at the front of one shifts the
  // index of everything behind it. The same name may appear in more than one list.
  std::vector<std::pair<std::string, std::optional<std::string>>> extra_strings;
};

// A growing buffer that writes its numbers low byte first, whatever the byte order of the machine.
class Bytes {
 public:
  void u8(std::uint8_t b) { bytes_.push_back(b); }
  void i16(int v) {
    u8(static_cast<std::uint8_t>(v & 0xff));
    u8(static_cast<std::uint8_t>((v >> 8) & 0xff));
  }
  void i32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) u8(static_cast<std::uint8_t>(u >> shift));
  }
  // Adds a closing NUL, so a text takes one byte more than its length; the sizes and offsets in
  // compile count on that.
  void text(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    u8(0);
  }
  // Evenness is counted from the start of this buffer, so it has meaning only for the one that
  // holds the whole entry.
  void align() {
    if (bytes_.size() % 2 != 0) u8(0);
  }
  void append(const Bytes& other) { bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end()); }
  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& get() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

template <typename Map>
std::size_t count_of(const Map& m) {
  // The map is sorted, so its last key is the highest index: keys 0 and 28 give 29 slots. An empty
  // map gives none.
  return m.empty() ? 0 : m.rbegin()->first + 1;
}

// Lays out the header, names, flags, numbers, string offsets and string table, then the
// user-defined part if there is one. The tables are built before the header because it states
// their sizes. Nothing is checked, so an Entry can describe odd combinations on purpose.
std::vector<std::uint8_t> compile(const Entry& e) {
  Bytes out;
  const auto number = [&e](Bytes& to, std::int32_t v) { e.extended_numbers ? to.i32(v) : to.i16(v); };
  // The standard strings' table, and their offsets into it.
  Bytes table;
  std::vector<int> offsets(count_of(e.strings), kAbsent);
  for (const auto& [i, s] : e.strings) {
    // The offset is taken before the text is added. In xterm_like cup starts at 0 and takes 17
    // bytes, smcup starts at 17 and rmcup at 26, and the table ends at 35.
    offsets[i] = s ? static_cast<int>(table.size()) : kCancelled;
    if (s) table.text(*s);
  }
  // Octal magic numbers: 01036 marks 32-bit numbers, 0432 the older format with 16-bit ones. With
  // the five sizes after it the header takes 12 bytes.
  out.i16(e.extended_numbers ? 01036 : 0432);
  out.i16(static_cast<int>(e.names.size() + 1));
  out.i16(static_cast<int>(count_of(e.flags)));
  out.i16(static_cast<int>(count_of(e.numbers)));
  out.i16(static_cast<int>(offsets.size()));
  out.i16(static_cast<int>(table.size()));
  out.text(e.names);
  for (std::size_t i = 0; i < count_of(e.flags); ++i)
    out.u8(static_cast<std::uint8_t>(e.flags.contains(i) ? e.flags.at(i) : 0));
  // Numbers start at an even offset. The names and flags of xterm_like end at 62 and need no
  // padding, whereas those of the case with odd lengths end at 49 and get one byte.
  out.align();
  for (std::size_t i = 0; i < count_of(e.numbers); ++i) number(out, e.numbers.contains(i) ? e.numbers.at(i) : kAbsent);
  for (const int offset : offsets) out.i16(offset);
  out.append(table);
  // Without user-defined capabilities the entry ends here with no second header, so its size is
  // exactly that of the standard part.
  if (e.extra_flags.empty() && e.extra_numbers.empty() && e.extra_strings.empty()) return out.get();

  // The user-defined part: values first in its table, then every name.
  Bytes values;
  std::vector<int> value_offsets;
  for (const auto& [name, s] : e.extra_strings) {
    // A cancelled value gets an offset of -2 but no bytes in the table.
    value_offsets.push_back(s ? static_cast<int>(values.size()) : kCancelled);
    if (s) values.text(*s);
  }
  Bytes names;
  std::vector<int> name_offsets;
  const auto name = [&](const std::string& n) {
    // Name offsets count from the first name, not from the start of the table that holds values
    // and names together.
    name_offsets.push_back(static_cast<int>(names.size()));
    names.text(n);
  };
  // The names must follow the order flags, numbers, strings, because only its position ties a name
  // to its value.
  for (const auto& c : e.extra_flags) name(c.first);
  for (const auto& c : e.extra_numbers) name(c.first);
  for (const auto& c : e.extra_strings) name(c.first);
  // The string table may end at an odd offset, and the second header has to start at an even one.
  out.align();
  out.i16(static_cast<int>(e.extra_flags.size()));
  out.i16(static_cast<int>(e.extra_numbers.size()));
  out.i16(static_cast<int>(e.extra_strings.size()));
  // Each string has an offset for its value, and each capability of any kind has one for its name:
  // two flags, one number and two strings make 2 + 5 = 7.
  out.i16(static_cast<int>(value_offsets.size() + name_offsets.size()));
  out.i16(static_cast<int>(values.size() + names.size()));
  for (const auto& c : e.extra_flags) out.u8(static_cast<std::uint8_t>(c.second));
  out.align();
  for (const auto& c : e.extra_numbers) number(out, c.second);
  for (const int offset : value_offsets) out.i16(offset);
  for (const int offset : name_offsets) out.i16(offset);
  out.append(values);
  out.append(names);
  return out.get();
}

// Standard places: flags gn 6, hc 7, bce 28; number colors 13; strings cup 10, smcup 28, rmcup 40.
Entry xterm_like() {
  Entry e;
  e.flags = {{0, 1}, {28, 1}};
  e.numbers = {{0, 80}, {13, 256}};
  e.strings = {{10, "\x1b[%i%p1%d;%p2%dH"}, {28, "\x1b[?1049h"}, {40, "\x1b[?1049l"}};
  return e;
}

// Takes direct colour before the count, the other way round from TerminfoFacts, and sets known to
// true.
TerminfoFacts facts(bool direct, int colours, bool cup, bool alternate, bool bce) {
  return TerminfoFacts{true, colours, direct, cup, alternate, bce};
}

// A field added to TerminfoFacts must be added here too, or the comparisons made through this text
// will not notice it.
std::string describe(const TerminfoFacts& f) {
  std::ostringstream out;
  out << "known " << f.known << ", colours " << f.colours << ", direct " << f.direct_colour << ", cup "
      << f.cursor_addressing << ", alternate " << f.alternate_screen << ", bce " << f.background_erase;
  return out.str();
}

TEST(Terminfo, ReadsBothFormatsAndTheUserDefinedCapabilities) {
  struct Case {
    std::string name;
    Entry entry;
    TerminfoFacts expected;
  };
  std::vector<Case> cases;
  cases.push_back({"legacy", xterm_like(), facts(false, 256, true, true, true)});
  // Names and flags of odd length: the alignment byte comes before the numbers.
  Entry odd = xterm_like();
  odd.names = "vz-odd";
  odd.flags[29] = 0;
  cases.push_back({"legacy, alignment byte", odd, facts(false, 256, true, true, true)});
  Entry wide = xterm_like();
  wide.extended_numbers = true;
  // This needs the fourth byte: it is stored as 00 00 00 01, so a reader that took only the first
  // two bytes would see 0.
  wide.numbers[13] = 0x1000000;
  cases.push_back({"32-bit numbers", wide, facts(false, 0x1000000, true, true, true)});
  // One flag and no numbers or strings, so the other capabilities lie beyond the counts in the
  // header and must read as absent.
  Entry absent;
  absent.flags = {{0, 1}};
  cases.push_back({"nothing the facts use", absent, facts(false, -1, false, false, false)});
  Entry cancelled = xterm_like();
  // Cancelled is stored as fe, which is not zero, and must still not count as a set flag. The
  // cancelled number likewise has to come out as -1, not -2.
  cancelled.flags[28] = kCancelled;
  cancelled.numbers[13] = kCancelled;
  cancelled.strings[10] = std::nullopt;
  cancelled.strings[40] = std::nullopt;
  cases.push_back({"cancelled", cancelled, facts(false, -1, false, false, false)});
  Entry smcup_only = xterm_like();
  // This also shortens the offsets from 41 to 29, so rmcup lies past the last one instead of being
  // marked absent.
  smcup_only.strings.erase(40);
  cases.push_back({"smcup without rmcup", smcup_only, facts(false, 256, true, false, true)});

  // Other user-defined capabilities of each kind before the ones read, with string values, so
  // that a name found at the wrong index or offset misses.
  const auto with_extras = [](bool extended_numbers) {
    Entry e = xterm_like();
    e.extended_numbers = extended_numbers;
    e.extra_flags = {{"AX", 1}, {"XT", 1}};
    e.extra_numbers = {{"U8", 1}};
    e.extra_strings = {{"Ss", "\x1b[%p1%d q"}, {"Se", "\x1b[2 q"}};
    return e;
  };
  for (const bool wide_numbers : {false, true}) {
    const std::string format = wide_numbers ? "32-bit, " : "16-bit, ";
    const auto add = [&](const std::string& name, Entry e, bool direct) {
      cases.push_back({format + name, std::move(e), facts(direct, 256, true, true, true)});
    };
    Entry e = with_extras(wide_numbers);
    add("other extras only", e, false);
    e = with_extras(wide_numbers);
    e.extra_flags.emplace_back("RGB", 1);
    add("RGB flag", e, true);
    e = with_extras(wide_numbers);
    e.extra_numbers.emplace_back("RGB", 8);
    add("RGB number", e, true);
    e = with_extras(wide_numbers);
    e.extra_strings.emplace_back("RGB", "8/8/8");
    add("RGB string", e, true);
    e = with_extras(wide_numbers);
    e.extra_flags.insert(e.extra_flags.begin(), {"Tc", 1});
    add("Tc flag", e, true);
    e = with_extras(wide_numbers);
    // Neither a cancelled RGB, as a flag or as a string, nor a Tc of the wrong kind may turn
    // direct colour on.
    e.extra_flags.emplace_back("RGB", kCancelled);
    e.extra_numbers.emplace_back("Tc", 1);  // Tc counts only as a flag
    e.extra_strings.emplace_back("RGB", std::nullopt);
    add("RGB cancelled, Tc a number", e, false);
    // A string value cancelled before the names: the names start after the values there are.
    e = with_extras(wide_numbers);
    // Cs adds no bytes, so the names still start at 16, after the 10 bytes of Ss and the 6 of Se.
    // Its offset of -2 must not enter that sum.
    e.extra_strings.insert(e.extra_strings.begin(), {"Cs", std::nullopt});
    e.extra_flags.emplace_back("RGB", 1);
    add("cancelled value before the names", e, true);
  }

  for (const Case& c : cases) EXPECT_EQ(describe(parse_terminfo(compile(c.entry))), describe(c.expected)) << c.name;
}

// A generic type or a hardcopy terminal describes no screen to draw on.
TEST(Terminfo, GenericAndHardcopyTypesCountAsUnknown) {
  for (const std::size_t index : {std::size_t{6}, std::size_t{7}}) {
    Entry e = xterm_like();
    e.flags[index] = 1;
    EXPECT_FALSE(parse_terminfo(compile(e)).known) << "flag " << index;
  }
}

// Every cut of an entry, and entries whose counts or offsets disagree with their bytes, read
// nothing outside them (the sanitizers see every read): the standard part must be whole, and a
// damaged user-defined part only loses RGB.
TEST(Terminfo, DamagedEntriesReadNothingOutsideTheirBytes) {
  Entry e = xterm_like();
  e.extended_numbers = true;
  e.extra_strings = {{"Ss", "x"}};
  e.extra_flags = {{"RGB", 1}};
  const std::vector<std::uint8_t> whole = compile(e);
  Entry standard_only = e;
  standard_only.extra_strings.clear();
  standard_only.extra_flags.clear();
  // 12 bytes of header, 21 of names, 29 of flags, 56 of numbers, 82 of offsets and 35 of strings
  // make 235.
  const std::size_t standard_size = compile(standard_only).size();
  // Without this the loop below would prove nothing, as direct colour would be missing from the
  // uncut entry too.
  ASSERT_TRUE(parse_terminfo(whole).direct_colour);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    // A copy of exactly `size` bytes, so that a read past it is one past an allocation.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    const TerminfoFacts f = parse_terminfo(cut);
    // From 235 bytes on the standard part is whole and the type is known, while even a cut of the
    // very last byte loses RGB.
    EXPECT_EQ(f.known, size >= standard_size) << size;
    EXPECT_FALSE(f.direct_colour) << size;
  }

  // Replaces the two-byte value at one offset in a fresh copy of the whole entry, so the patches
  // do not add up.
  const auto patched = [&whole](std::size_t at, std::uint8_t low, std::uint8_t high) {
    std::vector<std::uint8_t> b = whole;
    b[at] = low;
    b[at + 1] = high;
    return parse_terminfo(b);
  };
  // 0x021a mixes the low byte of one valid magic number with the high byte of the other, so a
  // check of a single byte would let it through.
  EXPECT_FALSE(patched(0, 0x1a, 0x02).known) << "another magic number";
  EXPECT_FALSE(patched(2, 0xff, 0xff).known) << "a negative names size";
  EXPECT_FALSE(patched(10, 0xff, 0x7f).known) << "a string table larger than the file";
  const std::size_t names_and_flags = 12 + e.names.size() + 1 + 29;
  // The string offsets start at 118: 62 bytes up to the flags, no padding, and 14 numbers of four
  // bytes. The offset of cup, index 10, is therefore at 138.
  const std::size_t offsets = names_and_flags + names_and_flags % 2 + 14 * 4;
  EXPECT_FALSE(patched(offsets + 2 * 10, 0x00, 0x70).cursor_addressing) << "cup's offset past the table";
  EXPECT_TRUE(patched(offsets + 2 * 10, 0x00, 0x70).known);
  // The second header starts at 236, after one byte of padding. Its fourth value, at +6, counts
  // the offsets, of which there are 3, and its fifth, at +8, gives the table's size, which is 9.
  const std::size_t extra = standard_size + standard_size % 2;
  EXPECT_FALSE(patched(extra + 6, 9, 0).direct_colour) << "more offsets than capabilities";
  EXPECT_FALSE(patched(extra + 8, 0xff, 0x7f).direct_colour) << "a user-defined table larger than the file";
  EXPECT_TRUE(patched(extra + 8, 0xff, 0x7f).known);
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(Terminfo, FoldersSearchedInOrder) {
  struct Case {
    const char* terminfo;
    const char* home;
    const char* dirs;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  // The system's folders after the given ones, each folder once.
  const auto then_system = [&system](std::vector<std::string> first) {
    // A folder already given keeps its earlier place. For ":/a" the empty part stands for
    // /etc/terminfo, so only the other two system folders are added after /a.
    for (const std::string& folder : system)
      if (std::find(first.begin(), first.end(), folder) == first.end()) first.push_back(folder);
    return first;
  };
  const Case cases[] = {
      {"", "", "", system},
      {"/t", "/h", "/a:/b", then_system({"/t", "/h/.terminfo", "/a", "/b"})},
      {"", "", ":/a", then_system({"/etc/terminfo", "/a"})},
      {"", "", "/a:", then_system({"/a", "/etc/terminfo"})},
      {"", "", "/a::/b", then_system({"/a", "/etc/terminfo", "/b"})},
      {"/a", "", "/a:/usr/share/terminfo:/b", {"/a", "/usr/share/terminfo", "/b", "/etc/terminfo", "/lib/terminfo"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(terminfo_folders(c.terminfo, c.home, c.dirs), c.expected)
        << "TERMINFO=" << c.terminfo << " HOME=" << c.home << " TERMINFO_DIRS=" << c.dirs;
}

TEST(Terminfo, FindsTheFirstUsableEntry) {
  testing::TempFolder root;
  const std::string first = root / "first";
  const std::string second = root / "second";
  Entry mono = xterm_like();
  // Without a colour count the entry reads as -1 instead of 256, which shows which of the two
  // folders an answer came from.
  mono.numbers.erase(13);
  write_file(first + "/v/vz-letter", compile(mono));
  write_file(second + "/v/vz-letter", compile(xterm_like()));
  // 76 is the hexadecimal code of the letter v. This name exists under no letter folder, so only
  // the second naming scheme can find it.
  write_file(second + "/76/vz-code", compile(mono));
  // Not entries: a file of other bytes, a folder, a FIFO (opening it must not wait for a writer),
  // a file above the size limit; the search goes on past them.
  write_file(first + "/v/vz-skipped", {1, 2, 3});
  std::filesystem::create_directories(first + "/v/vz-folder");
  ASSERT_EQ(::mkfifo((first + "/v/vz-fifo").c_str(), 0600), 0);
  std::vector<std::uint8_t> big = compile(mono);
  // The added zeros leave the valid entry at the front intact, so only the size can rule this file
  // out; were it read, the answer would be -1 instead of 256.
  big.resize(kMaxTerminfoEntry + 1);
  write_file(first + "/v/vz-big", big);
  for (const char* name : {"vz-skipped", "vz-folder", "vz-fifo", "vz-big"})
    write_file(second + "/v/" + name, compile(xterm_like()));
  // The first entry found decides, even a generic one.
  Entry generic = xterm_like();
  // The second folder holds a usable entry of the same name, so an answer of known would mean that
  // the search went on past this one.
  generic.flags[6] = 1;
  write_file(first + "/v/vz-generic", compile(generic));
  write_file(second + "/v/vz-generic", compile(xterm_like()));

  const std::vector<std::string> folders = {root / "missing", first, second};
  EXPECT_EQ(read_terminfo("vz-letter", folders).colours, -1);
  EXPECT_EQ(read_terminfo("vz-letter", {second, first}).colours, 256);
  EXPECT_EQ(read_terminfo("vz-code", folders).colours, -1) << "the folder named by the first character's code";
  EXPECT_TRUE(read_terminfo("vz-code", folders).known);
  for (const char* name : {"vz-skipped", "vz-folder", "vz-fifo", "vz-big"})
    EXPECT_EQ(read_terminfo(name, folders).colours, 256) << name;
  EXPECT_FALSE(read_terminfo("vz-generic", folders).known);
  EXPECT_FALSE(read_terminfo("vz-not-there", folders).known);
}

// The type names a file only inside the folders: an empty one, or one with "/" or "..", names none.
TEST(Terminfo, TypeNeverLeadsOutsideTheFolders) {
  testing::TempFolder root;
  const std::string folder = root / "db";
  write_file(folder + "/v/vz", compile(xterm_like()));
  // Entries where the types below lead, were they joined to the folder as they are.
  write_file(root / "x", compile(xterm_like()));
  write_file(folder + "/v/v/x", compile(xterm_like()));
  write_file(folder + "/v/x", compile(xterm_like()));
  // The folder has to exist, or the path through vd/.. would not resolve and that type would fail
  // for the wrong reason.
  std::filesystem::create_directories(folder + "/v/vd");
  // Shows that the folder works as a database, so the failures below come from the type names.
  ASSERT_TRUE(read_terminfo("vz", {folder}).known);
  for (const char* term : {"", "../x", "v/x", "vd/../x", ".."})
    EXPECT_FALSE(read_terminfo(term, {folder}).known) << '"' << term << '"';
}

// The capabilities of a system entry as infocmp prints them: one a line ("bce,", "colors#256,",
// "cup=...,", "xyz@," where cancelled); nothing where infocmp knows no such entry.
std::optional<std::map<std::string, std::string>> infocmp(const std::string& term) {
  // The option -x adds the user-defined capabilities, among them RGB and Tc.
  const std::string command = "infocmp -1 -x " + term + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  // A failing status covers both an unknown entry and a command that could not run. The output has
  // to be read to its end before this.
  if (::pclose(pipe) != 0) return std::nullopt;
  std::map<std::string, std::string> caps;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Capability lines start with a tab and end with a comma; the comment and the line of names at
    // the top do not start with a tab and are passed over.
    if (line.empty() || line[0] != '\t' || line.back() != ',') continue;
    line = line.substr(1, line.size() - 2);
    const auto mark = line.find_first_of("#=@");
    if (mark == std::string::npos) {
      caps[line] = "";
    } else if (line[mark] != '@') {
      // The mark stays in the value, so colors#256 is kept as colors with "#256" and a number can
      // be told from a string. Cancelled capabilities are left out of the map, as if absent.
      caps[line.substr(0, mark)] = line.substr(mark);
    }
  }
  return caps;
}

TEST(Terminfo, SystemEntriesReadAsInfocmpPrintsThem) {
  if (std::system("command -v infocmp >/dev/null 2>&1") != 0) GTEST_SKIP() << "infocmp is not installed";
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value == nullptr ? "" : value);
  };
  // Takes the folders from the same variables that infocmp itself goes by, so that both should
  // find the same entry.
  const auto folders = terminfo_folders(env("TERMINFO"), env("HOME"), env("TERMINFO_DIRS"));
  int compared = 0;
  for (const char* term : {"xterm", "xterm-256color", "xterm-direct", "linux", "screen", "screen-256color",
                           "tmux-256color", "vt100", "xterm-kitty", "dumb"}) {
    const auto caps = infocmp(term);
    if (!caps) continue;  // not installed here
    ++compared;
    const auto has = [&caps](const std::string& name) { return caps->contains(name); };
    const auto number = [&caps](const std::string& name) {
      const auto it = caps->find(name);
      if (it == caps->end() || it->second.empty() || it->second[0] != '#') return -1L;
      // Base 0 accepts hexadecimal as well as decimal, since infocmp may print large numbers as
      // 0x1000000.
      return std::strtol(it->second.c_str() + 1, nullptr, 0);
    };
    TerminfoFacts expected;
    expected.known = !has("gn") && !has("hc");
    expected.colours = static_cast<int>(number("colors"));
    const auto rgb = caps->find("RGB");
    // RGB counts as a flag, as a string or as a number above zero.
    expected.direct_colour =
        (rgb != caps->end() && (rgb->second.empty() || rgb->second[0] == '=' || number("RGB") > 0)) || has("Tc");
    expected.cursor_addressing = has("cup");
    expected.alternate_screen = has("smcup") && has("rmcup");
    expected.background_erase = has("bce");
    EXPECT_EQ(describe(read_terminfo(term, folders)), describe(expected)) << term;
  }
  // Reports a skip instead of a pass when there was nothing to compare.
  if (compared == 0) GTEST_SKIP() << "none of the entries is installed";
}

}  // namespace
}  // namespace vz::term
