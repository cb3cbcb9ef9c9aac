#include "document/loader.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/program.hpp"

namespace vz {

namespace {

constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
// Ctrl-Z: the DOS end-of-file mark, which text files may carry before their physical end.
constexpr std::uint8_t kEndOfFile = 26;

// The file as a stream of bytes with one byte of look-ahead, read in chunks.
class ByteStream {
 public:
  explicit ByteStream(FileReader* reader) : reader_(reader) {}

  // The next byte without taking it, or -1 at the end of the file.
  int peek() {
    if (pos_ == size_ && !fill()) return -1;
    return buffer_[pos_];
  }
  void skip(std::size_t n = 1) { pos_ += n; }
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

 private:
  bool fill() {
    if (reader_ == nullptr) return false;
    pos_ = 0;
    size_ = reader_->read(buffer_);
    if (size_ == 0) reader_ = nullptr;
    return size_ > 0;
  }

  FileReader* reader_;
  std::array<std::uint8_t, 8192> buffer_{};
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
};

// Blanks and tabs: what trailing white space is made of.
bool is_blank(std::uint8_t c) {
  return c == ' ' || c == kTab;
}

// Reads one line without its line end and its trailing blanks and tabs, taking the bytes in runs
// up to the line end. Returns false, without reading further, as soon as the line's text is known
// to exceed 100 characters. Blanks past the 100th character are not kept: they can only be
// trailing ones, or the line is rejected.
bool read_line(ByteStream& in, std::string& line) {
  line.clear();
  std::size_t length = 0;       // characters read so far, kept or not
  std::size_t content_end = 0;  // the length without the trailing blanks and tabs
  for (;;) {
    const auto chunk = in.chunk();
    if (chunk.empty()) break;
    const auto stop = std::find_if(chunk.begin(), chunk.end(),
                                   [](std::uint8_t c) { return c == kCarriageReturn || c == kEndOfFile; });
    const auto run = static_cast<std::size_t>(stop - chunk.begin());
    std::size_t last = run;
    while (last > 0 && is_blank(chunk[last - 1])) --last;
    if (last > 0) content_end = length + last;
    if (content_end > LineStore::kMaxLineLength) return false;
    const std::size_t keep = length < LineStore::kMaxLineLength ? std::min(run, LineStore::kMaxLineLength - length) : 0;
    line.append(reinterpret_cast<const char*>(chunk.data()), keep);
    length += run;
    in.skip(run);
    if (stop == chunk.end()) continue;
    // A carriage return ends the line with the line feed after it; a Ctrl-Z is left in place.
    if (*stop == kCarriageReturn) {
      in.skip();
      if (in.peek() == kLineFeed) in.skip();
    }
    break;
  }
  line.resize(content_end);
  return true;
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

}  // namespace

bool load_document(Program& p) {
  LineStore& doc = p.doc;
  for (auto& line : doc.lines) line.clear();

  // A file that exists but cannot be opened is shown as an empty document.
  const std::unique_ptr<FileReader> reader = p.pc.files.open_read(p.argument);
  ByteStream in(reader.get());

  int M = 1;
  for (;; ++M) {
    std::string& line = doc.at(M);
    if (!read_line(in, line)) {
      p.pc.console.print_line("Error: " + p.argument + " is not an ASCII file or some lines are more than 100",
                              ConsoleStream::error);
      p.pc.console.print_line("characters long. Ensure the specified file name is correct.", ConsoleStream::error);
      return false;
    }
    expand_tabs(line);
    if (M == LineStore::kCapacity || in.at_end()) break;
  }
  doc.ANZ = static_cast<std::int16_t>(M);
  return true;
}

}  // namespace vz
