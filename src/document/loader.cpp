#include "document/loader.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
  void skip() { ++pos_; }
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

// Reads one line without its line end and its trailing blanks and tabs. Returns false, without
// reading further, as soon as the line's text is known to exceed 100 characters.
bool read_line(ByteStream& in, std::string& line) {
  line.clear();
  // Blanks and tabs not yet known to be inside the line; only as many are kept as could still
  // fit, so a long run of trailing blanks costs no memory.
  std::string pending;
  for (;;) {
    const int c = in.peek();
    if (c < 0 || c == kEndOfFile) return true;
    in.skip();
    if (c == kCarriageReturn) {
      if (in.peek() == kLineFeed) in.skip();
      return true;
    }
    if (c == ' ' || c == kTab) {
      if (line.size() + pending.size() < LineStore::kMaxLineLength) pending += static_cast<char>(c);
      continue;
    }
    if (line.size() + pending.size() >= LineStore::kMaxLineLength) return false;
    line += pending;
    pending.clear();
    line += static_cast<char>(c);
  }
}

// Replaces each tab, from the left, by blanks up to the next stop of 8 columns. On a formatted
// line the stops count from the first blank, where the visible text begins.
void expand_tabs(std::string& line) {
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t')) {
    int X2 = static_cast<int>(tab) + 1;  // X2: the tab's column as the tab stops count it
    if (!line.empty() && line.front() == '[') {
      const std::size_t blank = line.find(' ');
      X2 -= blank == std::string::npos ? 0 : static_cast<int>(blank) + 1;
    }
    // C++ % truncates like the PC's MOD: r lies in -7..7, so a tab gives 1 to 15 blanks.
    const int r = (X2 - 1) % 8;
    line.replace(tab, 1, static_cast<std::size_t>(8 - r), ' ');
  }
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
