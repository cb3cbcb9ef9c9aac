#pragma once
// The decimal numbers that terminals and their environment write: a sequence's parameters, the
// numbers of an answer, a version in a variable. One rule reads them all: the digits at the start
// of a text, saturated at kMaxDecimal, which no key, answer or version that matters exceeds.
#include <cstddef>
#include <string_view>

namespace vz::term {

inline constexpr int kMaxDecimal = 65535;

struct Decimal {
  int value = 0;
  std::size_t length = 0;  // the digits read; 0 when the text does not start with one
};

constexpr Decimal leading_decimal(std::string_view text) {
  Decimal d;
  while (d.length < text.size() && text[d.length] >= '0' && text[d.length] <= '9') {
    const int digit = text[d.length] - '0';
    d.value = d.value > (kMaxDecimal - digit) / 10 ? kMaxDecimal : d.value * 10 + digit;
    ++d.length;
  }
  return d;
}

}  // namespace vz::term
