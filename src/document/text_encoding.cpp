/*
 * Measures bytes as UTF-8 and converts UTF-8 text to code page 437, leaving the decoding and
 * mapping to the utf8 and cp437 helpers.
 */
#include "document/text_encoding.hpp"

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"

namespace vz {

Utf8Reading read_utf8(std::string_view bytes, bool complete) {
  Utf8Reading r;
  while (!bytes.empty()) {
    const utf8::Step step = utf8::decode(bytes);
    if (step.kind == utf8::Step::Kind::character) {
      ++r.characters;
      if (step.length > 1) r.multibyte = true;
    } else if (step.kind == utf8::Step::Kind::invalid || complete) {
      // A sequence cut off at the end lands here only when no later bytes can complete it.
      r.invalid = true;
    }
    bytes.remove_prefix(step.length);
  }
  return r;
}

std::string utf8_to_cp437(std::string_view text) {
  return cp437::from_typed_utf8(text, '?');
}

}  // namespace vz
