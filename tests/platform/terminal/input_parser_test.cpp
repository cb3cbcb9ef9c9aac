#include "platform/terminal/input_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz::term {
namespace {

// A token written out: its kind, then what the grammar read of it.
std::string describe(const InputToken& t) {
  static constexpr const char* kKinds[] = {"byte",    "char", "esc", "csi", "ss3", "dcs",
                                           "console", "osc",  "apc", "pm",  "sos"};
  std::string out = kKinds[static_cast<int>(t.kind)];
  if (t.escaped) out += " escaped";
  if (t.kind == InputToken::Kind::byte || t.kind == InputToken::Kind::character || t.kind == InputToken::Kind::escape)
    return out + " " + std::to_string(static_cast<unsigned>(t.code));
  using Kind = InputToken::Kind;
  if (t.kind == Kind::osc || t.kind == Kind::apc || t.kind == Kind::pm || t.kind == Kind::sos)
    return out + " data '" + t.data + "'";
  if (t.marker != '\0') out += std::string(" marker ") + t.marker;
  out += " params";
  for (std::size_t i = 0; i < t.parameter_count; ++i) out += " " + std::to_string(t.parameters[i]);
  if (!t.plain_parameters) out += " (not plain)";
  if (t.intermediate_count > 0)
    out += " inter '" + std::string(t.intermediates.data(), std::min<std::size_t>(t.intermediate_count, 2)) + "'";
  out += std::string(" final ") + t.final;
  // A CSI's data is its parameter text, shown above as read.
  if (!t.data.empty() && t.kind != InputToken::Kind::csi) out += " data '" + t.data + "'";
  return out;
}

std::vector<std::string> tokens(std::string_view bytes, bool at_end) {
  InputParser p;
  p.feed(bytes);
  std::vector<std::string> out;
  while (const auto t = p.next(at_end)) out.push_back(describe(*t));
  return out;
}

using Tokens = std::vector<std::string>;

// The bytes of a case, control bytes as hexadecimal.
std::string shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      // The high half of the byte comes first: 0x1b gives 1 and then 11, written as 1b.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The grammar reads every well-formed sequence with its parts, whether or not a key or answer
// means it (the key decoder's table decides); what breaks a sequence off is dropped.
TEST(InputParser, ReadsSequencesIntoTokensWithoutMeaning) {
  struct Case {
    const char* bytes;
    bool at_end;
    Tokens want;
  };
  const Case cases[] = {
      {"a\r\x7f", false, {"byte 97", "byte 13", "byte 127"}},
      {"\xc3\xa4", false, {"char 228"}},
      {"\x1b\xc3\xa4", false, {"char escaped 228"}},
      {"\x1bx", false, {"esc 120"}},
      {"\x1b", false, {}},
      {"\x1b", true, {"byte 27"}},
      {"\x1b[", true, {"esc 91"}},
      {"\x1bO", true, {"esc 79"}},
      {"\x1bP", true, {"esc 80"}},
      {"\x1bPx", false, {"esc 80", "byte 120"}},
      {"\x1b[1;5A", false, {"csi params 1 5 final A"}},
      {"\x1b[200~", false, {"csi params 200 final ~"}},
      {"\x1b[1;2;3;4;5;6H", false, {"csi params 1 2 3 4 final H"}},
      {"\x1b[;7~", false, {"csi params 0 7 final ~"}},
      {"\x1b[99999999999~", false, {"csi params 65535 final ~"}},
      {"\x1b[<0;10;5M", false, {"csi marker < params 0 10 5 final M"}},
      {"\x1b[?1036;2$y", false, {"csi marker ? params 1036 2 inter '$' final y"}},
      {"\x1b[1:2u", false, {"csi params 1 (not plain) final u"}},
      {"\x1b[23$", false, {"csi params 23 final $"}},
      {"\x1b\x1b[5~", false, {"csi escaped params 5 final ~"}},
      {"\x1b\x1bOP", false, {"ss3 escaped params final P"}},
      {"\x1bO5P", false, {"ss3 params 5 final P"}},
      {"\x1b[[B", false, {"console params final B"}},
      {"\x1bP1$r2 q\x1b\\", false, {"dcs params 1 inter '$' final r data '2 q'"}},
      {"\x1bP1+r544e\x1b\\", false, {"dcs params 1 inter '+' final r data '544e'"}},
      {"\x1b[1\rx", false, {"byte 13", "byte 120"}},
      {"\x1b[1;5", true, {}},
      {"\x1bP1$r\x1b[Ax", false, {"csi params final A", "byte 120"}},
      // Every kind of string a terminal sends is one token, to ST (or BEL for an OSC), whatever
      // it holds; an introducer that no string follows is Alt with its letter.
      {"\x1b]11;rgb:0000/0000/0000\x1b\\", false, {"osc data '11;rgb:0000/0000/0000'"}},
      {"\x1b]10;?\x07x", false, {"osc data '10;?'", "byte 120"}},
      {"\x1b]lTitle\x1b\\", false, {"osc data 'lTitle'"}},
      {"\x1b_Gi=31;OK\x1b\\", false, {"apc data 'Gi=31;OK'"}},
      {"\x1b^private\x1b\\", false, {"pm data 'private'"}},
      {"\x1bXa\x07"
       "b\x1b\\",
       false,
       {"sos data 'a\x07"
        "b'"}},
      {"\x1bP>|xterm(390)\x1b\\", false, {"dcs params 0 (not plain) final | data 'xterm(390)'"}},
      {"\x1b]x", false, {"esc 93", "byte 120"}},
      {"\x1b]", true, {"esc 93"}},
      {"\x1bX", true, {"esc 88"}},
      {"\x1bX\r", false, {"esc 88", "byte 13"}},
      {"\x1b]11;rgb", true, {}},
      {"\x1b]11;rgb\x1b[B", false, {"csi params final B"}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.bytes, c.at_end), c.want) << shown(c.bytes);
}

}  // namespace
}  // namespace vz::term
