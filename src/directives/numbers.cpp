#include "directives/numbers.hpp"

#include <cerrno>
#include <cmath>
#include <cwchar>
#include <limits>
#include <string>

#include "pc/upper_case.hpp"

namespace vz {

namespace {

// Far beyond the reach of a double in either direction, so clamping the exponent here cannot
// change a result; it only keeps the counting finite for absurd exponents such as 1E99999999999.
constexpr long kExponentLimit = 100000;
// More significant digits than any double conversion needs for correct rounding.
constexpr std::size_t kMaxDigits = 800;
// The powers of ten that a double holds exactly.
constexpr long kExactPowers = 22;
constexpr double kPowersOfTen[kExactPowers + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

int digit_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
  return 99;
}

double read_radix(std::string_view text, std::size_t pos, int radix) {
  double value = 0;
  for (; pos < text.size(); ++pos) {
    const int d = digit_value(text[pos]);
    if (d >= radix) break;
    value = value * radix + d;
  }
  return value;
}

// Sign, digits with at most one point, and an E or D exponent with its own sign. The digits are
// gathered into a canonical form ("digits e exponent") so the conversion rounds only once.
double read_decimal(std::string_view text, std::size_t pos) {
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::string digits;
  long exponent = 0;
  bool any_digit = false;
  bool seen_point = false;
  for (; pos < text.size(); ++pos) {
    const char ch = text[pos];
    if (ch >= '0' && ch <= '9') {
      any_digit = true;
      if (digits.empty() && ch == '0') {
        if (seen_point) --exponent;
      } else if (digits.size() < kMaxDigits) {
        digits.push_back(ch);
        if (seen_point) --exponent;
      } else if (!seen_point) {
        ++exponent;  // a digit past a double's precision only scales the value
      }
      continue;
    }
    if (ch == '.' && !seen_point) {
      seen_point = true;
      continue;
    }
    break;
  }
  if (!any_digit) return 0;

  if (pos < text.size() && (upper_case_char(text[pos]) == 'E' || upper_case_char(text[pos]) == 'D')) {
    std::size_t p = pos + 1;
    bool exponent_negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
      exponent_negative = text[p] == '-';
      ++p;
    }
    long written = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
      if (written < kExponentLimit) written = written * 10 + (text[p] - '0');
    }
    exponent += exponent_negative ? -written : written;
  }

  if (digits.empty()) return 0;
  if (exponent > kExponentLimit) exponent = kExponentLimit;
  if (exponent < -kExponentLimit) exponent = -kExponentLimit;

  // Most numbers are short: up to 15 digits and a power of ten up to 1E22 are both exact doubles,
  // so one multiplication or division rounds once, to the value the C library's reader gives. Only
  // the others take that reader, which maps a good part more of the library when first called.
  if (digits.size() <= 15 && exponent >= -kExactPowers && exponent <= kExactPowers) {
    double whole = 0;
    for (const char d : digits) whole = whole * 10 + (d - '0');
    const double power = kPowersOfTen[exponent < 0 ? -exponent : exponent];
    const double value = exponent < 0 ? whole / power : whole * power;
    return negative ? -value : value;
  }

