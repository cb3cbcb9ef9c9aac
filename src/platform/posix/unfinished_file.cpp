#include "platform/posix/unfinished_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace vz {

namespace {

void fence() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace

void UnfinishedFile::arm(int dir_fd, std::string_view name) {
  disarm();
  if (name.size() >= kRoom) return;
  dir_fd_ = dir_fd == AT_FDCWD ? AT_FDCWD : ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (dir_fd_ == -1) return;
  // The string's own copy, not memcpy: the checked memcpy of a fortified build is one more of the C
  // library's functions bound at start-up, and its resolver alone maps a block of the library.
  name_[name.copy(name_, name.size())] = '\0';
  fence();
  armed_ = 1;
}

void UnfinishedFile::disarm() {
  armed_ = 0;
  fence();
  if (dir_fd_ >= 0) ::close(dir_fd_);
  dir_fd_ = -1;
}

void UnfinishedFile::remove() {
  if (armed_ == 0) return;
  fence();
  ::unlinkat(dir_fd_, name_, 0);
  armed_ = 0;
}

}  // namespace vz
