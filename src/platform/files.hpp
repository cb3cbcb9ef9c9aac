#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vz {

// A file opened for reading.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads up to buffer.size() bytes; returns the count, 0 at the end of the file or on an error.
  virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
};

// A file created for writing.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // Writes all bytes; returns false when they could not all be written.
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
  // Flushes and closes the file; returns false when that failed.
  virtual bool close() = 0;
};

// DOS files. Names are code page 437 byte strings with "\" (or "/") separators, an optional drive
// prefix, and letter case that does not matter.
class Files {
 public:
  virtual ~Files() = default;
  // The bare, upper-cased name of the first ordinary file matching the pattern ("*" and "?"
  // allowed in the last component; a pattern ending in ":" or "\" means "*.*"), or "" for none.
  virtual std::string find_first(std::string_view pattern) = 0;
  // Opens an existing ordinary file for reading, or returns null.
  virtual std::unique_ptr<FileReader> open_read(std::string_view name) = 0;
  // Creates a new file exclusively (never replacing anything), or returns null.
  virtual std::unique_ptr<FileWriter> create_new(std::string_view name) = 0;
  // The name of the folder that holds the installed help file, ending in a separator, or "" when
  // the program is not installed.
  virtual std::string data_folder() { return {}; }
};

}  // namespace vz