  std::string canonical = digits;
  canonical += 'e';
  canonical += std::to_string(exponent);
  double value = 0;
  // The C library's reader (its wide form, which needs no process header) reads the digits, with
  // no decimal point for the locale to change; a result beyond a double, rounded to zero or to
  // infinity, is out of range. (The C++ library's from_chars for doubles would bring the maths
  // library into the viewer for its rounding mode, and some C++ libraries lack it.)
  const std::wstring wide(canonical.begin(), canonical.end());
  errno = 0;
  value = std::wcstod(wide.c_str(), nullptr);
  const bool out_of_range = errno == ERANGE && (value == 0.0 || std::isinf(value));
  if (out_of_range) {
    // The number of significant digits plus the exponent tells on which side it fell.
    const long magnitude = static_cast<long>(digits.size()) + exponent;
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

// The whole part toward zero, limited to 16 bits; NaN gives 0.
std::int16_t saturate_int16(double whole) {
  if (std::isnan(whole)) return 0;
  if (whole >= 32767) return 32767;
  if (whole <= -32768) return -32768;
  return static_cast<std::int16_t>(whole);
}

struct Word {
  std::string_view text;
  std::int16_t value;
};

// In code page 437: Ü is 154 (0x9A), ß is 225 (0xE1).
constexpr Word kWords[] = {
    {"BLACK", 0},
    {"SCHWARZ", 0},
    {"OFF", 0},
    {"AUS", 0},
    {"NEIN", 0},
    {"NO", 0},
    {"FALSE", 0},
    {"BLUE", 1},
    {"BLAU", 1},
    {"DUNKELBLAU", 1},
    {"JA", 1},
    {"AN", 1},
    {"ON", 1},
    {"EIN", 1},
    {"YES", 1},
    {"TRUE", 1},
    {"GREEN", 2},
    {"GR\x9A"
     "N",
     2},
    {"DUNKELGR\x9A"
     "N",
     2},
    {"CYAN", 3},
    {"ZYAN", 3},
    {"T\x9A"
     "RKIS",
     3},
    {"RED", 4},
    {"ROT", 4},
    {"DUNKELROT", 4},
    {"PURPLE", 5},
    {"MAGENTA", 5},
    {"VIOLETT", 5},
    {"LILA", 5},
    {"YELLOW", 6},
    {"BROWN", 6},
    {"BRAUN", 6},
    {"LIGHTGRAY", 7},
    {"HELLGRAU", 7},
    {"GRAY", 8},
    {"DUNKELGRAU", 8},
    {"GRAU", 8},
    {"LIGHTBLUE", 9},
    {"HELLBLAU", 9},
    {"LIGHTGREEN", 10},
    {"HELLGR\x9A"
     "N",
     10},
    {"LIGHTCYAN", 11},
    {"HELLZYAN", 11},
    {"HELLT\x9A"
     "RKIS",
     11},
    {"LIGHTRED", 12},
    {"HELLROT", 12},
    {"ROSA", 12},
    {"LIGHTPURPLE", 13},
    {"HELLILA", 13},
    {"HELLVIOLETT", 13},
    {"HELLMAGENTA", 13},
    {"LIGHTYELLOW", 14},
    {"GELB", 14},
    {"WHITE", 15},
    {"WEI\xE1", 15},
    {"WEISS", 15},
};

}  // namespace

double read_number(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n')) ++pos;
  if (pos < text.size() && text[pos] == '&') {
    ++pos;
    const char radix = pos < text.size() ? upper_case_char(text[pos]) : '\0';
    if (radix == 'H') return read_radix(text, pos + 1, 16);
    if (radix == 'O' || radix == 'Q') return read_radix(text, pos + 1, 8);
    if (radix == 'B') return read_radix(text, pos + 1, 2);
    return read_radix(text, pos, 8);
  }
  return read_decimal(text, pos);
}

std::int16_t round_to_int16(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 32767) return 32767;
  if (value <= -32768) return -32768;
  // The value lies between the limits here, so its whole part fits in 64 bits.
  auto below = static_cast<std::int64_t>(value);
  if (static_cast<double>(below) > value) --below;
  const double rest = value - static_cast<double>(below);
  std::int64_t whole = below;
  if (rest > 0.5 || (rest == 0.5 && below % 2 != 0)) whole = below + 1;
  return saturate_int16(static_cast<double>(whole));
}

std::int16_t NUMIN(std::string_view value) {
  for (const Word& word : kWords) {
    if (word.text == value) return word.value;
  }
  // A percentage of 63 drops its fraction: the conversion to 16 bits cuts toward zero.
  if (value.find('%') != std::string_view::npos) return saturate_int16(read_number(value) * 63 / 100);
  return round_to_int16(read_number(value));
}

}  // namespace vz
