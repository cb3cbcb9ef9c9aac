#include "platform/terminal/input_parser.hpp"

#include <algorithm>

#include "pc/utf8.hpp"
#include "platform/terminal/decimal.hpp"

namespace vz::term {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kBel = 0x07;
constexpr std::size_t kNeedMore = 0;
// Longest parameter text of a sequence, and longest string, that is read; a longer one is noise,
// thrown away up to its end. The longest answer asked for, a DA1 listing many attributes, is a
// few hundred bytes at most.
constexpr std::size_t kMaxSequenceBytes = 512;

// ECMA-48's byte classes in a control sequence: parameter, intermediate and final bytes.
bool is_parameter_byte(std::uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool is_intermediate_byte(std::uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool is_final_byte(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::uint8_t byte_at(std::string_view s, std::size_t i) {
  return static_cast<std::uint8_t>(s[i]);
}

// Whether the byte after a string's introducer begins the string. Else the introducer is Alt
// with its letter: a DCS begins with a parameter or intermediate byte, an OSC with its number (or
// xterm's title answers, "l" and "L"), the others with a printable byte.
bool begins_string(InputToken::Kind kind, std::uint8_t b) {
  switch (kind) {
    case InputToken::Kind::dcs: return is_parameter_byte(b) || (is_intermediate_byte(b) && b != ' ');
    case InputToken::Kind::osc: return is_digit(static_cast<char>(b)) || b == 'l' || b == 'L';
    default: return b > 0x20 && b < 0x7F;
  }
}

// Numeric parameters "a;b;..." (omitted ones 0, each saturated). Anything but digits and ";"
// makes them not plain, and the rest of that parameter (a sub-parameter after ":") is not read.
void read_parameters(std::string_view text, InputToken& t) {
  if (text.empty()) return;
  std::size_t index = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ';') {
      ++index;
      ++i;
      continue;
    }
    const Decimal d = leading_decimal(text.substr(i));
    if (index < t.parameters.size()) t.parameters[index] = d.value;
    i += d.length;
    // Up to the next ";": anything there makes the parameters not plain.
    while (i < text.size() && text[i] != ';') {
      t.plain_parameters = false;
      ++i;
    }
  }
  t.parameter_count = static_cast<std::uint8_t>(std::min(index + 1, t.parameters.size()));
}

void read_intermediates(std::string_view text, InputToken& t) {
  for (std::size_t i = 0; i < text.size() && i < t.intermediates.size(); ++i) t.intermediates[i] = text[i];
  t.intermediate_count = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 255));
}

InputToken token(InputToken::Kind kind, bool escaped, char32_t code = 0) {
  InputToken t;
  t.kind = kind;
  t.escaped = escaped;
  t.code = code;
  return t;
}

}  // namespace

void InputParser::feed(std::string_view bytes) {
  // What was read is dropped once per feed, not once per token: only the start of a sequence
  // still cut off is moved.
  buffer_.erase(0, start_);
  start_ = 0;
  buffer_.append(bytes);
}

std::optional<InputToken> InputParser::next(bool at_end) {
  while (start_ < buffer_.size()) {
    const std::string_view in = std::string_view(buffer_).substr(start_);
    if (skipping_ != Skip::none) {
      start_ += skip(in, at_end);
      if (skipping_ != Skip::none) return std::nullopt;
      continue;
    }
    Read r = read_one(in, at_end);
    if (r.used == kNeedMore) return std::nullopt;
    start_ += r.used;
    if (r.token) return std::move(r.token);
  }
  return std::nullopt;
}

