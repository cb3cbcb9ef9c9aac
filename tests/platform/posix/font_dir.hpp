#pragma once
// Sets VIDEZIZA_FONTDIR (or removes it) for one test and puts the former value back.
#include <cstdlib>
#include <optional>
#include <string>

namespace vz::testing {

class FontDir {
 public:
  explicit FontDir(const std::optional<std::string>& folder) {
    if (const char* old = std::getenv("VIDEZIZA_FONTDIR")) old_ = old;
    if (folder)
      setenv("VIDEZIZA_FONTDIR", folder->c_str(), 1);
    else
      unsetenv("VIDEZIZA_FONTDIR");
  }
  ~FontDir() {
    if (old_)
      setenv("VIDEZIZA_FONTDIR", old_->c_str(), 1);
    else
      unsetenv("VIDEZIZA_FONTDIR");
  }
  FontDir(const FontDir&) = delete;
  FontDir& operator=(const FontDir&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace vz::testing
