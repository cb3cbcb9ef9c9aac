#include "platform/terminal/key_decoder.hpp"

#include <algorithm>
#include <array>

#include "pc/pc_keys.hpp"
#include "platform/terminal/decimal.hpp"

namespace vz::term {

namespace {

using pc::Modifiers;
using pc::Named;
using Kind = InputToken::Kind;

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta, which a PC keyboard calls Alt).
Modifiers from_parameter(int p) {
  const int bits = p > 1 ? p - 1 : 0;
  return Modifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

Modifiers combined(Modifiers a, Modifiers b) {
  return Modifiers{a.shift || b.shift, a.alt || b.alt, a.ctrl || b.ctrl};
}

// What the final byte of a key sequence means after its introducer.
enum class Introducer { csi, ss3, console };
enum class Action {
  named,     // a named key; its modifiers from xterm's parameter, or the row's own
  tilde,     // "CSI n ~": the VT220 key numbered n (the row adds rxvt's modifiers)
  back_tab,  // Shift+Tab
  keypad,    // a keypad key in application mode: an ordinary key
};

struct Meaning {
  Introducer introducer;
  char final;
  Action action;
  Named key = Named::up;
  // The modifiers the sequence itself stands for (rxvt's final bytes and cursor forms).
  Modifiers modifiers{};
  // The modifiers come from xterm's parameter; else only the row's own, with Alt from an Esc
  // before the sequence.
  bool parameter_modifiers = false;
  std::uint8_t code = 0;  // keypad: the key's code
};

constexpr Meaning named(Introducer i, char f, Named k) {
  return {i, f, Action::named, k, {}, true};
}
constexpr Meaning fixed(Introducer i, char f, Named k, Modifiers m) {
  return {i, f, Action::named, k, m, false};
}
constexpr Meaning tilde(char f, Modifiers m) {
  return {Introducer::csi, f, Action::tilde, Named::up, m, true};
}
constexpr Meaning keypad(char f, std::uint8_t code) {
  return {Introducer::ss3, f, Action::keypad, Named::up, {}, false, code};
}

constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, false, true};
constexpr Modifiers kCtrlShift{true, false, true};

// The key sequences of xterm, VT220, rxvt and the Linux console by their final bytes.
constexpr std::array kMeanings{
    // Cursor keys, Home/End and F1-F4: "CSI 1 ; m A" and "SS3 A" (some terminals "SS3 m P").
    named(Introducer::csi, 'A', Named::up),
    named(Introducer::csi, 'B', Named::down),
    named(Introducer::csi, 'C', Named::right),
    named(Introducer::csi, 'D', Named::left),
    named(Introducer::csi, 'H', Named::home),
    named(Introducer::csi, 'F', Named::end),
    named(Introducer::csi, 'P', Named::f1),
    named(Introducer::csi, 'Q', Named::f2),
    named(Introducer::csi, 'R', Named::f3),
    named(Introducer::csi, 'S', Named::f4),
    named(Introducer::ss3, 'A', Named::up),
    named(Introducer::ss3, 'B', Named::down),
    named(Introducer::ss3, 'C', Named::right),
    named(Introducer::ss3, 'D', Named::left),
    named(Introducer::ss3, 'H', Named::home),
    named(Introducer::ss3, 'F', Named::end),
    named(Introducer::ss3, 'P', Named::f1),
    named(Introducer::ss3, 'Q', Named::f2),
    named(Introducer::ss3, 'R', Named::f3),
    named(Introducer::ss3, 'S', Named::f4),
    // VT220 editing and function keys "CSI n ~"; rxvt puts the modifier in the final byte:
    // ^ Ctrl, $ Shift, @ Ctrl+Shift.
    tilde('~', {}),
    tilde('^', kCtrl),
    tilde('$', kShift),
    tilde('@', kCtrlShift),
    // rxvt's cursor keys with Shift ("CSI a") and with Ctrl ("SS3 a"); on the PC Shift leaves
    // them unchanged.
    fixed(Introducer::csi, 'a', Named::up, kShift),
    fixed(Introducer::csi, 'b', Named::down, kShift),
    fixed(Introducer::csi, 'c', Named::right, kShift),
    fixed(Introducer::csi, 'd', Named::left, kShift),
    fixed(Introducer::ss3, 'a', Named::up, kCtrl),
    fixed(Introducer::ss3, 'b', Named::down, kCtrl),
    fixed(Introducer::ss3, 'c', Named::right, kCtrl),
    fixed(Introducer::ss3, 'd', Named::left, kCtrl),
    Meaning{Introducer::csi, 'Z', Action::back_tab},
    // The keypad in application mode: Enter and the digits.
    keypad('M', pc::code::enter),
    keypad('p', '0'),
    keypad('q', '1'),
    keypad('r', '2'),
    keypad('s', '3'),
    keypad('t', '4'),
    keypad('u', '5'),
    keypad('v', '6'),
    keypad('w', '7'),
    keypad('x', '8'),
    keypad('y', '9'),
    // The Linux console's F1-F5: "CSI [ A" to "CSI [ E".
    fixed(Introducer::console, 'A', Named::f1, {}),
    fixed(Introducer::console, 'B', Named::f2, {}),
    fixed(Introducer::console, 'C', Named::f3, {}),
    fixed(Introducer::console, 'D', Named::f4, {}),
    fixed(Introducer::console, 'E', Named::f5, {}),
};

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

const TildeKey* tilde_key(int n) {
  for (const TildeKey& k : kTildeKeys)
    if (k.number == n) return &k;
  return nullptr;
}

const Meaning* meaning_of(Introducer introducer, char final) {
  for (const Meaning& m : kMeanings)
    if (m.introducer == introducer && m.final == final) return &m;
  return nullptr;
}

// xterm puts the modifier second ("CSI 1 ; 5 A"); in SS3 some terminals put it as the only one.
int modifier_parameter(const InputToken& t) {
  if (t.kind == Kind::ss3 && t.parameter(1) == 0) return t.parameter(0);
  return t.parameter(1);
}

std::optional<Key> key_of_sequence(Introducer introducer, const InputToken& t) {
  const Meaning* m = meaning_of(introducer, t.final);
  if (m == nullptr) return std::nullopt;
  Modifiers mods = combined(m->modifiers, Modifiers{false, t.escaped, false});
  if (m->parameter_modifiers) mods = combined(mods, from_parameter(modifier_parameter(t)));
  switch (m->action) {
    case Action::named: return pc::named_key(m->key, mods);
    case Action::tilde: {
      const TildeKey* k = tilde_key(t.parameter(0));
      if (k == nullptr) return std::nullopt;
      if (k->shift) mods.shift = true;
      return pc::named_key(k->key, mods);
    }
    case Action::back_tab: return extended_key(pc::scan::back_tab);
    case Action::keypad: return ordinary_key(m->code);
  }
  return std::nullopt;
}

// The DOS key of a byte that starts no sequence.
Key key_of_byte(std::uint8_t b) {
  if (b == 0x00) return extended_key(pc::scan::ctrl_2);  // Ctrl+@ (Ctrl+2), as the PC gives it
  if (b == pc::kDelByte) return ordinary_key(pc::code::backspace);
  return ordinary_key(b);  // Enter, Tab, Backspace, Esc, Ctrl+letter, printable ASCII
}

// Whether a DA1's attributes (after the first parameter, the terminal's class) list 4, sixel.
bool lists_sixel(std::string_view parameters) {
  const std::size_t first = parameters.find(';');
  if (first == std::string_view::npos) return false;
  for (std::size_t i = first + 1; i <= parameters.size();) {
    const Decimal d = leading_decimal(parameters.substr(i));
    const std::size_t end = std::min(parameters.find(';', i), parameters.size());
    if (d.length == end - i && d.value == 4) return true;
    i = end + 1;
  }
  return false;
}

// The kitty graphics answer to the query (id 31): "G i=31 ; OK" or "G i=31 ; ERROR:text".
std::optional<TerminalReport> kitty_report(std::string_view data) {
  constexpr std::string_view kId = "Gi=31";
  if (!data.starts_with(kId) || (data.size() > kId.size() && data[kId.size()] != ';' && data[kId.size()] != ','))
    return std::nullopt;
  const std::size_t message = data.find(';');
  const bool ok = message != std::string_view::npos && data.substr(message + 1).starts_with("OK");
  return TerminalReport{TerminalReport::Kind::kitty_graphics, 0, ok ? 1 : 0};
}

// The terminal's answers: DECRPM "CSI ? mode ; state $ y", DA1 "CSI ? ... c", XTWINOPS
// "CSI 4|6 ; height ; width t", DECRQSS "DCS 1 $ r text ST" (0 for a request it refuses) for the
// cursor style "SP q", and the kitty graphics answer "APC G ... ST".
std::optional<TerminalReport> report_of(const InputToken& t) {
  using R = TerminalReport::Kind;
  if (t.kind == Kind::csi && t.marker == '?') {
    if (t.final == 'y' && t.intermediates_are("$") && t.plain_parameters)
      return TerminalReport{R::mode_state, t.parameter(0), t.parameter(1)};
    if (t.final == 'c' && t.intermediate_count == 0)
      return TerminalReport{R::device_attributes, 0, lists_sixel(t.data) ? 1 : 0};
  }
  if (t.kind == Kind::csi && t.marker == '\0' && t.final == 't' && t.intermediate_count == 0 && t.plain_parameters &&
      t.parameter_count == 3 && (t.parameter(0) == 4 || t.parameter(0) == 6))
    return TerminalReport{R::window_pixels, t.parameter(0), 0, t.parameter(1), t.parameter(2)};
  if (t.kind == Kind::dcs && t.final == 'r' && t.intermediates_are("$")) {
    if (t.parameter(0) != 1) return TerminalReport{R::cursor_style, 0, -1};
    if (t.data.ends_with(" q")) {
      const Decimal style = leading_decimal(t.data);
      return TerminalReport{R::cursor_style, 0, style.length > 0 ? style.value : 0};
    }
  }
  if (t.kind == Kind::apc) return kitty_report(t.data);
  return std::nullopt;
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
  parser_.feed(bytes);
  while (const auto t = parser_.next(false)) perform(*t);
}

void KeyDecoder::time_out() {
  parser_.stop_skipping();
  while (const auto t = parser_.next(true)) perform(*t);
}

void KeyDecoder::perform(const InputToken& t) {
  if (const auto report = report_of(t)) {
    reports_.push_back(*report);
    // A lone Esc just before an answer (the rxvt form of Alt with a sequence) was typed.
    if (t.escaped) keys_.push_back(ordinary_key(pc::code::esc));
    return;
  }
  std::optional<Key> key;
  switch (t.kind) {
    case Kind::byte: key = key_of_byte(static_cast<std::uint8_t>(t.code)); break;
    // Alt with a character beyond ASCII is the character alone.
    case Kind::character: key = pc::typed_key(t.code); break;
    case Kind::escape: key = pc::modified_key(static_cast<std::uint8_t>(t.code), Modifiers{false, true, false}); break;
    case Kind::csi:
      if (t.marker == '\0' && t.plain_parameters && t.intermediate_count == 0)
        key = key_of_sequence(Introducer::csi, t);
      break;
    case Kind::ss3: key = key_of_sequence(Introducer::ss3, t); break;
    case Kind::console_function: key = key_of_sequence(Introducer::console, t); break;
    // Strings are never keys: what is no answer of ours is dropped whole.
    case Kind::dcs:
    case Kind::osc:
    case Kind::apc:
    case Kind::pm:
    case Kind::sos: break;
  }
  if (key) keys_.push_back(std::move(*key));
}

}  // namespace vz::term
