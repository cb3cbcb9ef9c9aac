#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vz {

// What one read gave: the bytes it read, none at the end of the file; a read that failed gives
// none and says why.
struct ReadResult {
  std::size_t count = 0;
  std::string error;  // "" unless the read failed
};

// A file opened for reading.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads up to buffer.size() bytes.
  virtual ReadResult read(std::span<std::uint8_t> buffer) = 0;
  // True for a file that can be read to its end at once (an ordinary file), false for a stream
  // that may never end (a pipe).
  virtual bool has_end() const { return true; }
  // True for the output of a Linux program (a pipe or a socket), whose lines end in line feeds.
  virtual bool is_stream() const { return false; }
};

// A file opened for reading, or why it could not be opened.
struct OpenedFile {
  std::unique_ptr<FileReader> reader;  // null when the file could not be opened
  std::string error;                   // why not, "" when nothing is known (no such file)
  explicit operator bool() const { return reader != nullptr; }
};

// A file created for writing.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // Writes all bytes; returns false when they could not all be written.
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
  // Flushes and closes the file; returns false when that failed.
  virtual bool close() = 0;
  // Closes the file, if still open, and removes it: the file this writer created, never another
  // that has taken its name since.
  virtual void discard() = 0;
};

// DOS files. Names are code page 437 byte strings with "\" (or "/") separators, an optional drive
// prefix, and letter case that does not matter.
class Files {
 public:
  virtual ~Files() = default;
  // The bare, upper-cased name of the first ordinary file matching the pattern ("*" and "?"
  // allowed in the last component; a pattern ending in ":" or "\" means "*.*"), or "" for none.
  virtual std::string find_first(std::string_view pattern) = 0;
  // Opens an existing ordinary file for reading.
  virtual OpenedFile open_read(std::string_view name) = 0;
  // The document the program was given on standard input; no reader when it has none.
  virtual OpenedFile open_standard_input() { return {}; }
  // The name with each part spelt as the file system holds it, for a line a user may copy.
  virtual std::string stored_name(std::string_view name) { return std::string(name); }
  // Creates a new file exclusively (never replacing anything), or returns null.
  virtual std::unique_ptr<FileWriter> create_new(std::string_view name) = 0;
  // The name of the folder that holds the installed help file, ending in a separator, or "" when
  // the program is not installed.
  virtual std::string data_folder() { return {}; }

  // Notes on what the program did in place of what was asked (a fallback, a file cut short), one
  // line each in UTF-8 (names as the user typed them), for the program's entry to tell once the
  // screen is given back.
  void note(std::string text) { notes_.push_back(std::move(text)); }
  std::vector<std::string> take_notes() { return std::exchange(notes_, {}); }

 private:
  std::vector<std::string> notes_;
};

}  // namespace vz
