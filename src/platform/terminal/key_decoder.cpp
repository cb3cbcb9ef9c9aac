#include "platform/terminal/key_decoder.hpp"

#include <algorithm>
#include <array>

#include "pc/cp437.hpp"
#include "pc/pc_keys.hpp"
#include "pc/utf8.hpp"

namespace vz::term {

namespace {

using pc::alt_scan_code;
using pc::Modifiers;
using pc::Named;
using pc::named_key;

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kNeedMore = 0;
// Longest parameter text of a key sequence; a longer one is noise, thrown away up to its end.
constexpr std::size_t kMaxParameterBytes = 32;
// Longest answer string (DCS) kept; the answers asked for are a few bytes.
constexpr std::size_t kMaxStringBytes = 64;
// A parameter value saturates here: no key or answer has a larger one.
constexpr int kMaxParameter = 65535;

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

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta, which a PC keyboard calls Alt).
Modifiers from_parameter(int p) {
  const int bits = p > 1 ? p - 1 : 0;
  return Modifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

// rxvt's modified cursor keys end in a to d: Up, Down, Right, Left.
Named rxvt_cursor_key(char f) {
  static constexpr std::array kRxvt{Named::up, Named::down, Named::right, Named::left};
  return kRxvt[static_cast<std::size_t>(f - 'a')];
}

// The keys of "CSI n ~" (and rxvt's "CSI n ^ / $ / @"): VT220 editing and function keys. Shifted
// F3-F10 arrive as the VT220's F13-F20 (25 to 34), as rxvt and the Linux console send them; 23
// and 24 are F11 and F12, as xterm sends them.
struct TildeKey {
  int number;
  Named key;
  bool shift;
};
constexpr std::array<TildeKey, 28> kTildeKeys{{
    {1, Named::home, false},    {2, Named::insert, false},    {3, Named::del, false},  {4, Named::end, false},
    {5, Named::page_up, false}, {6, Named::page_down, false}, {7, Named::home, false}, {8, Named::end, false},
    {11, Named::f1, false},     {12, Named::f2, false},       {13, Named::f3, false},  {14, Named::f4, false},
    {15, Named::f5, false},     {17, Named::f6, false},       {18, Named::f7, false},  {19, Named::f8, false},
    {20, Named::f9, false},     {21, Named::f10, false},      {23, Named::f11, false}, {24, Named::f12, false},
    {25, Named::f3, true},      {26, Named::f4, true},        {28, Named::f5, true},   {29, Named::f6, true},
    {31, Named::f7, true},      {32, Named::f8, true},        {33, Named::f9, true},   {34, Named::f10, true},
}};

std::optional<TildeKey> tilde_key(int n) {
  for (const TildeKey& k : kTildeKeys)
    if (k.number == n) return k;
  return std::nullopt;
}

// Final bytes shared by CSI and SS3 forms: cursor keys, Home/End, F1-F4.
std::optional<Named> letter_key(char f) {
  switch (f) {
    case 'A': return Named::up;
    case 'B': return Named::down;
    case 'C': return Named::right;
    case 'D': return Named::left;
    case 'H': return Named::home;
    case 'F': return Named::end;
    case 'P': return Named::f1;
    case 'Q': return Named::f2;
    case 'R': return Named::f3;
    case 'S': return Named::f4;
    default: return std::nullopt;
  }
}

// Numeric parameters "a;b" (empty ones 0, each saturated); nothing when the text holds a
// private marker.
std::optional<std::array<int, 2>> parameters(std::string_view text) {
  std::array<int, 2> p{0, 0};
  std::size_t index = 0;
  for (char ch : text) {
    if (ch == ';') {
      ++index;
    } else if (ch >= '0' && ch <= '9') {
      if (index < p.size()) p[index] = std::min(kMaxParameter, p[index] * 10 + (ch - '0'));
    } else {
      return std::nullopt;
    }
  }
  return p;
}

// The leading decimal number of a text, saturated; -1 when it does not start with a digit.
int leading_number(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
  int n = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') break;
    n = std::min(kMaxParameter, n * 10 + (ch - '0'));
  }
  return n;
}

}  // namespace

std::optional<Key> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  Key k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

std::optional<TerminalReport> KeyDecoder::next_report() {
  if (reports_.empty()) return std::nullopt;
  const TerminalReport r = reports_.front();
  reports_.pop_front();
  return r;
}

void KeyDecoder::feed(std::string_view bytes) {
  buffer_.append(bytes);
  while (!buffer_.empty() && decode_one(false) == Step::done) {
  }
}

void KeyDecoder::time_out() {
  skipping_ = Skip::none;
  while (!buffer_.empty()) decode_one(true);
}

