#include "platform/terminal/terminfo.hpp"

#include <algorithm>
#include <optional>

#include "platform/posix/regular_file.hpp"

namespace vz::term {

namespace {

// The standard capabilities read, by their place in the entry's tables.
constexpr std::size_t kGenericType = 6;      // flag gn
constexpr std::size_t kHardCopy = 7;         // flag hc
constexpr std::size_t kBackColorErase = 28;  // flag bce
constexpr std::size_t kMaxColors = 13;       // number colors
constexpr std::size_t kCursorAddress = 10;   // string cup
constexpr std::size_t kEnterCaMode = 28;     // string smcup
constexpr std::size_t kExitCaMode = 40;      // string rmcup

constexpr int kLegacyMagic = 0432;
constexpr int kExtendedNumbersMagic = 01036;

// The signed 16-bit little-endian number at p, the form of the entry's counts, sizes, offsets and
// (in the legacy format) numbers.
int le16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(p[0] | p[1] << 8);
}

// A bounded reader of the entry's little-endian fields: every read past the end fails, and so
// does everything after it.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t position() const { return at_; }
  bool failed() const { return failed_; }
  // The next n bytes, or an empty span (and the cursor failed) where fewer remain.
  std::span<const std::uint8_t> take(std::size_t n) {
    if (failed_ || n > bytes_.size() - at_) {
      failed_ = true;
      return {};
    }
    const auto part = bytes_.subspan(at_, n);
    at_ += n;
    return part;
  }
  // A count or size field: a signed 16-bit number that must not be negative.
  std::size_t count() {
    const auto field = take(2);
    if (failed_) return 0;
    const int value = le16(field.data());
    if (value < 0) failed_ = true;
    return failed_ ? 0 : static_cast<std::size_t>(value);
  }
  // Skips the byte that puts the next field on an even offset.
  void align() {
    if (at_ % 2 != 0) take(1);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// A table of numbers, each number_size (2 or 4) bytes.
struct Numbers {
  std::span<const std::uint8_t> bytes;
  std::size_t number_size = 2;
  std::size_t size() const { return bytes.size() / number_size; }
  // The number at i; negative (-1 absent, -2 cancelled) where it holds none.
  std::int32_t operator[](std::size_t i) const {
    if (i >= size()) return -1;
    const std::uint8_t* p = bytes.data() + i * number_size;
    if (number_size == 2) return le16(p);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
  }
};

// A flag is set where its byte is positive; absent is 0, cancelled -2.
bool flag(std::span<const std::uint8_t> flags, std::size_t i) {
  return i < flags.size() && static_cast<std::int8_t>(flags[i]) > 0;
}

// A string's offset into its table; nothing where it is absent, cancelled or outside the table.
std::optional<std::size_t> string_offset(std::span<const std::uint8_t> offsets, std::size_t i, std::size_t table_size) {
  if (i >= offsets.size() / 2) return std::nullopt;
  const int offset = le16(offsets.data() + 2 * i);
  if (offset < 0 || static_cast<std::size_t>(offset) >= table_size) return std::nullopt;
  return static_cast<std::size_t>(offset);
}

// The NUL-terminated text at offset in table; nothing where it runs off the table's end.
std::optional<std::string_view> text_at(std::span<const std::uint8_t> table, std::size_t offset) {
  if (offset >= table.size()) return std::nullopt;
  const auto rest = table.subspan(offset);
  const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
  if (end == rest.end()) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(rest.data()), static_cast<std::size_t>(end - rest.begin()));
}

// The user-defined capabilities that follow the standard ones: a header of five counts, the flags,
// the numbers, the offsets of the strings' values and then of every capability's name (flags,
// numbers, strings), and one table holding the values followed by the names. The names' offsets
// count from the end of the values. True where RGB (a flag, number or string) or Tc (a flag) is set.
bool direct_colour_extension(Cursor& in, std::size_t number_size) {
  const std::size_t flag_count = in.count();
  const std::size_t number_count = in.count();
  const std::size_t string_count = in.count();
  const std::size_t offset_count = in.count();
  const std::size_t table_size = in.count();
  const auto flags = in.take(flag_count);
  in.align();
  const Numbers numbers{in.take(number_count * number_size), number_size};
  const auto offsets = in.take(offset_count * 2);
  const auto table = in.take(table_size);
  const std::size_t name_count = flag_count + number_count + string_count;
  if (in.failed() || offset_count != string_count + name_count) return false;

  const auto value_offsets = offsets.first(string_count * 2);
  const auto name_offsets = offsets.subspan(string_count * 2);
  // The values end where the one that starts last ends: a text's end only moves on with its start.
  std::optional<std::size_t> last_value;
  for (std::size_t i = 0; i < string_count; ++i)
    if (const auto offset = string_offset(value_offsets, i, table.size()))
      last_value = std::max(last_value.value_or(0), *offset);
  std::size_t names_base = 0;
  if (last_value) {
    const auto value = text_at(table, *last_value);
    if (!value) return false;
    names_base = *last_value + value->size() + 1;
  }
  // Whether capability i's name is `name`; a look at a few bytes, whatever the table holds.
  const auto named = [&](std::size_t i, std::string_view name) {
    const auto offset = string_offset(name_offsets, i, table.size() - names_base);
    if (!offset) return false;
    const auto at = table.subspan(names_base + *offset);
    return at.size() > name.size() && std::equal(name.begin(), name.end(), at.begin()) && at[name.size()] == 0;
  };

  for (std::size_t i = 0; i < flag_count; ++i)
    if ((named(i, "RGB") || named(i, "Tc")) && flag(flags, i)) return true;
  for (std::size_t i = 0; i < number_count; ++i)
    if (named(flag_count + i, "RGB") && numbers[i] > 0) return true;
  for (std::size_t i = 0; i < string_count; ++i)
    if (named(flag_count + number_count + i, "RGB") && string_offset(value_offsets, i, table.size())) return true;
  return false;
}

bool usable_type(std::string_view term) {
  return !term.empty() && term.find('/') == std::string_view::npos && term.find("..") == std::string_view::npos;
}

// The facts of an entry's bytes; nothing where they are no entry. The header's six counts, the
// names, the flags, a byte to even the offset, the numbers, the strings' offsets and their table;
// then, in an entry with user-defined capabilities, from the next even offset, those.
std::optional<TerminfoFacts> entry_facts(std::span<const std::uint8_t> entry) {
  Cursor in(entry);
  const std::size_t magic = in.count();
  if (in.failed() || (magic != kLegacyMagic && magic != kExtendedNumbersMagic)) return std::nullopt;
  const std::size_t number_size = magic == kLegacyMagic ? 2 : 4;
  const std::size_t names_size = in.count();
  const std::size_t flag_count = in.count();
  const std::size_t number_count = in.count();
  const std::size_t string_count = in.count();
  const std::size_t table_size = in.count();
  in.take(names_size);
  const auto flags = in.take(flag_count);
  in.align();
  const Numbers numbers{in.take(number_count * number_size), number_size};
  const auto offsets = in.take(string_count * 2);
  const auto table = in.take(table_size);
  if (in.failed()) return std::nullopt;
  TerminfoFacts facts;
  if (flag(flags, kGenericType) || flag(flags, kHardCopy)) return facts;

  const auto has_string = [&](std::size_t i) { return string_offset(offsets, i, table.size()).has_value(); };
  facts.known = true;
  facts.colours = std::max(numbers[kMaxColors], -1);
  facts.cursor_addressing = has_string(kCursorAddress);
  facts.alternate_screen = has_string(kEnterCaMode) && has_string(kExitCaMode);
  facts.background_erase = flag(flags, kBackColorErase);
  if (in.position() < entry.size()) {
    in.align();
    facts.direct_colour = direct_colour_extension(in, number_size);
  }
  return facts;
}

}  // namespace

