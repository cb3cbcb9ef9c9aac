#include "platform/terminal/input_parser.hpp"

#include <algorithm>

#include "pc/utf8.hpp"

namespace vz::term {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kNeedMore = 0;
// Longest parameter text of a key sequence; a longer one is noise, thrown away up to its end.
constexpr std::size_t kMaxParameterBytes = 32;
// Longest string (DCS) kept; the answers asked for are a few bytes.
constexpr std::size_t kMaxStringBytes = 64;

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

std::uint8_t byte_at(const std::string& s, std::size_t i) {
  return static_cast<std::uint8_t>(s[i]);
}

// Numeric parameters "a;b;..." (omitted ones 0, each saturated). Anything but digits and ";"
// makes them not plain, and the rest of that parameter (a sub-parameter after ":") is not read.
void read_parameters(std::string_view text, InputToken& t) {
  if (text.empty()) return;
  std::size_t index = 0;
  bool reading = true;
  for (char ch : text) {
    if (ch == ';') {
      ++index;
      reading = true;
    } else if (is_digit(ch) && reading) {
      if (index < t.parameters.size())
        t.parameters[index] = std::min(InputToken::kMaxParameter, t.parameters[index] * 10 + (ch - '0'));
    } else if (!is_digit(ch)) {
      t.plain_parameters = false;
      reading = false;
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

std::optional<InputToken> InputParser::next(bool at_end) {
  while (!buffer_.empty()) {
    if (skipping_ != Skip::none) {
      const std::size_t used = skip_one(at_end);
      if (used == kNeedMore && skipping_ != Skip::none) return std::nullopt;
      buffer_.erase(0, used);
      continue;
    }
    Read r = read_one(at_end);
    if (r.used == kNeedMore) return std::nullopt;
    buffer_.erase(0, r.used);
    if (r.token) return std::move(r.token);
  }
  return std::nullopt;
}

// Throws away one byte of an over-long sequence, or ends the skipping at the byte that ends it
// (taking that byte when it is the sequence's own end). Nothing taken while skipping goes on: the
// string's Esc waits for the byte after it.
std::size_t InputParser::skip_one(bool at_end) {
  const std::uint8_t b = byte_at(buffer_, 0);
  std::size_t used = 0;
  switch (skipping_) {
    case Skip::csi:
    case Skip::ss3: {
      const bool inside = skipping_ == Skip::csi ? is_parameter_byte(b) || is_intermediate_byte(b)
                                                 : is_digit(static_cast<char>(b)) || b == ';';
      if (inside) {
        used = 1;
      } else {
        if (is_final_byte(b)) used = 1;
        skipping_ = Skip::none;
      }
      break;
    }
    case Skip::string:
      // The string runs to ST (Esc \); an Esc followed by anything else begins a new sequence.
      if (b != kEsc) {
        used = 1;
      } else if (buffer_.size() < 2) {
        if (!at_end) return kNeedMore;
        skipping_ = Skip::none;
      } else {
        if (buffer_[1] == '\\') used = 2;
        skipping_ = Skip::none;
      }
      break;
    case Skip::none: break;
  }
  return used;
}

InputParser::Read InputParser::read_one(bool at_end) {
  const std::uint8_t b = byte_at(buffer_, 0);
  if (b == kEsc) return read_escape(at_end);
  if (b >= 0x80) return read_utf8(0, false, at_end);
  return {1, token(InputToken::Kind::byte, false, b)};
}

InputParser::Read InputParser::read_escape(bool at_end) {
  if (buffer_.size() < 2) {
    if (!at_end) return {kNeedMore, {}};
    return {1, token(InputToken::Kind::byte, false, kEsc)};
  }
  const std::uint8_t c = byte_at(buffer_, 1);
  if (c == '[') return read_csi(2, false, at_end);
  if (c == 'O') return read_ss3(2, false, at_end);
  if (c == 'P') return read_dcs(at_end);
  if (c == '_') {
    // APC ... ST: an answer of the kitty graphics protocol, never a key.
    skipping_ = Skip::string;
    return {2, {}};
  }
  if (c == kEsc) {
    // rxvt sends Alt with a cursor or function key as Esc before the key's sequence.
    if (buffer_.size() < 3 && !at_end) return {kNeedMore, {}};
    const char c2 = buffer_.size() >= 3 ? buffer_[2] : '\0';
    if (c2 == '[' && buffer_.size() > 3) return read_csi(3, true, at_end);
    if (c2 == 'O' && buffer_.size() > 3) return read_ss3(3, true, at_end);
    if ((c2 == '[' || c2 == 'O') && !at_end) return {kNeedMore, {}};
    return {1, token(InputToken::Kind::byte, false, kEsc)};
  }
  if (c >= 0x80) return read_utf8(1, true, at_end);
  return {2, token(InputToken::Kind::escape, false, c)};
}

InputParser::Read InputParser::read_csi(std::size_t start, bool escaped, bool at_end) {
  if (start < buffer_.size() && buffer_[start] == '[') {
    if (start + 1 >= buffer_.size()) return {at_end ? buffer_.size() : kNeedMore, {}};
    InputToken t = token(InputToken::Kind::console_function, escaped);
    t.final = buffer_[start + 1];
    return {start + 2, std::move(t)};
  }
  std::size_t i = start;
  while (i < buffer_.size() && is_parameter_byte(byte_at(buffer_, i))) ++i;
  const char marker = i > start && byte_at(buffer_, start) >= 0x3C ? buffer_[start] : '\0';
  // rxvt ends its shifted keys with "$", which ECMA-48 counts as an intermediate byte.
  const bool rxvt_shift = marker == '\0' && i < buffer_.size() && buffer_[i] == '$';
  const std::size_t parameters_end = i;
  while (!rxvt_shift && i < buffer_.size() && is_intermediate_byte(byte_at(buffer_, i))) ++i;
  if (i - start > kMaxParameterBytes) {
    skipping_ = Skip::csi;
    return {i, {}};
  }
  if (i == buffer_.size()) {
    if (!at_end) return {kNeedMore, {}};
    if (i == start && !escaped) return {i, token(InputToken::Kind::escape, false, '[')};
    return {i, {}};  // cut off: dropped
  }
  const std::uint8_t f = byte_at(buffer_, i);
  if (!rxvt_shift && !is_final_byte(f)) return {i, {}};  // broken off: dropped
  InputToken t = token(InputToken::Kind::csi, escaped);
  t.marker = marker;
  const std::size_t first = start + (marker != '\0' ? 1 : 0);
  read_parameters(std::string_view(buffer_).substr(first, parameters_end - first), t);
  read_intermediates(std::string_view(buffer_).substr(parameters_end, i - parameters_end), t);
  t.final = static_cast<char>(f);
  return {i + 1, std::move(t)};
}

InputParser::Read InputParser::read_ss3(std::size_t start, bool escaped, bool at_end) {
  std::size_t i = start;
  while (i < buffer_.size() && (is_digit(buffer_[i]) || buffer_[i] == ';')) ++i;
  if (i - start > kMaxParameterBytes) {
    skipping_ = Skip::ss3;
    return {i, {}};
  }
  if (i == buffer_.size()) {
    if (!at_end) return {kNeedMore, {}};
    if (i == start && !escaped) return {i, token(InputToken::Kind::escape, false, 'O')};
    return {i, {}};
  }
  const std::uint8_t f = byte_at(buffer_, i);
  if (!is_final_byte(f)) return {i, {}};
  InputToken t = token(InputToken::Kind::ss3, escaped);
  read_parameters(std::string_view(buffer_).substr(start, i - start), t);
  t.final = static_cast<char>(f);
  return {i + 1, std::move(t)};
}

// "Esc P" begins a string only when a parameter or "$" follows; else it is Esc and "P".
InputParser::Read InputParser::read_dcs(bool at_end) {
  constexpr std::size_t start = 2;
  const InputToken esc_p = token(InputToken::Kind::escape, false, 'P');
  if (buffer_.size() <= start) {
    if (!at_end) return {kNeedMore, {}};
    return {start, esc_p};
  }
  const char first = buffer_[start];
  if (!(is_digit(first) || first == '$')) return {start, esc_p};
  std::size_t j = start;
  while (j < buffer_.size() && byte_at(buffer_, j) != kEsc) ++j;
  if (j - start > kMaxStringBytes) {
    skipping_ = Skip::string;
    return {j, {}};
  }
  if (j + 1 >= buffer_.size()) return {at_end ? buffer_.size() : kNeedMore, {}};
  if (buffer_[j + 1] != '\\') return {j, {}};  // cut off by a new sequence: dropped
  const std::string_view body = std::string_view(buffer_).substr(start, j - start);
  InputToken t = token(InputToken::Kind::dcs, false);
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
  return {j + 2, std::move(t)};
}

InputParser::Read InputParser::read_utf8(std::size_t start, bool escaped, bool at_end) {
  const utf8::Step step = utf8::decode(std::string_view(buffer_).substr(start));
  if (step.kind == utf8::Step::Kind::incomplete) return {at_end ? start + step.length : kNeedMore, {}};
  if (step.kind == utf8::Step::Kind::invalid) return {start + step.length, {}};  // dropped
  return {start + step.length, token(InputToken::Kind::character, escaped, step.cp)};
}

}  // namespace vz::term
