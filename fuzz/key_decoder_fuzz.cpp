// The key decoder on arbitrary terminal input: the keys and answers must not depend on how the
// bytes are split into reads, and every key must be one ordinary byte or 0 and a scan code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.hpp"

namespace {

struct Decoded {
  std::vector<vz::Key> keys;
  std::vector<vz::term::TerminalReport> reports;
  bool operator==(const Decoded&) const = default;
};

void drain(vz::term::KeyDecoder& d, Decoded& out) {
  while (auto k = d.next()) out.keys.push_back(*k);
  while (auto r = d.next_report()) out.reports.push_back(*r);
}

// Feeds the bytes in pieces whose lengths come from `cut` (1 = one byte per read, 0 = all at
// once), then lets the time-out pass.
Decoded decode(std::string_view bytes, std::uint32_t cut) {
  vz::term::KeyDecoder d;
  Decoded out;
  std::uint32_t state = cut;
  while (!bytes.empty()) {
    std::size_t n = bytes.size();
    if (cut == 1) {
      n = 1;
    } else if (cut != 0) {
      state = state * 1664525u + 1013904223u;
      n = std::min<std::size_t>(bytes.size(), 1 + (state >> 24) % 48);
    }
    d.feed(bytes.substr(0, n));
    bytes.remove_prefix(n);
    drain(d, out);
  }
  d.time_out();
  drain(d, out);
  if (d.pending()) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Decoded whole = decode(bytes, 0);
  for (const vz::Key& k : whole.keys)
    if (!(k.size() == 1 && k[0] != '\0') && !(k.size() == 2 && k[0] == '\0')) std::abort();
  if (decode(bytes, 1) != whole) std::abort();
  std::uint32_t seed = 0;
  for (std::size_t i = 0; i < size && i < 4; ++i) seed = seed * 256 + data[i];
  if (decode(bytes, seed | 2u) != whole) std::abort();
  return 0;
}
