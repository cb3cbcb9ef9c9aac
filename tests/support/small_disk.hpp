#pragma once
// A file system of its own for a test: a tmpfs of a few kilobytes that fills up, or one mounted
// read-only, at a folder. Mounting needs root (or CAP_SYS_ADMIN); where it is not permitted the
// disk is not mounted and the test skips.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace vz::testing {

class SmallDisk {
 public:
  enum class Mode { writable, read_only };

  SmallDisk(std::string path, std::size_t bytes, Mode mode = Mode::writable) : path_(std::move(path)) {
    std::error_code ignored;
    std::filesystem::create_directories(path_, ignored);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    const unsigned long flags = mode == Mode::read_only ? MS_RDONLY : 0;
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", flags, options.c_str()) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Why the mount failed, for the skip message.
  std::string skip_reason() const { return "cannot mount a tmpfs here (" + why_ + "); needs root"; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace vz::testing
