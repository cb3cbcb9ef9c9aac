/*
 * Writes a file under a temporary name in its target's folder and renames it once it is complete.
 * write_whole_file runs the order the class needs: create, write, place; after name_taken, place
 * can be called again with another name. While the file is unplaced, g_unplaced also holds its
 * path for the ending hook, so placing or removing the file has to disarm that note too.
 */
#include "platform/posix/whole_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/posix/exit_guard.hpp"
#include "platform/posix/unfinished_file.hpp"

namespace vz {

namespace {

// The unplaced file, for remove_unplaced.
UnfinishedFile g_unplaced;

// The exit guard's ending hook. Async-signal-safe.
void remove_unplaced() {
  g_unplaced.remove();
}

// The folder's part of a path, with its separator: "" for a bare name.
std::string folder_part(const std::string& path) {
  const auto slash = path.rfind('/');
  // Keeping the slash makes "/x" give "/" and not "", which create takes for the current folder.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Gives the file `to` its name without replacing anything there: renameat2's no-replace, or, on a
// file system without it, a second link and the first one removed.
bool rename_no_replace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // When the name is taken, link fails with EEXIST, and place reads that errno after the return.
  if (::link(from, to) != 0) return false;
  ::unlink(from);
  return true;
}

}  // namespace

std::optional<WholeFile> WholeFile::create(const std::string& folder) {
  if (g_unplaced.armed()) return std::nullopt;
  std::string prefix = folder.empty() || folder == "." ? std::string() : folder;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  // 64 is the size of the name buffer below, so prefix and name together stay under kRoom.
  if (prefix.size() + 64 >= UnfinishedFile::kRoom) return std::nullopt;
  if (!add_ending_hook(remove_unplaced)) return std::nullopt;
  // The file and its note for the hook are made together: no ending signal between them.
  const SignalsHeld held(ending_signals());
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".videziza-%d-%u.part", static_cast<int>(::getpid()), counter++);
    std::string path = prefix + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      // A name left over from an earlier process with the same id only costs a try: after
      // .videziza-4321-0.part comes .videziza-4321-1.part.
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    g_unplaced.arm(AT_FDCWD, path);
    WholeFile file(fd, prefix, std::move(path));
    file.owned_ = true;
    return file;
  }
  return std::nullopt;
}

// The source keeps neither descriptor nor ownership, so its destructor cannot remove the file that
// create hands out.
WholeFile::WholeFile(WholeFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      folder_(std::move(other.folder_)),
      path_(std::move(other.path_)),
      closed_(other.closed_),
      owned_(std::exchange(other.owned_, false)) {}

WholeFile::~WholeFile() {
  give_up();
}

void WholeFile::give_up() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!owned_) return;
  owned_ = false;
  ::unlink(path_.c_str());
  // Disarmed only after the unlink: an ending signal between the two still finds the path noted.
  g_unplaced.disarm();
}

bool WholeFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      give_up();
      return false;
    }
    // A write may take only part: with 4 of 10 bytes taken, the next call asks for the other 6.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

Placed WholeFile::place(const std::string& name, Placing placing) {
  if (!owned_) return Placed::failed;
  if (!closed_) {
    closed_ = true;
    // close can report a late write error, so it is checked before the file gets its name; fd_ is
    // -1 by then, and give_up does not close it twice.
    const bool ok = ::close(std::exchange(fd_, -1)) == 0;
    if (!ok) {
      give_up();
      return Placed::failed;
    }
  }
  const std::string target = folder_ + name;
  if (placing == Placing::replace) {
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      give_up();
      return Placed::failed;
    }
  } else if (!rename_no_replace(path_.c_str(), target.c_str())) {
    // owned_ and the note stay set, so the destructor or the hook still removes the file if no
    // other name is tried.
    if (errno == EEXIST) return Placed::name_taken;
    give_up();
    return Placed::failed;
  }
  owned_ = false;
  g_unplaced.disarm();
  return Placed::done;
}

bool write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes, Placing placing) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // "out/" leaves an empty name and is refused before anything is created.
  if (name.empty() || name == "." || name == "..") return false;
  std::optional<WholeFile> file = WholeFile::create(folder_part(path));
  return file && file->write(bytes) && file->place(name, placing) == Placed::done;
}

}  // namespace vz
