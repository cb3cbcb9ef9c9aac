#include "document/loader.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/program.hpp"
#include "document/text_encoding.hpp"
#include "pc/cp437.hpp"

namespace vz {

namespace {

constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
// Ctrl-Z: the DOS end-of-file mark, which text files may carry before their physical end.
constexpr std::uint8_t kEndOfFile = 26;
// U+FEFF, with which some editors begin a UTF-8 file: a mark of the encoding, not text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file as a stream of bytes with one byte of look-ahead, read in chunks.
class ByteStream {
 public:
  explicit ByteStream(FileReader* reader) : reader_(reader) {}

  // The next byte without taking it, or -1 at the end of the file.
  int peek() {
    if (pos_ == size_ && !fill()) return -1;
    return buffer_[pos_];
  }
  void skip(std::size_t n = 1) {
    pos_ += n;
    taken_ += n;
  }
  // The bytes read but not yet taken (reading more when none are left); empty at the end.
  std::span<const std::uint8_t> chunk() {
    if (pos_ == size_ && !fill()) return {};
    return std::span<const std::uint8_t>(buffer_).subspan(pos_, size_ - pos_);
  }
  // True at the physical end or before a Ctrl-Z.
  bool at_end() {
    const int c = peek();
    return c < 0 || c == kEndOfFile;
  }
  // The bytes taken so far.
  std::size_t taken() const { return taken_; }
  // Why reading ended early: "" at the end of the file.
  const std::string& error() const { return error_; }

 private:
  bool fill() {
    if (reader_ == nullptr) return false;
    pos_ = 0;
    ReadResult r = reader_->read(buffer_);
    size_ = r.count;
    if (size_ == 0) {
      error_ = std::move(r.error);
      reader_ = nullptr;
    }
    return size_ > 0;
  }

