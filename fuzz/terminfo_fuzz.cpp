// The compiled terminfo entry reader on arbitrary bytes: it reads nothing outside them (the
// sanitizers watch), and bytes that are no entry give nothing but known = false.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/terminal/terminfo.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that a read past the end is one past an allocation.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const vz::term::TerminfoFacts facts = vz::term::parse_terminfo(bytes);
  if (!facts.known && !(facts == vz::term::TerminfoFacts{})) std::abort();
  if (facts.colours < -1) std::abort();
  return 0;
}
