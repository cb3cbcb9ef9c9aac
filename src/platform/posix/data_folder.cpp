#include "platform/posix/data_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace vz {

namespace {

// The path without its last component ("/usr/bin/videziza" gives "/usr/bin"), "" when it has none.
std::string parent_of(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace

std::string data_folder_beside(std::string_view executable) {
  const std::string bin = parent_of(executable);
  if (bin.empty()) return {};
  const std::string prefix = parent_of(bin);
  if (prefix.empty()) return {};
  std::string folder = prefix == "/" ? "/share/videziza" : prefix + "/share/videziza";
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return folder;
}

std::string own_executable_path() {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // A path that fills the buffer may have been cut short.
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string installed_data_folder() {
  const std::string self = own_executable_path();
  return self.empty() ? std::string() : data_folder_beside(self);
}

}  // namespace vz
