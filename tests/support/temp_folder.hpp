/*
 * Makes a uniquely named directory on construction and deletes its tree on destruction; the
 * helpers join their argument to that path. Setup and write errors are non-fatal test failures, so
 * the test body goes on after them.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards. Paths are relative to it
// and written in the file system's own (UTF-8) form.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vz::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "videziza-XXXXXX";
    // mkdtemp replaces the six X in place, so it needs a writable buffer, which then holds the
    // real path.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  // A copy would delete the same tree a second time.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }

  void write(std::string_view relative, std::string_view bytes) const {
    std::error_code ignored;
    // An ofstream creates no folders: for "a/b.txt", "a" must exist first.
    std::filesystem::create_directories(std::filesystem::path(*this / relative).parent_path(), ignored);
    std::ofstream out(*this / relative, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "could not write " << relative;
  }
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::string read(std::string_view relative) const {
    std::ifstream in(*this / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void make_folder(std::string_view relative) const { std::filesystem::create_directories(*this / relative); }
  bool exists(std::string_view relative) const {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(*this / relative, ignored));
  }

  // The names of a folder as readdir returns them, without "." and "..".
  std::vector<std::string> listing(std::string_view relative = ".") const {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list; names stay unsorted.
    if (DIR* dir = ::opendir((*this / relative).c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(dir);
    }
    return names;
  }

 private:
  std::string path_;
};

}  // namespace vz::testing
