#include "platform/terminal/key_decoder.hpp"

#include <array>

#include "platform/cp437.hpp"

namespace vz::term {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kNeedMore = 0;
// Longest parameter text accepted in a sequence; anything longer is noise, not a key.
constexpr std::size_t kMaxParameterBytes = 32;

// The keys a terminal sends as sequences, in the order of the tables below.
enum class Named {
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12
};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta, which a PC keyboard calls Alt).
Modifiers from_parameter(int p) {
  const int bits = p > 1 ? p - 1 : 0;
  return Modifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

// BIOS scan codes of the cursor block: Up Down Left Right Home End PgUp PgDn Ins Del.
constexpr std::array<std::uint8_t, 10> kCursorPlain{72, 80, 75, 77, 71, 79, 73, 81, 82, 83};
constexpr std::array<std::uint8_t, 10> kCursorCtrl{141, 145, 115, 116, 119, 117, 132, 118, 146, 147};
constexpr std::array<std::uint8_t, 10> kCursorAlt{152, 160, 155, 157, 151, 159, 153, 161, 162, 163};
// F1 to F12: F1-F10 in runs of ten per modifier, F11 and F12 added later by the enhanced keyboard.
constexpr std::array<std::uint8_t, 12> kFunctionPlain{59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
constexpr std::array<std::uint8_t, 12> kFunctionShift{84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
constexpr std::array<std::uint8_t, 12> kFunctionCtrl{94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};
constexpr std::array<std::uint8_t, 12> kFunctionAlt{104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140};

// A PC keyboard tests Alt first, then Ctrl, then Shift.
Key named_key(Named k, Modifiers m) {
  const auto i = static_cast<std::size_t>(k);
  if (i < kCursorPlain.size()) {
    const auto& table = m.alt ? kCursorAlt : m.ctrl ? kCursorCtrl : kCursorPlain;
    return extended_key(table[i]);
  }
  const std::size_t f = i - kCursorPlain.size();
  const auto& table = m.alt ? kFunctionAlt : m.ctrl ? kFunctionCtrl : m.shift ? kFunctionShift : kFunctionPlain;
  return extended_key(table[f]);
}

// Alt with an ordinary key gives 0 and the key's scan code; the top row's digits, "-" and "="
// have their own codes (120-131) because their scan codes are taken by Alt+numpad entry.
std::optional<std::uint8_t> alt_scan_code(std::uint8_t c) {
  // The letter rows of the PC keyboard from scan code 16; the gaps are the keys between them.
  static constexpr std::string_view kLetters = "qwertyuiop____asdfghjkl_____zxcvbnm";
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c + 32);
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(16 + kLetters.find(static_cast<char>(c)));
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  // The other keys with a code of their own under Alt on the PC's enhanced keyboard: Backspace
  // (DEL or BS) 14, Enter 28, Tab 165.
  static constexpr std::array<std::pair<char, std::uint8_t>, 16> kOthers{{
      {'0', 129},
      {'-', 130},
      {'=', 131},
      {'[', 26},
      {']', 27},
      {';', 39},
      {'\'', 40},
      {'`', 41},
      {'\\', 43},
      {',', 51},
      {'.', 52},
      {'/', 53},
      {'\x7f', 14},
      {'\b', 14},
      {'\r', 28},
      {'\t', 165},
  }};
  for (const auto& [key, scan] : kOthers)
    if (static_cast<std::uint8_t>(key) == c) return scan;
  return std::nullopt;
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
    case 'A':
      return Named::up;
    case 'B':
      return Named::down;
    case 'C':
      return Named::right;
    case 'D':
      return Named::left;
    case 'H':
      return Named::home;
    case 'F':
      return Named::end;
    case 'P':
      return Named::f1;
    case 'Q':
      return Named::f2;
    case 'R':
      return Named::f3;
    case 'S':
      return Named::f4;
    default:
      return std::nullopt;
  }
}

// Numeric parameters "a;b" (empty ones 0); nothing when the text holds a private marker.
std::optional<std::array<int, 2>> parameters(std::string_view text) {
  std::array<int, 2> p{0, 0};
  std::size_t index = 0;
  for (char ch : text) {
    if (ch == ';') {
      ++index;
    } else if (ch >= '0' && ch <= '9') {
      if (index < p.size()) p[index] = p[index] * 10 + (ch - '0');
    } else {
      return std::nullopt;
    }
  }
  return p;
}

}  // namespace

