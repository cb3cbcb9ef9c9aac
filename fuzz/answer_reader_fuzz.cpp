// The reader of the terminal's answers (the one decoder, and the answers it hands over) on
// arbitrary input: what the answers tell (the image protocols, the pixel size, the cursor style,
// the modes, the fences) and the keys typed among them must be the same for every point the
// input is split at into two reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/terminal_answers.hpp"

namespace {

// Every split is tried, so the input is bounded: a DA1 of several hundred bytes still fits.
constexpr std::size_t kLongestInput = 1024;

struct Read {
  vz::term::TerminalAnswers answers;
  std::vector<vz::Key> keys;
  bool operator==(const Read&) const = default;
};

Read read(std::string_view bytes, std::size_t cut) {
  Read out;
  vz::term::Questions asked;
  asked.cursor_style = true;
  asked.meta_mode = true;
  asked.image_protocols = true;
  asked.pixel_size = true;
  out.answers.asked(asked);
  vz::term::KeyDecoder decoder;
  auto drain = [&] {
    while (auto r = decoder.next_report()) out.answers.take(*r);
    while (auto k = decoder.next()) out.keys.push_back(*k);
  };
  decoder.feed(bytes.substr(0, cut));
  drain();
  decoder.feed(bytes.substr(cut));
  drain();
  decoder.time_out();
  drain();
  if (decoder.pending()) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size < kLongestInput ? size : kLongestInput);
  const Read whole = read(bytes, bytes.size());
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    if (!(read(bytes, cut) == whole)) std::abort();
  return 0;
}
