#pragma once
// A file that an ending signal removes while it is unfinished (a save's file, a picture on its
// way): its folder and name kept as plain data that an ending hook, which must be
// async-signal-safe, reads. Each user keeps one and registers a hook that calls its remove().
#include <signal.h>

#include <cstddef>
#include <string_view>

namespace vz {

class UnfinishedFile {
 public:
  // Room for the name, its NUL byte included.
  static constexpr std::size_t kRoom = 4096;

  // Notes `name` in the folder dir_fd (duplicated and kept), or relative to the working folder
  // for AT_FDCWD, in place of the file noted before; nothing is noted when the name does not fit
  // or the folder's descriptor cannot be duplicated.
  void arm(int dir_fd, std::string_view name);
  // The file is no longer the hook's to remove.
  void disarm();
  bool armed() const { return armed_ != 0; }
  // Removes the noted file, if there is one. Async-signal-safe.
  void remove();

 private:
  int dir_fd_ = -1;
  char name_[kRoom] = {};
  // Stored after the rest, with a signal fence between, so that a hook sees a whole entry.
  volatile sig_atomic_t armed_ = 0;
};

}  // namespace vz