  FileReader* reader_;
  std::array<std::uint8_t, 8192> buffer_{};
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  std::size_t taken_ = 0;
  std::string error_;
};

// The bytes that end a line: a carriage return, or a Ctrl-Z, which ends the file as well; in the
// output of a Linux program (a pipe) a line feed alone too.
struct LineEnds {
  bool line_feed = false;
  bool operator()(std::uint8_t c) const {
    return c == kCarriageReturn || c == kEndOfFile || (line_feed && c == kLineFeed);
  }
  // The bytes before the first line end (all of them when there is none), and whether those hold
  // a tab or a byte above 127. Text of plain ASCII is looked at eight bytes at a time.
  struct Run {
    std::size_t length = 0;
    bool tab = false;
    bool high = false;
  };
  Run scan(std::span<const std::uint8_t> bytes) const {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    Run run;
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (i + 8 <= bytes.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        // No byte above 127 and none below 32, where the line ends and the tab are.
        if (((word | ((word - 32 * kOnes) & ~word)) & kHighBits) == 0) {
          i += 8;
          continue;
        }
      }
      const std::uint8_t c = bytes[i];
      if (c >= 0x80) {
        run.high = true;
      } else if (c < 32) {
        if ((*this)(c)) break;
        if (c == kTab) run.tab = true;
      }
      ++i;
    }
    run.length = i;
    return run;
  }
};

// Takes the byte that ended a line: a carriage return with the line feed after it, a line feed;
// a Ctrl-Z is left in place.
void take_line_end(ByteStream& in, std::uint8_t stop) {
  if (stop == kEndOfFile) return;
  in.skip();
  if (stop == kCarriageReturn && in.peek() == kLineFeed) in.skip();
}

// Blanks and tabs: what trailing white space is made of.
bool is_blank(std::uint8_t c) {
  return c == ' ' || c == kTab;
}

// The bytes of a line worth keeping: 100 characters of UTF-8 take at most 400 bytes, and a line
// whose text runs past 404 bytes has more than 100 characters in either encoding.
constexpr std::size_t kKeptBytes = 4 * LineStore::kMaxLineLength + 4;

// The document's encoding as far as its bytes have been read.
struct Encoding {
  bool invalid = false;
  bool multibyte = false;
  bool utf8() const { return !invalid && multibyte; }
};

// A line's text is too long in code page 437 when it has more than 100 bytes, in UTF-8 when it has
// more than 100 characters (a byte order mark that begins the document is none); it is refused
// once that holds for every encoding the document may still turn out to have.
bool refused_either_way(std::string_view text, bool complete, const Encoding& document, bool first_line) {
  if (text.size() <= LineStore::kMaxLineLength) return false;
  const Utf8Reading r = read_utf8(text, complete);
  const std::size_t mark = first_line && text.starts_with(kByteOrderMark) ? 1 : 0;
  return document.invalid || r.invalid || r.characters - mark > LineStore::kMaxLineLength;
}

// After a refusal: the kept bytes of the line made up to their full count (or the line's end), so
// that what is kept of a refused line does not depend on how its bytes arrived.
void keep_refused_line(ByteStream& in, std::string& line, const LineEnds& ends) {
  while (line.size() < kKeptBytes) {
    const auto chunk = in.chunk();
    if (chunk.empty()) return;
    const auto run = std::min(ends.scan(chunk).length, kKeptBytes - line.size());
    line.append(reinterpret_cast<const char*>(chunk.data()), run);
    in.skip(run);
    if (run < chunk.size() && ends(chunk[run])) return;
  }
}

// Reads one line, as stored bytes, without its line end and its trailing blanks and tabs, taking
// the bytes in runs up to the line end. Returns false, without reading further than the kept
// bytes, as soon as the line's text is known to be too long whatever the document's encoding.
// Blanks past the kept bytes are not kept: they can only be trailing ones, or the line is refused.
// `tab` tells whether the line read holds a tab.
bool read_line(ByteStream& in, std::string& line, Encoding& document, const LineEnds& ends, bool first_line,
               bool& tab) {
  line.clear();
  std::size_t length = 0;       // bytes read so far, kept or not
  std::size_t content_end = 0;  // the length without the trailing blanks and tabs
  bool ended = false;
  bool tabs = false;
  bool high = false;  // a byte above 127: a line without one is ASCII, which any reading accepts
  while (!ended) {
    const auto chunk = in.chunk();
    if (chunk.empty()) break;
    const LineEnds::Run scanned = ends.scan(chunk);
    const std::size_t run = scanned.length;
    tabs = tabs || scanned.tab;
    high = high || scanned.high;
    std::size_t last = run;
    while (last > 0 && is_blank(chunk[last - 1])) --last;
    if (last > 0) content_end = length + last;
    const std::size_t keep = length < kKeptBytes ? std::min(run, kKeptBytes - length) : 0;
    line.append(reinterpret_cast<const char*>(chunk.data()), keep);
    if (content_end > kKeptBytes) return false;
    length += run;
    in.skip(run);
    if (run < chunk.size()) {
      take_line_end(in, chunk[run]);
      ended = true;
    }
    // Bytes cut inside a character may be completed by the next run, unless blanks came between.
    const bool complete = ended || content_end < length;
    if (refused_either_way(std::string_view(line).substr(0, content_end), complete, document, first_line)) {
      if (!ended) keep_refused_line(in, line, ends);
      return false;
    }
  }
  line.resize(content_end);
  tab = tabs && line.find('\t') != std::string::npos;
  // Once one line is not UTF-8 the document is not: the rest need not be read as UTF-8.
  if (high && !document.invalid) {
    const Utf8Reading r = read_utf8(line, true);
    document.invalid = r.invalid;
    document.multibyte = document.multibyte || r.multibyte;
  }
  return true;
}

// Counts the lines left in the file, without keeping them, by the same line ends, as far as
// `budget` bytes: nothing when the file goes on past them.
std::optional<long> count_lines(ByteStream& in, const LineEnds& ends, std::size_t budget) {
  const std::size_t limit = in.taken() + budget;
  long count = 0;
  while (!in.at_end()) {
    for (;;) {
      if (in.taken() > limit) return std::nullopt;
      const auto chunk = in.chunk();
      if (chunk.empty()) break;
      const std::size_t run = ends.scan(chunk).length;
      in.skip(run);
      if (run == chunk.size()) continue;
      take_line_end(in, chunk[run]);
      break;
    }
    ++count;
  }
  return count;
}

// Replaces each tab, from the left, by blanks up to the next stop of 8 columns, building the line
// once. On a formatted line the stops count from the first blank, where the visible text begins;
// that blank is the first one of the line as it is when the tab is reached (a tab's own blanks
// count once it is expanded).
void expand_tabs(std::string& line) {
  const std::size_t first_tab = line.find('\t');
  if (first_tab == std::string::npos) return;
  const bool formatted = line.front() == '[';
  std::string out;
  out.reserve(line.size() + 16);
  out.append(line, 0, first_tab);
  std::size_t first_blank = out.find(' ');
  for (std::size_t i = first_tab; i < line.size(); ++i) {
    const char c = line[i];
    if (c != '\t') {
      if (c == ' ' && first_blank == std::string::npos) first_blank = out.size();
      out += c;
      continue;
    }
    int X2 = static_cast<int>(out.size()) + 1;  // X2: the tab's column as the tab stops count it
    if (formatted) {
      std::size_t blank = first_blank;
      if (blank == std::string::npos) {
        const std::size_t later = line.find(' ', i + 1);
        if (later != std::string::npos) blank = out.size() + (later - i);
      }
      X2 -= blank == std::string::npos ? 0 : static_cast<int>(blank) + 1;
    }
    // C++ % truncates like the PC's MOD: r lies in -7..7, so a tab gives 1 to 15 blanks.
    const int r = (X2 - 1) % 8;
    if (first_blank == std::string::npos) first_blank = out.size();
    out.append(static_cast<std::size_t>(8 - r), ' ');
  }
  line = std::move(out);
}

// True when a refused first line is text whose lines end in line feeds alone: it holds one, no
// NUL byte, and every line it holds before its last line feed fits.
bool line_feeds_only(std::string_view line) {
  if (line.find('\n') == std::string_view::npos || line.find('\0') != std::string_view::npos) return false;
  for (std::size_t end = line.find('\n'); end != std::string_view::npos; end = line.find('\n')) {
    std::string_view piece = line.substr(0, end);
    while (!piece.empty() && is_blank(static_cast<std::uint8_t>(piece.back()))) piece.remove_suffix(1);
    if (refused_either_way(piece, true, Encoding{}, false)) return false;
    line.remove_prefix(end + 1);
  }
  return true;
}

// A name as a shell reads it back: quoted where it holds more than letters, digits and ./_+-.
std::string shell_word(std::string_view name) {
  const bool plain = !name.empty() && name.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789./_+-") == std::string_view::npos;
  if (plain && name.front() != '-') return std::string(name);
  std::string out = "'";
  for (char c : name) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The bytes a file is read past its first 1000 lines to count the rest, for the note: about a
// millisecond of reading at most, and that after the viewer has ended where the caller allows.
constexpr std::size_t kCountedBytes = 1u << 20;

// The document's name in notes: "-" for standard input, else as the user typed it, or as stored
// for a file shown in its place.
std::string note_name(const Program& p, bool from_standard_input) {
  if (from_standard_input) return "-";
  return p.shown_name.empty() ? cp437::to_utf8(p.argument) : p.shown_name;
}

// The chosen file as the user may type it in a command line: spelt as stored, quoted for the shell.
std::string file_word(Program& p) {
  return cp437::to_utf8(shell_word(p.pc.files.stored_name(p.argument)));
}

void note_line_feeds(Program& p, const std::string& name, bool from_standard_input) {
  const std::string shown = from_standard_input ? "FILE" : file_word(p);
  p.pc.files.note(name + " has line feeds alone as line ends, which end lines only in a pipe: cat " + shown +
                  " | videziza");
}

// True for the bytes of a text: no control byte but a tab, a line end, a form feed or an Escape.
bool is_text(std::string_view line) {
  return std::none_of(line.begin(), line.end(), [](char c) {
    const auto b = static_cast<std::uint8_t>(c);
    return b < 32 && b != kTab && b != kLineFeed && b != kCarriageReturn && b != 12 && b != 27;
  });
}

// A refused line of text: which line is too long, where that is known, and how to fold the
// lines on their way through a pipe, where the folds end lines.
void note_long_line(Program& p, const std::string& name, int M, bool from_standard_input) {
  const std::string_view line = p.doc.T(M);
  const std::string which = line.find('\n') == std::string::npos ? " (line " + std::to_string(M) + ")" : "";
  const std::string fold =
      from_standard_input ? "... | fold -w 100 | videziza" : "fold -w 100 " + file_word(p) + " | videziza";
  p.pc.files.note(name + " has a line longer than 100 characters" + which + "; fold the lines on the way: " + fold);
}

std::string characters(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " character" : " characters");
}

}  // namespace

