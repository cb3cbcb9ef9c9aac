#include "platform/fonts/console_fonts.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"
#include "platform/posix/fd.hpp"
#include "platform/posix/zlib_calls.hpp"

namespace vz {

namespace {

constexpr std::size_t kMaxFileBytes = 4u << 20;

// A console font as read from its file: glyphs of one height, 8 pixels wide, and the glyph index
// of every Unicode character its table names.
struct ConsoleFont {
  int height = 0;
  std::vector<std::uint8_t> glyphs;
  std::unordered_map<char32_t, std::size_t> index_of;
};

// The whole file, gzip-compressed or not (zlib reads both), within a size a font never exceeds.
std::optional<std::vector<std::uint8_t>> read_file(const std::string& path) {
  const ZlibCalls* z = zlib_calls();
  if (z == nullptr) return std::nullopt;
  Fd fd = open_regular_file(path);
  if (!fd.valid()) return std::nullopt;
  gzFile file = z->gzdopen(fd.get(), "rb");
  if (file == nullptr) return std::nullopt;
  fd.release();  // gzclose closes it
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[16384];
  int got = 0;
  while ((got = z->gzread(file, chunk, sizeof chunk)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kMaxFileBytes) {
      got = -1;
      break;
    }
  }
  z->gzclose(file);
  if (got < 0) return std::nullopt;
  return bytes;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void name_glyph(ConsoleFont& font, char32_t cp, std::size_t glyph) {
  font.index_of.try_emplace(cp, glyph);
}

// PSF version 1: a 4-byte header (36 04, mode, height), 256 or 512 glyphs, then per glyph a list of
// 16-bit little-endian code points ended by FFFF, in which FFFE starts the combining sequences.
std::optional<ConsoleFont> parse_psf1(const std::vector<std::uint8_t>& b) {
  const std::uint8_t mode = b[2];
  ConsoleFont font;
  font.height = b[3];
  const std::size_t count = (mode & 0x01) ? 512 : 256;
  const std::size_t size = count * static_cast<std::size_t>(font.height);
  if (font.height == 0 || b.size() < 4 + size) return std::nullopt;
  font.glyphs.assign(b.begin() + 4, b.begin() + 4 + static_cast<std::ptrdiff_t>(size));
  if ((mode & 0x06) == 0) {
    for (std::size_t g = 0; g < 256; ++g) name_glyph(font, cp437::glyph(static_cast<std::uint8_t>(g)), g);
    return font;
  }
  std::size_t at = 4 + size;
  for (std::size_t g = 0; g < count && at + 1 < b.size(); ++g) {
    bool in_sequence = false;
    for (; at + 1 < b.size(); at += 2) {
      const auto cp = static_cast<char32_t>(b[at] | b[at + 1] << 8);
      if (cp == 0xFFFF) break;
      if (cp == 0xFFFE) in_sequence = true;
      if (!in_sequence) name_glyph(font, cp, g);
    }
    at += 2;
  }
  return font;
}

// PSF version 2: a header of little-endian words (magic, version, header size, flags, glyph count,
// bytes per glyph, height, width), the glyphs, then per glyph UTF-8 characters ended by FF, in
// which FE starts the combining sequences.
std::optional<ConsoleFont> parse_psf2(const std::vector<std::uint8_t>& b) {
  if (b.size() < 32) return std::nullopt;
  const std::uint32_t header = le32(b, 8);
  const std::uint32_t flags = le32(b, 12);
  const std::uint32_t count = le32(b, 16);
  const std::uint32_t charsize = le32(b, 20);
  const std::uint32_t height = le32(b, 24);
  const std::uint32_t width = le32(b, 28);
  if (width == 0 || width > 8 || height == 0 || height > 64 || charsize != height || count < 256 || count > 65536 ||
      header < 32 || header > b.size())
    return std::nullopt;
  const std::size_t size = static_cast<std::size_t>(count) * charsize;
  if (b.size() - header < size) return std::nullopt;
  ConsoleFont font;
  font.height = static_cast<int>(height);
  font.glyphs.assign(b.begin() + static_cast<std::ptrdiff_t>(header),
                     b.begin() + static_cast<std::ptrdiff_t>(header + size));
  if ((flags & 0x01) == 0) {
    for (std::size_t g = 0; g < 256; ++g) name_glyph(font, cp437::glyph(static_cast<std::uint8_t>(g)), g);
    return font;
  }
  std::size_t at = header + size;
  for (std::size_t g = 0; g < count && at < b.size(); ++g) {
    bool in_sequence = false;
    while (at < b.size()) {
      if (b[at] == 0xFF) break;
      if (b[at] == 0xFE) {
        in_sequence = true;
        ++at;
        continue;
      }
      const std::string_view rest(reinterpret_cast<const char*>(b.data()) + at, b.size() - at);
      const utf8::Step step = utf8::decode(rest);
      if (step.kind == utf8::Step::Kind::character && !in_sequence) name_glyph(font, step.cp, g);
      at += step.length;
    }
    ++at;
  }
  return font;
}

std::optional<ConsoleFont> parse(const std::vector<std::uint8_t>& b) {
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) return parse_psf1(b);
  if (b.size() >= 4 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86) return parse_psf2(b);
  return std::nullopt;
}

}  // namespace

std::optional<CodedFont> read_console_font(const std::string& folder, const std::string& name, int height) {
  for (const char* suffix : {".psfu.gz", ".psf.gz", ".psfu", ".psf"}) {
    std::string path = folder;
    path.append("/").append(name).append(suffix);
    const auto bytes = read_file(path);
    if (!bytes) continue;
    const auto font = parse(*bytes);
    if (!font || font->height != height) continue;
    // In code page 437 order; bytes 0, 32 and 255 are blank. A glyph that the font holds empty
    // for a character that has ink (a stand-in) counts as missing.
    const auto h = static_cast<std::size_t>(height);
    CodedFont out{Font{height, std::vector<std::uint8_t>(256 * h, 0)}, {}};
    for (int b = 0; b < 256; ++b) {
      auto& present = out.present[static_cast<std::size_t>(b)];
      if (b == 0 || b == 32 || b == 255) {
        present = true;
        continue;
      }
      const auto found = font->index_of.find(cp437::glyph(static_cast<std::uint8_t>(b)));
      if (found == font->index_of.end()) continue;
      const std::uint8_t* in = &font->glyphs[found->second * h];
      std::copy(in, in + h, &out.font.glyphs[static_cast<std::size_t>(b) * h]);
      present = std::any_of(in, in + h, [](std::uint8_t row) { return row != 0; });
    }
    return out;
  }
  return std::nullopt;
}

}  // namespace vz