// Throws away the bytes of an over-long sequence up to the byte that ends it (taking that byte
// when it is the sequence's own end); how many it threw away. Skipping goes on while they all
// belong to the sequence, or while a string's Esc waits for the byte after it.
std::size_t InputParser::skip(std::string_view in, bool at_end) {
  std::size_t i = 0;
  while (i < in.size()) {
    const std::uint8_t b = byte_at(in, i);
    switch (skipping_) {
      case Skip::csi:
      case Skip::ss3: {
        const bool inside = skipping_ == Skip::csi ? is_parameter_byte(b) || is_intermediate_byte(b)
                                                   : is_digit(static_cast<char>(b)) || b == ';';
        if (inside) {
          ++i;
          continue;
        }
        skipping_ = Skip::none;
        return is_final_byte(b) ? i + 1 : i;
      }
      case Skip::string:
      case Skip::osc:
        if (b == kBel && skipping_ == Skip::osc) {
          skipping_ = Skip::none;
          return i + 1;
        }
        // The string runs to ST (Esc \); an Esc followed by anything else begins a new sequence.
        if (b != kEsc) {
          ++i;
          continue;
        }
        if (i + 1 == in.size()) {
          if (!at_end) return i;
          skipping_ = Skip::none;
          return i;
        }
        skipping_ = Skip::none;
        return in[i + 1] == '\\' ? i + 2 : i;
      case Skip::none: return i;
    }
  }
  return i;
}

InputParser::Read InputParser::read_one(std::string_view in, bool at_end) {
  const std::uint8_t b = byte_at(in, 0);
  if (b == kEsc) return read_escape(in, at_end);
  if (b >= 0x80) return read_utf8(in, 0, false, at_end);
  return {1, token(InputToken::Kind::byte, false, b)};
}

InputParser::Read InputParser::read_escape(std::string_view in, bool at_end) {
  using Kind = InputToken::Kind;
  if (in.size() < 2) {
    if (!at_end) return {kNeedMore, {}};
    return {1, token(Kind::byte, false, kEsc)};
  }
  const std::uint8_t c = byte_at(in, 1);
  switch (c) {
    case '[': return read_csi(in, 2, false, at_end);
    case 'O': return read_ss3(in, 2, false, at_end);
    case 'P': return read_string(in, Kind::dcs, at_end);
    case ']': return read_string(in, Kind::osc, at_end);
    case '_': return read_string(in, Kind::apc, at_end);
    case '^': return read_string(in, Kind::pm, at_end);
    case 'X': return read_string(in, Kind::sos, at_end);
    default: break;
  }
  if (c == kEsc) {
    // rxvt sends Alt with a cursor or function key as Esc before the key's sequence.
    if (in.size() < 3 && !at_end) return {kNeedMore, {}};
    const char c2 = in.size() >= 3 ? in[2] : '\0';
    if (c2 == '[' && in.size() > 3) return read_csi(in, 3, true, at_end);
    if (c2 == 'O' && in.size() > 3) return read_ss3(in, 3, true, at_end);
    if ((c2 == '[' || c2 == 'O') && !at_end) return {kNeedMore, {}};
    return {1, token(Kind::byte, false, kEsc)};
  }
  if (c >= 0x80) return read_utf8(in, 1, true, at_end);
  return {2, token(Kind::escape, false, c)};
}

InputParser::Read InputParser::read_csi(std::string_view in, std::size_t start, bool escaped, bool at_end) {
  if (start < in.size() && in[start] == '[') {
    if (start + 1 >= in.size()) return {at_end ? in.size() : kNeedMore, {}};
    InputToken t = token(InputToken::Kind::console_function, escaped);
    t.final = in[start + 1];
    return {start + 2, std::move(t)};
  }
  std::size_t i = start;
  while (i < in.size() && i - start <= kMaxSequenceBytes && is_parameter_byte(byte_at(in, i))) ++i;
  const char marker = i > start && byte_at(in, start) >= 0x3C ? in[start] : '\0';
  // rxvt ends its shifted keys with "$", which ECMA-48 counts as an intermediate byte.
  const bool rxvt_shift = marker == '\0' && i < in.size() && in[i] == '$';
  const std::size_t parameters_end = i;
  while (!rxvt_shift && i < in.size() && i - start <= kMaxSequenceBytes && is_intermediate_byte(byte_at(in, i))) ++i;
  if (i - start > kMaxSequenceBytes) {
    skipping_ = Skip::csi;
    return {i, {}};
  }
  if (i == in.size()) {
    if (!at_end) return {kNeedMore, {}};
    if (i == start && !escaped) return {i, token(InputToken::Kind::escape, false, '[')};
    return {i, {}};  // cut off: dropped
  }
  const std::uint8_t f = byte_at(in, i);
  if (!rxvt_shift && !is_final_byte(f)) return {i, {}};  // broken off: dropped
  InputToken t = token(InputToken::Kind::csi, escaped);
  t.marker = marker;
  const std::size_t first = start + (marker != '\0' ? 1 : 0);
  t.data.assign(in.substr(first, parameters_end - first));
  read_parameters(t.data, t);
  read_intermediates(in.substr(parameters_end, i - parameters_end), t);
  t.final = static_cast<char>(f);
  return {i + 1, std::move(t)};
}

