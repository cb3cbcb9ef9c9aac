// The console font reader: the input is the console font that stands in for the ROM fonts (none of
// which is in the folder), read as PSF 1 or 2, gzip-compressed or not, and scaled to the two
// smaller fonts. Whatever the bytes, each font comes back whole: 256 glyphs of its own height.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fonts/builtin_fonts.hpp"

namespace {

namespace fs = std::filesystem;

class FontFolder {
 public:
  FontFolder() {
    std::string pattern = (fs::temp_directory_path() / "videziza-fonts-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~FontFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  FontFolder(const FontFolder&) = delete;
  FontFolder& operator=(const FontFolder&) = delete;

  const std::string& path() const { return path_; }

  void write(const std::uint8_t* data, std::size_t size) const {
    std::ofstream out(path_ + "/default8x16.psfu", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }

 private:
  std::string path_;
};

void expect_whole(const vz::Font& font, int height) {
  if (font.height != height || font.glyphs.size() != 256u * static_cast<std::size_t>(height)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FontFolder folder;
  folder.write(data, size);
  const vz::BuiltinFonts fonts = vz::load_builtin_fonts(folder.path());
  expect_whole(fonts.font8x8, 8);
  expect_whole(fonts.font8x14, 14);
  expect_whole(fonts.font8x16, 16);
  return 0;
}