std::vector<std::string> terminfo_folders(std::string_view terminfo, std::string_view home,
                                          std::string_view terminfo_dirs) {
  std::vector<std::string> folders;
  const auto add = [&folders](std::string folder) {
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
  };
  if (!terminfo.empty()) add(std::string(terminfo));
  if (!home.empty()) add(std::string(home) + "/.terminfo");
  // Every colon-separated part, the empty ones at either end or between two colons too.
  for (std::size_t start = 0; !terminfo_dirs.empty();) {
    const auto colon = terminfo_dirs.find(':', start);
    const std::string_view folder = terminfo_dirs.substr(start, colon - start);
    add(folder.empty() ? std::string("/etc/terminfo") : std::string(folder));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) add(system);
  return folders;
}

TerminfoFacts parse_terminfo(std::span<const std::uint8_t> entry) {
  return entry_facts(entry).value_or(TerminfoFacts{});
}

TerminfoFacts read_terminfo(std::string_view term, const std::vector<std::string>& folders) {
  if (!usable_type(term)) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term.front());
  const std::string by_letter = std::string(1, term.front()) + "/" + std::string(term);
  const std::string by_code = std::string{kHex[first >> 4], kHex[first & 15]} + "/" + std::string(term);
  for (const std::string& folder : folders) {
    for (const std::string* relative : {&by_letter, &by_code}) {
      const auto bytes = read_regular_file(folder + "/" + *relative, kMaxTerminfoEntry);
      if (!bytes) continue;
      // The first entry decides, even where it describes no screen.
      if (const auto facts = entry_facts(*bytes)) return *facts;
    }
  }
  return {};
}

}  // namespace vz::term