std::optional<Key> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  Key k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void KeyDecoder::feed(std::string_view bytes) {
  buffer_.append(bytes);
  while (!buffer_.empty() && decode_one(false) == Step::done) {
  }
}

void KeyDecoder::time_out() {
  while (!buffer_.empty()) decode_one(true);
}

KeyDecoder::Step KeyDecoder::decode_one(bool final) {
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
  while (i < buffer_.size() && buffer_[i] >= 0x30 && buffer_[i] <= 0x3F) ++i;
  // rxvt ends its shifted keys with "$", which ECMA-48 counts as an intermediate byte.
  const bool rxvt_shift = i < buffer_.size() && buffer_[i] == '$';
  while (!rxvt_shift && i < buffer_.size() && buffer_[i] >= 0x20 && buffer_[i] <= 0x2F) ++i;
  if (i - start > kMaxParameterBytes) return i;
  if (i == buffer_.size()) {
    if (!final) return kNeedMore;
    if (i == start && !alt) emit(extended_key(26));  // Esc then "[" in time: Alt+[
    return i;
  }
  const char f = buffer_[i];
  if (!rxvt_shift && (f < 0x40 || f > 0x7E)) return i;  // broken off by a byte that is no final: dropped
  const auto p = parameters(std::string_view(buffer_).substr(start, i - start));
  if (!p) return i + 1;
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
    static constexpr std::array kRxvt{Named::up, Named::down, Named::right, Named::left};
    emit(named_key(kRxvt[static_cast<std::size_t>(f - 'a')], Modifiers{true, alt, false}));
  } else if (f == 'Z') {
    emit(extended_key(15));  // Shift+Tab
  }
  return i + 1;
}

std::size_t KeyDecoder::decode_ss3(std::size_t start, bool alt, bool final) {
  std::size_t i = start;
  while (i < buffer_.size() && ((buffer_[i] >= '0' && buffer_[i] <= '9') || buffer_[i] == ';')) ++i;
  if (i - start > kMaxParameterBytes) return i;
  if (i == buffer_.size()) {
    if (!final) return kNeedMore;
    if (i == start && !alt) emit(extended_key(24));  // Esc then "O" in time: Alt+O
    return i;
  }
  const char f = buffer_[i];
  if (f < 0x40 || f > 0x7E) return i;
  const auto p = parameters(std::string_view(buffer_).substr(start, i - start));
  // Some terminals put the modifier as the only parameter ("SS3 5 P"), others second.
  Modifiers m = from_parameter(p && (*p)[1] != 0 ? (*p)[1] : p ? (*p)[0] : 0);
  m.alt = m.alt || alt;
  if (const auto k = letter_key(f)) {
    emit(named_key(*k, m));
  } else if (f >= 'a' && f <= 'd') {
    // rxvt's Ctrl with a cursor key.
    static constexpr std::array kRxvt{Named::up, Named::down, Named::right, Named::left};
    emit(named_key(kRxvt[static_cast<std::size_t>(f - 'a')], Modifiers{false, alt, true}));
  } else if (f == 'M') {
    emit(ordinary_key(13));  // keypad Enter in application mode
  } else if (f >= 'p' && f <= 'y') {
    emit(ordinary_key(static_cast<std::uint8_t>('0' + (f - 'p'))));  // keypad digits
  }
  return i + 1;
}

std::size_t KeyDecoder::decode_utf8(bool final) {
  const auto lead = static_cast<std::uint8_t>(buffer_[0]);
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return 1;  // not a lead byte: dropped
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= buffer_.size()) return final ? k : kNeedMore;
    const auto b = static_cast<std::uint8_t>(buffer_[k]);
    if ((b & 0xC0) != 0x80) return k;  // cut short: the bytes so far are dropped
    // Overlong forms, surrogates and code points past U+10FFFF are not characters.
    if (k == 1 && ((lead == 0xE0 && b < 0xA0) || (lead == 0xED && b >= 0xA0) || (lead == 0xF0 && b < 0x90) ||
                   (lead == 0xF4 && b >= 0x90)))
      return k + 1;
    cp = (cp << 6) | (b & 0x3F);
  }
  // A character whose code page 437 byte is a control code (the PC's symbols such as "♪" for 13)
  // is not typed as that control: it would act as Enter, Esc or Backspace.
  const auto byte = cp437::from_unicode(cp);
  if (byte && *byte >= 0x20 && *byte != 0x7F) emit(ordinary_key(*byte));
  return length;
}

}  // namespace vz::term