InputParser::Read InputParser::read_ss3(std::string_view in, std::size_t start, bool escaped, bool at_end) {
  std::size_t i = start;
  while (i < in.size() && i - start <= kMaxSequenceBytes && (is_digit(in[i]) || in[i] == ';')) ++i;
  if (i - start > kMaxSequenceBytes) {
    skipping_ = Skip::ss3;
    return {i, {}};
  }
  if (i == in.size()) {
    if (!at_end) return {kNeedMore, {}};
    if (i == start && !escaped) return {i, token(InputToken::Kind::escape, false, 'O')};
    return {i, {}};
  }
  const std::uint8_t f = byte_at(in, i);
  if (!is_final_byte(f)) return {i, {}};
  InputToken t = token(InputToken::Kind::ss3, escaped);
  read_parameters(in.substr(start, i - start), t);
  t.final = static_cast<char>(f);
  return {i + 1, std::move(t)};
}

// A string from its introducer (in[1]) to ST, or BEL for an OSC. A string cut off by a new
// sequence, or by the time-out, is dropped.
InputParser::Read InputParser::read_string(std::string_view in, InputToken::Kind kind, bool at_end) {
  constexpr std::size_t start = 2;
  const InputToken alt = token(InputToken::Kind::escape, false, static_cast<std::uint8_t>(in[1]));
  if (in.size() <= start) {
    if (!at_end) return {kNeedMore, {}};
    return {start, alt};
  }
  if (!begins_string(kind, byte_at(in, start))) return {start, alt};
  const bool bel_ends = kind == InputToken::Kind::osc;
  std::size_t j = start;
  while (j < in.size() && j - start <= kMaxSequenceBytes && byte_at(in, j) != kEsc &&
         !(bel_ends && byte_at(in, j) == kBel))
    ++j;
  if (j - start > kMaxSequenceBytes) {
    skipping_ = bel_ends ? Skip::osc : Skip::string;
    return {j, {}};
  }
  if (j == in.size()) return {at_end ? in.size() : kNeedMore, {}};
  std::size_t end = j + 1;  // after BEL
  if (byte_at(in, j) == kEsc) {
    if (j + 1 >= in.size()) return {at_end ? in.size() : kNeedMore, {}};
    if (in[j + 1] != '\\') return {j, {}};  // cut off by a new sequence: dropped
    end = j + 2;
  }
  const std::string_view body = in.substr(start, j - start);
  InputToken t = token(kind, false);
  if (kind != InputToken::Kind::dcs) {
    t.data.assign(body);
    return {end, std::move(t)};
  }
  std::size_t k = 0;
  while (k < body.size() && is_parameter_byte(static_cast<std::uint8_t>(body[k]))) ++k;
  read_parameters(body.substr(0, k), t);
  const std::size_t intermediates_start = k;
  while (k < body.size() && is_intermediate_byte(static_cast<std::uint8_t>(body[k]))) ++k;
  read_intermediates(body.substr(intermediates_start, k - intermediates_start), t);
  if (k < body.size() && is_final_byte(static_cast<std::uint8_t>(body[k]))) {
    t.final = body[k];
    t.data.assign(body.substr(k + 1));
  }
  return {end, std::move(t)};
}

InputParser::Read InputParser::read_utf8(std::string_view in, std::size_t start, bool escaped, bool at_end) {
  const utf8::Step step = utf8::decode(in.substr(start));
  if (step.kind == utf8::Step::Kind::incomplete) return {at_end ? start + step.length : kNeedMore, {}};
  if (step.kind == utf8::Step::Kind::invalid) return {start + step.length, {}};  // dropped
  return {start + step.length, token(InputToken::Kind::character, escaped, step.cp)};
}

}  // namespace vz::term
