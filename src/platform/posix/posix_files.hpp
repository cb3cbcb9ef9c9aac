#pragma once
#include <string>

#include "platform/files.hpp"

namespace vz {

// DOS files on a POSIX file system: "\" and "/" separate directories, "X:\path" is "/path" and
// "X:name" is relative; every component matches case-insensitively (the upper-casing rule on both
// sides), first match in directory order; names are code page 437 inside and UTF-8 outside.
class PosixFiles final : public Files {
 public:
  // Relative names are taken from base_dir (the process's current directory by default);
  // data_dir is the installed data folder (see data_folder.hpp), "" for none.
  explicit PosixFiles(std::string base_dir = ".", std::string data_dir = "");
  std::string find_first(std::string_view pattern) override;
  std::unique_ptr<FileReader> open_read(std::string_view name) override;
  std::unique_ptr<FileWriter> create_new(std::string_view name) override;
  std::string data_folder() override;

 private:
  std::string base_dir_;
  std::string data_dir_;
};

}  // namespace vz
