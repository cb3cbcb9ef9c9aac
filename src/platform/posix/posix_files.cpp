#include "platform/posix/posix_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "pc/cp437.hpp"
#include "pc/dos_path.hpp"
#include "pc/upper_case.hpp"
#include "pc/utf8.hpp"
#include "platform/posix/dos_names.hpp"
#include "platform/posix/exit_guard.hpp"
#include "platform/posix/fd.hpp"
#include "platform/posix/unfinished_file.hpp"

namespace vz {

namespace {

// Reads a descriptor: an ordinary file it owns, or standard input, which it leaves open.
class PosixFileReader final : public FileReader {
 public:
  explicit PosixFileReader(Fd fd) : fd_(std::move(fd)), raw_(fd_.get()) {}
  explicit PosixFileReader(int borrowed) : raw_(borrowed) {
    struct stat st {};
    const bool known = ::fstat(raw_, &st) == 0;
    has_end_ = known && S_ISREG(st.st_mode);
    stream_ = known && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
  }
  ReadResult read(std::span<std::uint8_t> buffer) override {
    if (buffer.empty()) return {};
    for (;;) {
      const ssize_t n = ::read(raw_, buffer.data(), buffer.size());
      if (n >= 0) return {static_cast<std::size_t>(n), {}};
      if (errno == EINTR) continue;
      // A descriptor left non-blocking by whoever shares it: wait for its next bytes.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd wait{raw_, POLLIN, 0};
        if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
      }
      return {0, std::strerror(errno)};
    }
  }
  bool has_end() const override { return has_end_; }
  bool is_stream() const override { return stream_; }

