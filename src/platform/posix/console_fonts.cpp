#include "platform/posix/console_fonts.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"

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
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[16384];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kMaxFileBytes) {
      got = -1;
      break;
    }
  }
  gzclose(file);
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
  font.glyphs.assign(b.begin() + header, b.begin() + static_cast<std::ptrdiff_t>(header + size));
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

// The first of the usual file names of a console font that reads as a font of the given height.
std::optional<ConsoleFont> read_font(const std::string& folder, const char* name, int height) {
  for (const char* suffix : {".psfu.gz", ".psf.gz", ".psfu", ".psf"}) {
    const auto bytes = read_file(folder + "/" + name + suffix);
    if (!bytes) continue;
    auto font = parse(*bytes);
    if (font && font->height == height) return font;
  }
  return std::nullopt;
}

// The font in code page 437 order. Bytes 0, 32 and 255 are blank; a character the font lacks, or
// has only as an empty glyph (Uni2-VGA14 has one for the pilcrow), is scaled from the fallback (the
// 8 x 16 font) by nearest row, or left blank.
Font in_cp437_order(const ConsoleFont* source, int height, const Font* fallback) {
  const auto h = static_cast<std::size_t>(height);
  Font font{height, std::vector<std::uint8_t>(256 * h, 0)};
  for (int b = 1; b < 255; ++b) {
    if (b == 32) continue;
    std::uint8_t* out = &font.glyphs[static_cast<std::size_t>(b) * h];
    if (source != nullptr) {
      const auto found = source->index_of.find(cp437::glyph(static_cast<std::uint8_t>(b)));
      if (found != source->index_of.end()) {
        const std::uint8_t* in = &source->glyphs[found->second * h];
        std::copy(in, in + h, out);
        if (fallback == nullptr || std::any_of(in, in + h, [](std::uint8_t row) { return row != 0; })) continue;
      }
    }
    if (fallback == nullptr) continue;
    const auto fh = static_cast<std::size_t>(fallback->height);
    for (std::size_t r = 0; r < h; ++r)
      out[r] = fallback->glyphs[static_cast<std::size_t>(b) * fh + (2 * r + 1) * fh / (2 * h)];
  }
  return font;
}

}  // namespace

BuiltinFonts load_builtin_fonts() {
  const char* configured = std::getenv("VIDEZIZA_FONTDIR");
  const std::string folder = configured != nullptr && *configured != '\0' ? configured : "/usr/share/consolefonts";
  BuiltinFonts fonts = synthetic_fonts();

  const auto vga16 = read_font(folder, "default8x16", 16);
  const auto vga14 = read_font(folder, "Uni2-VGA14", 14);
  const auto vga8 = read_font(folder, "Uni2-VGA8", 8);

  const Font* fallback = nullptr;
  if (vga16) {
    fonts.font8x16 = in_cp437_order(&*vga16, 16, nullptr);
    fallback = &fonts.font8x16;
  }
  if (vga14 || fallback != nullptr) fonts.font8x14 = in_cp437_order(vga14 ? &*vga14 : nullptr, 14, fallback);
  if (vga8 || fallback != nullptr) fonts.font8x8 = in_cp437_order(vga8 ? &*vga8 : nullptr, 8, fallback);
  return fonts;
}

}  // namespace vz
