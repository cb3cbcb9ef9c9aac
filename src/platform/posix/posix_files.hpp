#pragma once
#include <string>

#include "platform/files.hpp"
#include "platform/posix/fd.hpp"

namespace vz {

// What descriptor 0 holds when the program starts: a document is a pipe (or socket) or an
// ordinary file; a terminal, /dev/null and other devices are none.
enum class StandardInput { closed, terminal, device, document };
// Asks once, by fstat of descriptor 0; to be called before anything else is opened.
StandardInput standard_input_at_start();

// DOS files on a POSIX file system: "\" and "/" separate directories, "X:\path" is "/path" and
// "X:name" is relative; every component matches case-insensitively (the upper-casing rule on both
// sides), first match in directory order; names are code page 437 inside and UTF-8 outside.
// A save's file is removed by the exit guard's ending hook should a signal end the program before
// the save has finished: no cut-short file is left behind.
class PosixFiles final : public Files {
 public:
  // Relative names are taken from base_dir (the process's current directory by default);
  // data_dir is the installed data folder (see data_folder.hpp), "" for none; standard_input is
  // what descriptor 0 held at the start, read when the document is asked for from it.
  explicit PosixFiles(std::string base_dir = ".", std::string data_dir = "",
                      StandardInput standard_input = StandardInput::closed);
  std::string find_first(std::string_view pattern) override;
  OpenedFile open_read(std::string_view name) override;
  OpenedFile open_standard_input() override;
  std::string stored_name(std::string_view name) override;
  std::unique_ptr<FileWriter> create_new(std::string_view name) override;
  std::string data_folder() override;

 private:
  void forget_found();

  std::string base_dir_;
  std::string data_dir_;
  StandardInput standard_input_;
  // The last file find_first found, as the name it makes with the pattern's folder part, the
  // folder it is in and its entry there: opening that name then needs no second resolution.
  std::string found_name_;
  Fd found_dir_;
  std::string found_entry_;
};

}  // namespace vz
