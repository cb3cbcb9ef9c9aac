#include "document/text_encoding.hpp"

#include <optional>

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"

namespace vz {

Utf8Reading read_utf8(std::string_view bytes, bool complete) {
  Utf8Reading r;
  while (!bytes.empty()) {
    const std::size_t ascii = utf8::ascii_length(bytes);
    r.characters += ascii;
    bytes.remove_prefix(ascii);
    if (bytes.empty()) break;
    const utf8::Step step = utf8::decode(bytes);
    if (step.kind == utf8::Step::Kind::character) {
      ++r.characters;
      if (step.length > 1) r.multibyte = true;
    } else if (step.kind == utf8::Step::Kind::invalid || complete) {
      r.invalid = true;
    }
    bytes.remove_prefix(step.length);
  }
  return r;
}

Cp437Text utf8_to_cp437(std::string_view text) {
  Cp437Text out;
  out.bytes.reserve(text.size());
  while (!text.empty()) {
    const std::size_t ascii = utf8::ascii_length(text);
    out.bytes.append(text.substr(0, ascii));
    text.remove_prefix(ascii);
    if (text.empty()) break;
    const utf8::Step step = utf8::decode(text);
    text.remove_prefix(step.length);
    // The glyphs of the control bytes and of 127 would be stored as those bytes: a tab, a line
    // end, the end of the file, a printer command.
    const auto byte = step.kind == utf8::Step::Kind::character ? cp437::from_unicode(step.cp) : std::nullopt;
    if (byte && *byte >= 32 && *byte != 127) {
      out.bytes += static_cast<char>(*byte);
    } else {
      out.bytes += '?';
      ++out.unknown;
    }
  }
  return out;
}

}  // namespace vz