 private:
  Fd fd_;
  int raw_;
  bool has_end_ = true;
  bool stream_ = false;
};

// The file a save is writing, for remove_unfinished_file.
UnfinishedFile g_unfinished;

// The exit guard's ending hook: removes the file of a save that has not finished, if there is
// one. Async-signal-safe.
void remove_unfinished_file() {
  g_unfinished.remove();
}

// Notes the file a save has just created, for removal should a signal end the program.
void arm_unfinished(int dir_fd, const std::string& name) {
  add_ending_hook(remove_unfinished_file);
  g_unfinished.arm(dir_fd, name);
}

// The save has finished (or given up): its file is no longer the handler's to remove.
void disarm_unfinished() {
  g_unfinished.disarm();
}

class PosixFileWriter final : public FileWriter {
 public:
  PosixFileWriter(Fd file, Fd dir, std::string name)
      : fd_(std::move(file)), dir_(std::move(dir)), name_(std::move(name)) {
    struct stat st {};
    if (::fstat(fd_.get(), &st) == 0) {
      device_ = st.st_dev;
      inode_ = st.st_ino;
    }
    arm_unfinished(dir_.get(), name_);
  }
  ~PosixFileWriter() override {
    if (fd_.valid()) disarm_unfinished();
  }
  bool write(std::span<const std::uint8_t> bytes) override {
    if (!fd_.valid()) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  bool close() override {
    if (!fd_.valid()) return false;
    disarm_unfinished();
    return fd_.close();
  }
  void discard() override {
    const bool was_open = fd_.valid();
    fd_.reset();
    // The name is removed only while it still names the file this writer made.
    struct stat st {};
    if (::fstatat(dir_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device_ &&
        st.st_ino == inode_)
      ::unlinkat(dir_.get(), name_.c_str(), 0);
    if (was_open) disarm_unfinished();
  }

 private:
  Fd fd_;
  Fd dir_;
  std::string name_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// A DOS name taken apart: where it starts, the directories on the way, and the last component.
struct DosPath {
  bool absolute = false;
  std::vector<std::string_view> directories;
  std::string_view last;
};

DosPath split_path(std::string_view name) {
  DosPath path;
  // There is one drive: any drive letter names it.
  if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    name.remove_prefix(2);
  path.absolute = !name.empty() && is_separator(name.front());
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !is_separator(name[i])) continue;
    const auto part = name.substr(start, i - start);
    if (i == name.size())
      path.last = part;
    else if (!part.empty())
      path.directories.push_back(part);
    start = i + 1;
  }
  return path;
}

// The file system's name of the first entry (in directory order) whose code page 437 form
// satisfies test(name, cp437 form), or nothing. An ASCII name is its own code page 437 form; only
// another is converted.
template <typename Test>
std::optional<std::string> first_entry(int dir_fd, const Test& test) {
  const int scan_fd = ::dup(dir_fd);
  if (scan_fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(scan_fd);
  if (dir == nullptr) {
    ::close(scan_fd);
    return std::nullopt;
  }
  ::rewinddir(dir);
  std::optional<std::string> found;
  std::string converted;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view utf8(entry->d_name);
    std::string_view name = utf8;
    if (utf8::ascii_length(utf8) < utf8.size()) {
      auto cp = cp437::from_utf8(utf8);
      if (!cp) continue;
      converted = std::move(*cp);
      name = converted;
    }
    if (test(entry->d_name, name)) {
      found.emplace(utf8);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// The file type of an entry, following a symbolic link to its target.
mode_t entry_type(int dir_fd, const char* utf8) {
  struct stat st {};
  if (::fstatat(dir_fd, utf8, &st, 0) != 0) return 0;
  return st.st_mode & S_IFMT;
}

// Opens the directory that holds the path's last component, resolving every directory
// case-insensitively.
Fd open_directory(const std::string& base_dir, const DosPath& path) {
  constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  Fd dir(::open(path.absolute ? "/" : base_dir.c_str(), kDirFlags));
  for (const auto part : path.directories) {
    if (!dir.valid()) break;
    std::string actual;
    if (part == "." || part == "..") {
      actual = std::string(part);
    } else {
      if (has_wildcard(part)) return Fd();
      const int fd = dir.get();
      const auto found = first_entry(fd, [&](const char* utf8, std::string_view cp) {
        return dos_name_matches(part, cp, false) && entry_type(fd, utf8) == S_IFDIR;
      });
      if (!found) return Fd();
      actual = *found;
    }
    dir = Fd(::openat(dir.get(), actual.c_str(), kDirFlags));
  }
  return dir;
}

bool dot_name(std::string_view s) {
  return s == "." || s == "..";
}

}  // namespace

StandardInput standard_input_at_start() {
  struct stat st {};
  if (::fstat(STDIN_FILENO, &st) != 0) return StandardInput::closed;
  if (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode)) return StandardInput::document;
  return ::isatty(STDIN_FILENO) == 1 ? StandardInput::terminal : StandardInput::device;
}

PosixFiles::PosixFiles(std::string base_dir, std::string data_dir, StandardInput standard_input)
    : base_dir_(std::move(base_dir)), data_dir_(std::move(data_dir)), standard_input_(standard_input) {}

OpenedFile PosixFiles::open_standard_input() {
  // A descriptor 0 closed at the start may since name a file the program opened itself.
  if (standard_input_ == StandardInput::closed) return {nullptr, std::strerror(EBADF)};
  return {std::make_unique<PosixFileReader>(STDIN_FILENO), {}};
}

// Drops what the last search found.
void PosixFiles::forget_found() {
  found_dir_.reset();
  found_name_.clear();
  found_entry_.clear();
}

std::string PosixFiles::find_first(std::string_view pattern) {
  forget_found();
  if (pattern.empty()) return {};
  const std::string full = search_pattern(pattern);
  const DosPath path = split_path(full);
  Fd dir = open_directory(base_dir_, path);
  if (!dir.valid()) return {};
  const int fd = dir.get();
  std::string result;
  const auto entry = first_entry(fd, [&](const char* utf8, std::string_view cp) {
    if (!dos_name_matches(path.last, cp, true)) return false;
    // A leading dot is the POSIX form of the hidden attribute, which the search skips.
    if (cp.empty() || cp.front() == '.') return false;
    // A name that DOS could not hold could not be named back to open it.
    if (cp.find_first_of("\\*?:") != std::string_view::npos) return false;
    if (entry_type(fd, utf8) != S_IFREG) return false;
    result = upper_case(cp);
    return true;
  });
  if (entry) {
    std::size_t folder_end = full.size();
    while (folder_end > 0 && !is_separator(full[folder_end - 1]) && full[folder_end - 1] != ':') --folder_end;
    found_name_ = full.substr(0, folder_end) + result;
    found_dir_ = std::move(dir);
    found_entry_ = *entry;
  }
  return result;
}

namespace {

// Opens an ordinary file for reading: non-blocking, so that an entry swapped for a FIFO after the
// check cannot hang the open, and then checked to be an ordinary file.
OpenedFile open_ordinary(int dir_fd, const std::string& entry) {
  Fd file(::openat(dir_fd, entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) return {nullptr, std::strerror(errno)};
  struct stat st {};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
  return {std::make_unique<PosixFileReader>(std::move(file)), {}};
}

}  // namespace

OpenedFile PosixFiles::open_read(std::string_view name) {
  if (found_dir_.valid() && name == found_name_) {
    // The name find_first just made: its folder and entry are known already.
    OpenedFile opened = open_ordinary(found_dir_.get(), found_entry_);
    forget_found();
    if (opened) return opened;
  }
  const DosPath path = split_path(name);
  if (path.last.empty() || has_wildcard(path.last)) return {};
  const Fd dir = open_directory(base_dir_, path);
  if (!dir.valid()) return {};
  const int fd = dir.get();
  const auto found = first_entry(fd, [&](const char* utf8, std::string_view cp) {
    return dos_name_matches(path.last, cp, false) && entry_type(fd, utf8) == S_IFREG;
  });
  if (!found) return {};
  return open_ordinary(fd, *found);
}

std::string PosixFiles::stored_name(std::string_view name) {
  const DosPath path = split_path(name);
  constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  Fd dir(::open(path.absolute ? "/" : base_dir_.c_str(), kDirFlags));
  std::string out = path.absolute ? "/" : "";
  // Each part as its entry spells it (the file system's name of the first match), else as given.
  const auto part_name = [&](std::string_view part, mode_t type) -> std::pair<std::string, std::string> {
    if (!dir.valid() || dot_name(part) || has_wildcard(part)) return {std::string(part), cp437::to_utf8(part)};
    const int fd = dir.get();
    const auto found = first_entry(fd, [&](const char* utf8, std::string_view cp) {
      return dos_name_matches(part, cp, false) && entry_type(fd, utf8) == type;
    });
    if (!found) return {std::string(part), cp437::to_utf8(part)};
    return {cp437::from_utf8(*found).value_or(std::string(part)), *found};
  };
  for (const auto part : path.directories) {
    const auto [stored, utf8] = part_name(part, S_IFDIR);
    out += stored + "/";
    dir = dir.valid() ? Fd(::openat(dir.get(), utf8.c_str(), kDirFlags)) : Fd();
  }
  return out + part_name(path.last, S_IFREG).first;
}

std::unique_ptr<FileWriter> PosixFiles::create_new(std::string_view name) {
  if (has_wildcard(name)) return nullptr;
  const DosPath path = split_path(name);
  if (path.last.empty() || dot_name(path.last)) return nullptr;
  Fd dir = open_directory(base_dir_, path);
  if (!dir.valid()) return nullptr;
  // Any entry of that name in another letter case is the same file to DOS: keep it.
  const auto existing =
      first_entry(dir.get(), [&](const char*, std::string_view cp) { return dos_name_matches(path.last, cp, false); });
  if (existing) return nullptr;
  std::string utf8_name = cp437::to_utf8(path.last);
  // No signal may end the program between creating the file and noting it as unfinished.
  const SignalsHeld held(ending_signals());
  Fd file(::openat(dir.get(), utf8_name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666));
  if (!file.valid()) return nullptr;
  return std::make_unique<PosixFileWriter>(std::move(file), std::move(dir), std::move(utf8_name));
}

std::string PosixFiles::data_folder() {
  if (data_dir_.empty()) return {};
  // A folder whose name code page 437 cannot hold cannot be named to the program.
  auto name = cp437::from_utf8(data_dir_);
  if (!name) return {};
  if (!is_separator(name->back())) *name += '/';
  return *name;
}

}  // namespace vz
