// The loader across the ways the same bytes can arrive: the input's bytes as a document, loaded
// once in one read and again in reads of sizes the input chooses, from a file and from a pipe.
// The lines, whether it was refused, and the notes must be the same every time; a difference
// aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/program.hpp"
#include "document/loader.hpp"
#include "platform/headless/headless.hpp"

namespace {

// The document in reads of the given sizes (the last one repeated), from a file or a pipe.
class ChunkedFiles final : public vz::Files {
 public:
  ChunkedFiles(const std::string& bytes, std::vector<std::size_t> sizes, bool stream)
      : bytes_(bytes), sizes_(std::move(sizes)), stream_(stream) {}

  class Reader final : public vz::FileReader {
   public:
    explicit Reader(const ChunkedFiles& files) : files_(files) {}
    vz::ReadResult read(std::span<std::uint8_t> buffer) override {
      const auto& sizes = files_.sizes_;
      const std::size_t size = sizes[std::min(next_, sizes.size() - 1)];
      ++next_;
      const std::size_t n = std::min({buffer.size(), size, files_.bytes_.size() - at_});
      std::copy_n(files_.bytes_.begin() + static_cast<long>(at_), n, buffer.begin());
      at_ += n;
      return {n, {}};
    }
    bool has_end() const override { return !files_.stream_; }
    bool is_stream() const override { return files_.stream_; }

   private:
    const ChunkedFiles& files_;
    std::size_t next_ = 0;
    std::size_t at_ = 0;
  };

  std::string find_first(std::string_view) override { return "DOC.TXT"; }
  vz::OpenedFile open_read(std::string_view) override { return {std::make_unique<Reader>(*this), {}}; }
  vz::OpenedFile open_standard_input() override { return {std::make_unique<Reader>(*this), {}}; }
  std::unique_ptr<vz::FileWriter> create_new(std::string_view) override { return nullptr; }

 private:
  const std::string& bytes_;
  std::vector<std::size_t> sizes_;
  bool stream_;
};

struct Loaded {
  std::optional<std::vector<std::string>> lines;
  std::vector<std::string> notes;
  bool operator==(const Loaded&) const = default;
};

Loaded load(vz::HeadlessMachine& machine, ChunkedFiles& files, bool from_standard_input) {
  vz::Platform platform{machine.console,   files,         machine.video, machine.keyboard, machine.printer,
                        machine.stopwatch, machine.random};
  vz::Program p(platform);
  p.argument = "DOC.TXT";
  Loaded out;
  if (vz::load_document(p, from_standard_input)) {
    out.lines.emplace();
    for (int n = 1; n <= p.doc.ANZ; ++n) out.lines->emplace_back(p.doc.T(n));
  }
  out.notes = files.take_notes();
  machine.console.log.clear();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vz::HeadlessMachine machine(".");
  FuzzedDataProvider input(data, size);
  const bool stream = input.ConsumeBool();
  const bool from_standard_input = input.ConsumeBool();
  std::vector<std::size_t> sizes;
  const int count = input.ConsumeIntegralInRange<int>(1, 8);
  for (int n = 0; n < count; ++n) sizes.push_back(input.ConsumeIntegralInRange<std::size_t>(1, 600));
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  ChunkedFiles whole(bytes, {1u << 20}, stream);
  ChunkedFiles chunked(bytes, sizes, stream);
  if (load(machine, whole, from_standard_input) != load(machine, chunked, from_standard_input)) std::abort();
  return 0;
}
