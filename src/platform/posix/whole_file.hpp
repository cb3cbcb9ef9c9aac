#pragma once
// A file that appears whole or not at all. Its bytes go to a new file of its own in the target's
// folder (created exclusively under a name nobody else uses, never through a symbolic link); it
// takes the target's name only once every byte is written. It is removed on every failure, when
// it is dropped unplaced, and when an ending signal ends the program meanwhile (an exit guard
// hook).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vz {

// Whether placing the file may replace one that has the target's name.
enum class Placing {
  replace,        // the target is replaced in one step: it is either the old file or the new one
  keep_existing,  // a file with that name (even one that appeared meanwhile) is kept
};

enum class Placed { done, name_taken, failed };

class WholeFile {
 public:
  // Creates the file in `folder` ("" or "." for the current one); nothing when it cannot, or
  // when another unplaced whole file exists (there is one at a time).
  static std::optional<WholeFile> create(const std::string& folder);
  WholeFile(WholeFile&& other) noexcept;
  WholeFile& operator=(WholeFile&&) = delete;
  WholeFile(const WholeFile&) = delete;
  ~WholeFile();

  // Writes all bytes; false when they could not all be written (the file is then given up).
  bool write(std::span<const std::uint8_t> bytes);
  // Closes the file and gives it `name` in its folder. With keep_existing, name_taken leaves the
  // file unplaced, for another name to be tried; failed gives it up.
  Placed place(const std::string& name, Placing placing);
  // The name it has until it is placed, in its folder.
  const std::string& temporary_path() const { return path_; }

 private:
  WholeFile(int fd, std::string folder, std::string path)
      : fd_(fd), folder_(std::move(folder)), path_(std::move(path)) {}
  void give_up();

  int fd_ = -1;
  std::string folder_;
  std::string path_;
  bool closed_ = false;
  bool owned_ = false;  // the file is this object's to place or remove
};

// Writes bytes to path as a whole file; true when it was put in place.
bool write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes, Placing placing);

}  // namespace vz
