#pragma once
// The encoding of a document's bytes: code page 437 as stored, or UTF-8 as a Linux editor writes
// it, judged by whether the bytes are valid UTF-8 holding at least one character of several bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace vz {

// What a run of bytes is as UTF-8.
struct Utf8Reading {
  std::size_t characters = 0;  // characters of the valid sequences
  bool invalid = false;        // a sequence that is not UTF-8
  bool multibyte = false;      // a character of more than one byte
};

// Reads the bytes as UTF-8. When `complete` is false the bytes may be cut inside a character that
// later bytes complete, which is then not counted as invalid.
Utf8Reading read_utf8(std::string_view bytes, bool complete);

// Text converted from UTF-8 into code page 437.
struct Cp437Text {
  std::string bytes;
  std::size_t unknown = 0;  // characters that became "?"
};

// Valid UTF-8 text as code page 437 bytes: "?" for a character that code page 437 lacks and for
// one of several bytes whose code page 437 byte is below 32 or 127 (the glyphs of the control
// bytes, which would otherwise be stored as those bytes).
Cp437Text utf8_to_cp437(std::string_view text);

}  // namespace vz
