#pragma once
// Shared objects opened by their soname when first needed: the libraries that only the pixel
// displays and pictures use (FreeType, zlib), so that the text display maps none of them.
#include <string>
#include <vector>

namespace vz {

class SharedLibrary {
 public:
  // Opens the library (all its symbols bound at once); a library that cannot be opened, or lacks
  // a symbol asked for, leaves a note (taken by take_library_notes) and gives null symbols.
  explicit SharedLibrary(const char* soname);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  bool loaded() const { return handle_ != nullptr; }
  // The symbol as a pointer to F (a function type); null when absent, which is noted once.
  template <typename F>
  F* symbol(const char* name) {
    return reinterpret_cast<F*>(address(name));
  }

 private:
  void* address(const char* name);
  std::string soname_;
  void* handle_ = nullptr;
  bool noted_ = false;
};

// A note of the machine's libraries and fonts for main to tell after the end (a library that
// could not be loaded, a font file that is not used), and the notes since the last call.
void note_after_end(std::string text);
std::vector<std::string> take_library_notes();

}  // namespace vz
