#pragma once
// The byte grammar of terminal input: control sequences (CSI, SS3), the strings a terminal answers
// in (DCS, OSC, APC, PM, SOS), Esc with one byte, UTF-8 characters and single bytes, read into
// tokens with their parameters. It gives no meaning to what it reads: which key or answer a token
// is, is the key decoder's table. Bytes that break off a sequence begin the next token; a
// sequence or string too long to be a key or an answer is skipped whole, to its end. Every byte
// is looked at a bounded number of times, however the input is split into reads.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vz::term {

struct InputToken {
  enum class Kind {
    byte,              // one byte starting no sequence: a C0 control, DEL or printable ASCII
    character,         // a UTF-8 character
    escape,            // Esc and one byte that introduces no sequence ("Esc x"), or no sequence
                       // followed an introducer in time ("Esc [", "Esc O", "Esc P" alone)
    csi,               // Esc [ parameters intermediates final
    ss3,               // Esc O parameters final
    dcs,               // Esc P parameters intermediates final data, ended by ST (Esc \)
    console_function,  // the Linux console's "Esc [ [" and a final byte
    osc,               // Esc ] data, ended by ST or BEL
    apc,               // Esc _ data, ended by ST
    pm,                // Esc ^ data, ended by ST
    sos,               // Esc X data, ended by ST
  };
  // At most this many parameters are kept; further ones are read and dropped (a CSI's whole
  // parameter text is kept as well).
  static constexpr std::size_t kMaxParameters = 4;

  Kind kind = Kind::byte;
  // An Esc came before the token: rxvt's form of Alt with a sequence, or Esc before a character.
  bool escaped = false;
  // byte and escape: the byte; character: the code point.
  char32_t code = 0;
  // A CSI's private marker ('<', '=', '>' or '?'), 0 for none.
  char marker = 0;
  std::array<int, kMaxParameters> parameters{};  // omitted ones 0
  std::uint8_t parameter_count = 0;
  // Only digits and ";" in the parameters (no sub-parameters, no marker inside).
  bool plain_parameters = true;
  // The intermediate bytes, as far as two are kept, and how many there were.
  std::array<char, 2> intermediates{};
  std::uint8_t intermediate_count = 0;
  char final = 0;
  // A CSI's parameter text after its marker; a DCS string's data after its final byte; the
  // whole body of the other strings.
  std::string data;

  int parameter(std::size_t i) const { return i < parameters.size() ? parameters[i] : 0; }
  // True when the intermediates are exactly these bytes (at most two).
  bool intermediates_are(std::string_view bytes) const {
    return intermediate_count == bytes.size() && std::string_view(intermediates.data(), intermediate_count) == bytes;
  }
};

class InputParser {
 public:
  void feed(std::string_view bytes);
  // The next complete token. Nothing when the bytes read so far end inside a sequence, unless
  // at_end is set: then no further byte is to come in time, and what is pending is read as it
  // stands (a lone Esc is the byte, "Esc [" an escape) or dropped when it is cut off.
  std::optional<InputToken> next(bool at_end);
  // Forgets a sequence being skipped: after a pause, what comes is new input.
  void stop_skipping() { skipping_ = Skip::none; }
  // True while bytes wait for the rest of their sequence.
  bool pending() const { return start_ < buffer_.size() || skipping_ != Skip::none; }

 private:
  // What is being thrown away of a sequence too long to be read, up to its end.
  enum class Skip { none, csi, ss3, string, osc };
  // How many bytes a token took (kNeedMore: it is not complete yet), and the token, if the
  // bytes make one.
  struct Read {
    std::size_t used = 0;
    std::optional<InputToken> token;
  };
  std::size_t skip(std::string_view in, bool at_end);
  Read read_one(std::string_view in, bool at_end);
  Read read_escape(std::string_view in, bool at_end);
  Read read_csi(std::string_view in, std::size_t start, bool escaped, bool at_end);
  Read read_ss3(std::string_view in, std::size_t start, bool escaped, bool at_end);
  Read read_string(std::string_view in, InputToken::Kind kind, bool at_end);
  static Read read_utf8(std::string_view in, std::size_t start, bool escaped, bool at_end);

  // The bytes fed; those before start_ are read already and dropped at the next feed.
  std::string buffer_;
  std::size_t start_ = 0;
  Skip skipping_ = Skip::none;
};

}  // namespace vz::term