// The open file, its bytes read but not taken, and how its lines end.
struct UncountedLines::Rest {
  explicit Rest(OpenedFile file) : opened(std::move(file)), in(opened.reader.get()) {}
  OpenedFile opened;
  ByteStream in;
  LineEnds ends;
  Files* files = nullptr;
  std::string name;
};

UncountedLines::UncountedLines() = default;

UncountedLines::~UncountedLines() {
  // A viewer ended by an exception still leaves the note.
  try {
    note();
  } catch (...) {  // NOLINT(bugprone-empty-catch): a note is not worth a second failure
  }
}

void UncountedLines::note() {
  if (!rest_) return;
  const std::unique_ptr<Rest> rest = std::move(rest_);
  const std::optional<long> count =
      rest->opened.reader->has_end() ? count_lines(rest->in, rest->ends, kCountedBytes) : std::nullopt;
  rest->files->note(rest->name + " has " +
                    (count ? std::to_string(LineStore::kCapacity + *count) : std::string("more than 1000")) +
                    " lines; shown: the first 1000");
}

bool load_document(Program& p, bool from_standard_input, UncountedLines* later) {
  LineStore& doc = p.doc;
  Files& files = p.pc.files;
  doc.clear();

  // A file that exists but cannot be opened is shown as an empty document.
  auto reading = std::make_unique<UncountedLines::Rest>(from_standard_input ? files.open_standard_input()
                                                                            : files.open_read(p.argument));
  const OpenedFile& opened = reading->opened;
  ByteStream& in = reading->in;
  const std::string name = note_name(p, from_standard_input);
  reading->ends.line_feed = opened && opened.reader->is_stream();
  const LineEnds& ends = reading->ends;
  p.keep_typed_keys = ends.line_feed;

  Encoding encoding;
  bool refused = false;
  bool tabs = false;
  std::string line;  // each line as read, in one buffer that keeps its size
  int M = 1;
  for (;; ++M) {
    bool tab = false;
    refused = !read_line(in, line, encoding, ends, M == 1, tab);
    doc.set(M, line);
    if (refused) break;
    tabs = tabs || tab;
    if (M == LineStore::kCapacity || in.at_end()) break;
  }
  // Only now is the encoding known: a UTF-8 document becomes code page 437 before the length
  // test, and the lines are then shown from a store of their own, as they are after tabs.
  const bool utf8 = !refused && encoding.utf8();
  const bool reshaped = utf8 || tabs;
  LineStore shown;
  std::size_t unknown = 0;
  for (int n = 1; n <= M && !refused; ++n) {
    std::string_view text = doc.T(n);
    Cp437Text converted;
    if (utf8) {
      converted = utf8_to_cp437(n == 1 && text.starts_with(kByteOrderMark) ? text.substr(3) : text);
      text = converted.bytes;
      unknown += converted.unknown;
    }
    if (text.size() > LineStore::kMaxLineLength) {
      doc.set(n, text);
      refused = true;
      M = n;
      break;
    }
    if (!reshaped) continue;
    line.assign(text);
    expand_tabs(line);
    shown.set(n, line);
  }
  if (refused) {
    p.pc.console.print_line("Error: " + p.argument + " is not an ASCII file or some lines are more than 100",
                            ConsoleStream::error);
    p.pc.console.print_line("characters long. Ensure the specified file name is correct.", ConsoleStream::error);
    if (!ends.line_feed && M == 1 && line_feeds_only(doc.T(1))) {
      note_line_feeds(p, name, from_standard_input);
    } else if (is_text(doc.T(M))) {
      note_long_line(p, name, M, from_standard_input);
    }
    return false;
  }
  if (reshaped) doc = std::move(shown);
  doc.ANZ = static_cast<std::int16_t>(M);

  if (unknown > 0)
    files.note(name + " is UTF-8; " + characters(unknown) + " that code page 437 cannot show became \"?\"");
  if (!opened || !in.error().empty()) {
    const std::string& why = opened ? in.error() : opened.error;
    const bool empty = M == 1 && doc.T(1).empty();
    files.note(name + " cannot be read" + (why.empty() ? "" : " (" + why + ")") +
               (empty ? "; shown empty" : "; shown as far as it was read"));
  } else if (M == LineStore::kCapacity && !in.at_end()) {
    reading->files = &files;
    reading->name = name;
    // A file without an end (a pipe) is not counted at all, so its note need not wait.
    const bool countable = opened.reader->has_end();
    if (later != nullptr && countable) {
      later->rest_ = std::move(reading);
    } else {
      UncountedLines now;
      now.rest_ = std::move(reading);
      now.note();
    }
  }
  return true;
}

}  // namespace vz