// Throws away one byte of an over-long sequence, or ends the skipping at the byte that ends it.
KeyDecoder::Step KeyDecoder::skip_one(bool final) {
  const auto b = static_cast<std::uint8_t>(buffer_[0]);
  std::size_t used = 0;
  switch (skipping_) {
    case Skip::csi:
      if (is_parameter_byte(b) || is_intermediate_byte(b)) {
        used = 1;
      } else {
        if (is_final_byte(b)) used = 1;
        skipping_ = Skip::none;
      }
      break;
    case Skip::ss3:
      if ((b >= '0' && b <= '9') || b == ';') {
        used = 1;
      } else {
        if (is_final_byte(b)) used = 1;
        skipping_ = Skip::none;
      }
      break;
    case Skip::string:
      // The string runs to ST (Esc \); an Esc followed by anything else begins a new sequence.
      if (b != kEsc) {
        used = 1;
      } else if (buffer_.size() < 2) {
        if (!final) return Step::need_more;
        skipping_ = Skip::none;
      } else {
        if (buffer_[1] == '\\') used = 2;
        skipping_ = Skip::none;
      }
      break;
    case Skip::none: break;
  }
  buffer_.erase(0, used);
  return Step::done;
}

KeyDecoder::Step KeyDecoder::decode_one(bool final) {
  if (skipping_ != Skip::none) return skip_one(final);
  const auto b = static_cast<std::uint8_t>(buffer_[0]);
  std::size_t used = 1;
  if (b == kEsc) {
    used = decode_escape(final);
  } else if (b >= 0x80) {
    used = decode_utf8(final);
  } else if (b == 0x00) {
    emit(extended_key(3));  // Ctrl+@ (Ctrl+2) is the extended key 3 on the PC
  } else if (b == 0x7F) {
    emit(ordinary_key(8));  // Backspace sends DEL on most terminals
  } else {
    emit(ordinary_key(b));  // Enter 13, Tab 9, Backspace 8, Ctrl+letter 1-26, printable ASCII
  }
  if (used == kNeedMore) return Step::need_more;
  buffer_.erase(0, used);
  return Step::done;
}

std::size_t KeyDecoder::decode_escape(bool final) {
  if (buffer_.size() < 2) {
    if (!final) return kNeedMore;
    emit(ordinary_key(kEsc));
    return 1;
  }
  const auto c = static_cast<std::uint8_t>(buffer_[1]);
  if (c == '[') return decode_csi(2, false, final);
  if (c == 'O') return decode_ss3(2, false, final);
  if (c == 'P') return decode_dcs(final);
  if (c == kEsc) {
    // rxvt sends Alt with a cursor or function key as Esc before the key's sequence.
    if (buffer_.size() < 3 && !final) return kNeedMore;
    const char c2 = buffer_.size() >= 3 ? buffer_[2] : '\0';
    if (c2 == '[' && buffer_.size() > 3) return decode_csi(3, true, final);
    if (c2 == 'O' && buffer_.size() > 3) return decode_ss3(3, true, final);
    if ((c2 == '[' || c2 == 'O') && !final) return kNeedMore;
    emit(ordinary_key(kEsc));
    return 1;
  }
  if (c >= 0x80) return 1;  // Alt with a non-ASCII character: the character alone
  if (const auto scan = alt_scan_code(c)) emit(extended_key(*scan));
  return 2;
}

std::size_t KeyDecoder::decode_csi(std::size_t start, bool alt, bool final) {
  if (start < buffer_.size() && buffer_[start] == '[') {
    // The Linux console's F1-F5: "CSI [ A" to "CSI [ E".
    if (start + 1 >= buffer_.size()) return final ? buffer_.size() : kNeedMore;
    const char f = buffer_[start + 1];
    if (f >= 'A' && f <= 'E')
      emit(named_key(static_cast<Named>(static_cast<int>(Named::f1) + (f - 'A')), Modifiers{false, alt, false}));
    return start + 2;
  }
  std::size_t i = start;
  while (i < buffer_.size() && is_parameter_byte(static_cast<std::uint8_t>(buffer_[i]))) ++i;
  const bool private_marker = i > start && buffer_[start] >= 0x3C;
  // rxvt ends its shifted keys with "$", which ECMA-48 counts as an intermediate byte.
  const bool rxvt_shift = !private_marker && i < buffer_.size() && buffer_[i] == '$';
  const std::size_t parameters_end = i;
  while (!rxvt_shift && i < buffer_.size() && is_intermediate_byte(static_cast<std::uint8_t>(buffer_[i]))) ++i;
  if (i - start > kMaxParameterBytes) {
    skipping_ = Skip::csi;
    return i;
  }
  if (i == buffer_.size()) {
    if (!final) return kNeedMore;
    if (i == start && !alt) emit(extended_key(26));  // Esc then "[" in time: Alt+[
    return i;
  }
  const char f = buffer_[i];
  if (!rxvt_shift && !is_final_byte(static_cast<std::uint8_t>(f))) return i;  // broken off: dropped
  const std::string_view text = std::string_view(buffer_).substr(start, parameters_end - start);
  const std::string_view intermediates = std::string_view(buffer_).substr(parameters_end, i - parameters_end);
  if (private_marker && text[0] == '?') {
    // DECRPM "CSI ? mode ; state $ y" and DA1 "CSI ? ... c": answers, not keys.
    const auto p = parameters(text.substr(1));
    if (p && f == 'y' && intermediates == "$")
      reports_.push_back({TerminalReport::Kind::mode_state, (*p)[0], (*p)[1]});
    else if (f == 'c' && intermediates.empty())
      reports_.push_back({TerminalReport::Kind::device_attributes, 0, 0});
    return i + 1;
  }
  const auto p = parameters(text);
  if (!p || !intermediates.empty()) return i + 1;
  Modifiers m = from_parameter((*p)[1]);
  m.alt = m.alt || alt;
  if (const auto k = letter_key(f)) {
    emit(named_key(*k, m));
  } else if (f == '~' || f == '^' || f == '$' || f == '@') {
    // rxvt puts the modifier in the final byte: ^ Ctrl, $ Shift, @ Ctrl+Shift.
    if (f == '^' || f == '@') m.ctrl = true;
    if (f == '$' || f == '@') m.shift = true;
    if (const auto t = tilde_key((*p)[0])) {
      if (t->shift) m.shift = true;
      emit(named_key(t->key, m));
    }
  } else if (f >= 'a' && f <= 'd') {
    // rxvt's Shift with a cursor key; on the PC Shift leaves the cursor keys unchanged.
    emit(named_key(rxvt_cursor_key(f), Modifiers{true, alt, false}));
  } else if (f == 'Z') {
    emit(extended_key(15));  // Shift+Tab
  }
  return i + 1;
}

