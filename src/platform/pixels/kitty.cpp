/*
 * Builds kitty graphics commands as strings. Keys are appended one at a time after the command's
 * start; for commands that carry pixels, rgb_bytes scales the rectangle, compressed shrinks it,
 * base64 encodes it and with_payload cuts the text into chunks. No image state is kept here: the
 * caller chooses the ids and must remember what each image holds.
 */
#include "platform/pixels/kitty.hpp"

#include <zlib.h>

#include <vector>

#include "platform/pixels/pixel_escapes.hpp"
#include "platform/posix/zlib_calls.hpp"
#include "platform/terminal/escapes.hpp"

namespace vz::pixels {

namespace {

// The protocol's largest chunk of base64 payload in one command.
constexpr std::size_t kChunkBytes = 4096;

// Pixel data past this size (a band of a picture scaled for a terminal of several thousand pixels)
// is compressed at zlib's fastest level: three times faster there, where the default level would
// hold every step of a fade for a second.
constexpr std::size_t kFastCompressionBytes = std::size_t{1} << 20;

// The bytes compressed (o=z), or as they are where zlib cannot be loaded.
std::string compressed(const std::string& bytes) {
  // The commands that carry pixels ask zlib_calls() again to decide on the o=z key, so key and
  // payload agree only while both get the same answer.
  const ZlibCalls* z = zlib_calls();
  if (z == nullptr) return bytes;
  // compressBound gives the worst-case length, so the buffer is large enough for any input.
  // compress2 then overwrites size with the length really used, and out is cut to it.
  uLongf size = z->compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  const int level = bytes.size() > kFastCompressionBytes ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION;
  if (z->compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                   static_cast<uLong>(bytes.size()), level) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// Appends "name=value". The comma is left out only directly after the "G" that ends kKittyStart,
// so out must already hold the command's start and must not be empty. The sign is written by hand
// because the digits are appended as an unsigned number.
void number_key(std::string& out, char name, long long value) {
  if (out.back() != 'G') out += ',';
  out += name;
  out += '=';
  if (value < 0) {
    out += '-';
    value = -value;
  }
  vz::esc::append_number(out, static_cast<unsigned>(value));
}

void letter_key(std::string& out, char name, char value) {
  if (out.back() != 'G') out += ',';
  out += name;
  out += '=';
  out += value;
}

// Zero offsets are left out, as zero is the protocol's default. C=1 keeps the cursor where it is
// when the image is shown.
void placement_keys(std::string& out, Placement where) {
  if (where.x_offset > 0) number_key(out, 'X', where.x_offset);
  if (where.y_offset > 0) number_key(out, 'Y', where.y_offset);
  number_key(out, 'C', 1);
}

// The command's keys, then its payload in chunks: the first chunk carries the keys, the later
// ones only "m" (more follows).
void with_payload(std::string& out, const std::string& command, const std::string& data) {
  const std::string text = base64(compressed(data));
  std::size_t at = 0;
  // The body runs at least once, so an empty payload still sends its command. A text of 10000
  // characters goes as 4096, 4096 and 1808, with m=1, m=1 and m=0; a text that fits one chunk
  // carries no m at all. As 4096 is a multiple of 4, no base64 group is split between chunks.
  do {
    const std::size_t n = std::min(kChunkBytes, text.size() - at);
    const bool more = at + n < text.size();
    if (at == 0) {
      out += command;
      if (more) number_key(out, 'm', 1);
    } else {
      out += esc::kKittyStart;
      number_key(out, 'm', more ? 1 : 0);
    }
    out += ';';
    out.append(text, at, n);
    out += esc::kStringEnd;
    at += n;
  } while (at < text.size());
}

std::string command_start(char action, std::uint32_t id) {
  std::string out{esc::kKittyStart};
  letter_key(out, 'a', action);
  number_key(out, 'i', id);
  number_key(out, 'q', 2);
  return out;
}

}  // namespace

// With cells 10 wide, x = 25 becomes column 2 with an offset of 5. The cell sizes must not be
// zero.
Placement placement_at(int x, int y, int cell_width, int cell_height) {
  return Placement{y / cell_height, x / cell_width, x % cell_width, y % cell_height};
}

std::string rgb_bytes(const render::Picture& picture, Rect rect, Scale scale) {
  std::string out;
  out.reserve(static_cast<std::size_t>(rect.width() * scale.x * rect.height() * scale.y * 3));
  std::string row;
  for (int y = rect.top; y < rect.bottom; ++y) {
    row.clear();
    for (int x = rect.left; x < rect.right; ++x) {
      const render::Pixel p = picture.at(x, y);
      for (int i = 0; i < scale.x; ++i) {
        row += static_cast<char>(p.r);
        row += static_cast<char>(p.g);
        row += static_cast<char>(p.b);
      }
    }
    // Each picture row is widened once and then appended scale.y times: at scale 2 x 3, a row of
    // 640 pixels becomes 3840 bytes, added three times.
    for (int i = 0; i < scale.y; ++i) out += row;
  }
  return out;
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The bytes go through uint8_t because char may be signed: a negative value would set bits
    // above the 24 and push the first index past the table.
    const unsigned v = static_cast<unsigned>(static_cast<std::uint8_t>(bytes[i])) << 16 |
                       static_cast<unsigned>(static_cast<std::uint8_t>(bytes[i + 1])) << 8 |
                       static_cast<std::uint8_t>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes are left over. A single "M" gives "TQ==", while two, "Ma", give "TWE=".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned>(static_cast<std::uint8_t>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string kitty_transmit(std::uint32_t id, const render::Picture& picture, Rect rect, Scale scale, Placement where) {
  std::string out;
  // The image appears at the cursor, so the cursor has to be moved before the command.
  vz::esc::append_cursor_to(out, where.row, where.column);
  std::string command = command_start('T', id);
  // The fixed placement number lets kitty_place, which uses the same one, move the image instead
  // of showing a second copy.
  number_key(command, 'p', 1);
  number_key(command, 'f', 24);
  if (zlib_calls() != nullptr) letter_key(command, 'o', 'z');
  // The size is that of the scaled pixels and must match what rgb_bytes produces for the same rect
  // and scale.
  number_key(command, 's', rect.width() * scale.x);
  number_key(command, 'v', rect.height() * scale.y);
  placement_keys(command, where);
  with_payload(out, command, rgb_bytes(picture, rect, scale));
  return out;
}

std::string kitty_place(std::uint32_t id, Placement where) {
  std::string out;
  vz::esc::append_cursor_to(out, where.row, where.column);
  // Only the placement is sent; the terminal uses the pixels it already stores for this id.
  out += command_start('p', id);
  number_key(out, 'p', 1);
  placement_keys(out, where);
  out += esc::kStringEnd;
  return out;
}

std::string kitty_edit(std::uint32_t id, const render::Picture& picture, Rect rect, Scale scale, int x, int y) {
  std::string out;
  std::string command = command_start('f', id);
  // r=1 edits the image's first frame, the one on show, and X=1 overwrites its pixels instead of
  // blending; in placement_keys the same letter is the offset inside the cell.
  number_key(command, 'r', 1);
  number_key(command, 'X', 1);
  number_key(command, 'f', 24);
  if (zlib_calls() != nullptr) letter_key(command, 'o', 'z');
  // x and y count scaled pixels inside the image, so a caller with PC columns multiplies them by
  // the scale first, as KittyPainter does.
  number_key(command, 'x', x);
  number_key(command, 'y', y);
  number_key(command, 's', rect.width() * scale.x);
  number_key(command, 'v', rect.height() * scale.y);
  with_payload(out, command, rgb_bytes(picture, rect, scale));
  return out;
}

std::string kitty_delete(std::uint32_t id) {
  std::string out{esc::kKittyStart};
  letter_key(out, 'a', 'd');
  letter_key(out, 'd', 'I');
  number_key(out, 'i', id);
  number_key(out, 'q', 2);
  out += esc::kStringEnd;
  return out;
}

}  // namespace vz::pixels
