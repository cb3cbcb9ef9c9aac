#include "platform/posix/shared_library.hpp"

#include <dlfcn.h>

#include <mutex>
#include <utility>

namespace vz {

namespace {

std::mutex notes_mutex;
std::vector<std::string>& notes() {
  static std::vector<std::string> list;
  return list;
}

}  // namespace

void note_after_end(std::string text) {
  const std::lock_guard lock(notes_mutex);
  notes().push_back(std::move(text));
}

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
  handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = ::dlerror();
    note_after_end("cannot load " + soname_ + (why != nullptr ? std::string(" (") + why + ")" : std::string()));
    noted_ = true;
  }
}

// The library stays mapped to the end: what was made with it (a font face, a stream) may outlive
// its last user's view of it, and a process ends soon after its displays do.
SharedLibrary::~SharedLibrary() = default;

void* SharedLibrary::address(const char* name) {
  if (handle_ == nullptr) return nullptr;
  void* found = ::dlsym(handle_, name);
  if (found == nullptr && !noted_) {
    note_after_end(soname_ + " lacks " + name);
    noted_ = true;
  }
  return found;
}

std::vector<std::string> take_library_notes() {
  const std::lock_guard lock(notes_mutex);
  return std::exchange(notes(), {});
}

}  // namespace vz