std::size_t KeyDecoder::decode_ss3(std::size_t start, bool alt, bool final) {
  std::size_t i = start;
  while (i < buffer_.size() && ((buffer_[i] >= '0' && buffer_[i] <= '9') || buffer_[i] == ';')) ++i;
  if (i - start > kMaxParameterBytes) {
    skipping_ = Skip::ss3;
    return i;
  }
  if (i == buffer_.size()) {
    if (!final) return kNeedMore;
    if (i == start && !alt) emit(extended_key(24));  // Esc then "O" in time: Alt+O
    return i;
  }
  const char f = buffer_[i];
  if (!is_final_byte(static_cast<std::uint8_t>(f))) return i;
  const auto p = parameters(std::string_view(buffer_).substr(start, i - start));
  // Some terminals put the modifier as the only parameter ("SS3 5 P"), others second.
  Modifiers m = from_parameter(p && (*p)[1] != 0 ? (*p)[1] : p ? (*p)[0] : 0);
  m.alt = m.alt || alt;
  if (const auto k = letter_key(f)) {
    emit(named_key(*k, m));
  } else if (f >= 'a' && f <= 'd') {
    // rxvt's Ctrl with a cursor key.
    emit(named_key(rxvt_cursor_key(f), Modifiers{false, alt, true}));
  } else if (f == 'M') {
    emit(ordinary_key(13));  // keypad Enter in application mode
  } else if (f >= 'p' && f <= 'y') {
    emit(ordinary_key(static_cast<std::uint8_t>('0' + (f - 'p'))));  // keypad digits
  }
  return i + 1;
}

// "Esc P": the DECRQSS answer "DCS Ps $ r text ST", or Alt+P when no such string follows.
std::size_t KeyDecoder::decode_dcs(bool final) {
  constexpr std::size_t start = 2;
  if (buffer_.size() <= start) {
    if (!final) return kNeedMore;
    if (const auto scan = alt_scan_code('P')) emit(extended_key(*scan));
    return start;
  }
  const char first = buffer_[start];
  if (!((first >= '0' && first <= '9') || first == '$')) {
    if (const auto scan = alt_scan_code('P')) emit(extended_key(*scan));
    return start;
  }
  std::size_t j = start;
  while (j < buffer_.size() && static_cast<std::uint8_t>(buffer_[j]) != kEsc) ++j;
  if (j - start > kMaxStringBytes) {
    skipping_ = Skip::string;
    return j;
  }
  if (j + 1 >= buffer_.size()) return final ? buffer_.size() : kNeedMore;
  if (buffer_[j + 1] != '\\') return j;  // cut off by a new sequence: dropped
  const std::string_view body = std::string_view(buffer_).substr(start, j - start);
  const std::size_t r = body.find("$r");
  if (r != std::string_view::npos) {
    const std::string_view text = body.substr(r + 2);
    const bool valid = leading_number(body) == 1;
    if (!valid || (text.size() >= 2 && text.substr(text.size() - 2) == " q")) {
      const int style = valid ? std::max(0, leading_number(text)) : -1;
      reports_.push_back({TerminalReport::Kind::cursor_style, 0, style});
    }
  }
  return j + 2;
}

std::size_t KeyDecoder::decode_utf8(bool final) {
  const utf8::Step step = utf8::decode(std::string_view(buffer_.data(), buffer_.size()));
  if (step.kind == utf8::Step::Kind::incomplete) return final ? step.length : kNeedMore;
  if (step.kind == utf8::Step::Kind::invalid) return step.length;  // dropped
  const char32_t cp = step.cp;
  // A character whose code page 437 byte is a control code (the PC's symbols such as "♪" for 13)
  // is not typed as that control: it would act as Enter, Esc or Backspace.
  const auto byte = cp437::from_unicode(cp);
  if (byte && *byte >= 0x20 && *byte != 0x7F) emit(ordinary_key(*byte));
  return step.length;
}

}  // namespace vz::term
