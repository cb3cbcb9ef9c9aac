#include "directives/directive_pass.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/program.hpp"
#include "directives/keywords.hpp"
#include "directives/list_values.hpp"
#include "directives/numbers.hpp"
#include "pc/upper_case.hpp"

namespace vz {

namespace {

enum class Directive {
  Rows,
  Columns,
  Title,
  HelpText,
  EndText,
  TextColours,
  Indent,
  Percent,
  Blink,
  PanelColours,
  Border,
  BarColours,
  Palette,
};

// The literal holds alternative spellings separated by "@", in upper case because SPEZI compares
// bytes exactly.
struct KeywordList {
  std::string_view literal;
  Directive directive;
};

// Tried in this order; the first list that matches decides. In code page 437 Ö is 153 (0x99) and
// Ü is 154 (0x9A).
constexpr std::array<KeywordList, 13> kKeywordTable{{
    {"ZEILEN@H\x99"
     "HE",
     Directive::Rows},
    {"SPALTEN@BREITE@BREIT", Directive::Columns},
    {"TITEL@TITELTEXT", Directive::Title},
    {"HILFE@HILFETEXT", Directive::HelpText},
    {"ENDE@ENDETEXT", Directive::EndText},
    {"FARBE@TEXTFARBE", Directive::TextColours},
    {"EINR\x9A"
     "CKEN@EINR\x9A"
     "CKUNG",
     Directive::Indent},
    {"PROZENT", Directive::Percent},
    {"BLINKEN", Directive::Blink},
    {"PROGFARBE@PROGRFARBE", Directive::PanelColours},
    {"RAHMENFARBE@RAHMEN", Directive::Border},
    {"TITELFARBE@HILFEFARBE", Directive::BarColours},
    {"PALETTE@PAL", Directive::Palette},
}};

constexpr int kMaxIndent = 20;

// The result is a view into the argument, which must outlive it. Only the first "=" counts:
// "TITEL=A=B" gives "A=B".
std::string_view after_equals(std::string_view line) {
  const std::size_t equals = line.find('=');
  return equals == std::string_view::npos ? std::string_view{} : line.substr(equals + 1);
}

// A palette component as the PC stored it: the low 8 bits of the number.
std::uint8_t component(std::string_view part) {
  // The cast wraps instead of limiting: 300 is stored as 44 and -1 as 255.
  return static_cast<std::uint8_t>(NUMIN(part));
}

// The first value is written even when its part is empty, which NUMIN reads as 0; a missing second
// keeps its setting. "FARBE=GELB AUF BLAU" gives 14 and 1, and a later "FARBE=7" leaves 7 and 1.
void set_pair(const Parts& PARTS, std::int16_t& first, std::int16_t& second) {
  first = NUMIN(PARTS[0]);
  if (!PARTS[1].empty()) second = NUMIN(PARTS[1]);
}

// Components left out arrive as empty strings and become 0; "50%" becomes 31, as 31.5 is cut.
void set_palette_entry(Program& p, int entry, const std::string& red, const std::string& green,
                       const std::string& blue) {
  p.PAL(1, entry, 2) = component(red);
  p.PAL(2, entry, 2) = component(green);
  p.PAL(3, entry, 2) = component(blue);
}

void apply(Program& p, Directive directive, const std::string& line, const std::string& T2) {
  Settings& s = p.set;
  const std::string_view value = after_equals(T2);
  Parts PARTS;
  switch (directive) {
    case Directive::Rows: s.BBZE = NUMIN(value); break;
    case Directive::Columns: s.BBSP = NUMIN(value); break;
    // Texts come from the line as written, since T2 has lost their lower case.
    case Directive::Title: s.BBTI = after_equals(line); break;
    case Directive::HelpText: s.BBHI = after_equals(line); break;
    case Directive::EndText: s.BBEN = after_equals(line); break;
    case Directive::Indent: s.BBER = std::min<std::int16_t>(NUMIN(value), kMaxIndent); break;
    case Directive::Percent: s.BBPR = std::max<std::int16_t>(NUMIN(value), 0); break;
    case Directive::Blink: s.BBBL = NUMIN(value); break;
    case Directive::TextColours:
      CUTIN(T2, PARTS);
      set_pair(PARTS, s.BBTF, s.BBFA);
      break;
    case Directive::PanelColours:
      CUTIN(T2, PARTS);
      set_pair(PARTS, s.BBI1, s.BBI2);
      break;
    case Directive::BarColours:
      CUTIN(T2, PARTS);
      set_pair(PARTS, s.BBT1, s.BBT2);
      break;
    case Directive::Border:
      CUTIN(T2, PARTS);
      // Two or more parts are a colour mix, stored in the border's own entry; a single part is a
      // colour number, and an empty value changes nothing.
      if (!PARTS[1].empty()) {
        set_palette_entry(p, kBorderEntry, PARTS[0], PARTS[1], PARTS[2]);
        s.MKBDR = kBorderEntry;
      } else if (!PARTS[0].empty()) {
        s.MKBDR = NUMIN(PARTS[0]);
      }
      break;
    case Directive::Palette: {
      CUTIN(T2, PARTS);
      // A colour number without any component leaves the palette as it is.
      if (PARTS[1].empty()) break;
      const int entry = p.pc.video.colour_entry(NUMIN(PARTS[0]));
      if (entry < 0) break;  // not one of the 16 text colours: the display has no entry for it
      p.F2 = static_cast<std::int16_t>(entry);
      set_palette_entry(p, p.F2, PARTS[1], PARTS[2], PARTS[3]);
      break;
    }
  }
}

// T2: the line as the keywords are matched against it: upper-cased, leading blanks (32 only)
// removed.
std::string prepared(const std::string& line) {
  std::string T2 = upper_case(line);
  const std::size_t first = T2.find_first_not_of(' ');
  // A line of blanks alone becomes empty, which take_header_line counts as part of the header.
  T2.erase(0, first == std::string::npos ? T2.size() : first);
  return T2;
}

// Applies the first line if it belongs to the header; false when it is the first line of the text.
bool take_header_line(Program& p) {
  const std::string line(p.doc.T(1));
  const std::string T2 = prepared(line);
  for (const KeywordList& list : kKeywordTable) {
    // The "=" must follow the keyword directly, so "TITELFARBE=" is not taken for TITEL, while
    // "TITEL =X" matches nothing and ends the header.
    if (SPEZI(T2, list.literal) != 0) {
      apply(p, list.directive, line, T2);
      return true;
    }
  }
  return T2.starts_with("REM") || T2.empty();
}

}  // namespace

void directive_pass(Program& p) {
  p.set = Settings{};
  // The count is tested first because a document may consist of header lines alone, leaving ANZ at
  // 0.
  while (p.doc.ANZ > 0 && take_header_line(p)) {
    p.doc.delete_line(1);
    --p.doc.ANZ;
  }
}

}  // namespace vz
