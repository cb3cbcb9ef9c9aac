// The whole load path on the headless machine: the input's bytes as the document, loaded, read
// for its header and shown, then a few keys the input chooses (steps, help, save, print,
// screensaver, any ordinary key) before Esc, with a printer that may fail, stall or lose the job. Saved files land in a
// folder of the fuzzer's own, emptied after every run; a typed name never holds a folder separator, so none leaves it.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/pc_keys.hpp"
#include "platform/headless/headless.hpp"
#include "startup/startup.hpp"

namespace {

namespace fs = std::filesystem;

class Workspace {
 public:
  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "videziza-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::string& path() const { return path_; }

  void write_document(const std::string& bytes) const {
    std::ofstream out(path_ + "/DOC.TXT", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
  }

  // Removes whatever a run saved, so that every run starts from the same folder.
  void remove_all_but_the_document() const {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(path_, ignored)) {
      if (entry.path().filename() != "DOC.TXT") fs::remove_all(entry.path(), ignored);
    }
  }

 private:
  std::string path_;
};

const Workspace& workspace() {
  static const Workspace folder;
  return folder;
}

// The headless machine's fonts, made once: every run starts with a copy.
const vz::BuiltinFonts& fonts() {
  static const vz::BuiltinFonts made = vz::synthetic_fonts();
  return made;
}

// A key of the viewer's commands, its dialogs or the keyboard at large.
vz::Key next_key(FuzzedDataProvider& input) {
  using vz::extended_key;
  using vz::ordinary_key;
  namespace scan = vz::pc::scan;
  switch (input.ConsumeIntegralInRange<int>(0, 15)) {
    case 0: return extended_key(scan::down);
    case 1: return extended_key(scan::up);
    case 2: return extended_key(scan::page_down);
    case 3: return extended_key(scan::page_up);
    case 4: return extended_key(scan::home);
    case 5: return extended_key(scan::end);
    case 6: return ordinary_key('h');
    case 7: return ordinary_key('s');
    case 8: return ordinary_key('p');
    case 9: return ordinary_key(' ');
    case 10: return ordinary_key(13);
    case 11: return ordinary_key(8);
    case 12: return ordinary_key(27);
    case 13: return extended_key(input.ConsumeIntegral<std::uint8_t>());
    default: {
      // Any ordinary key but a folder separator.
      auto byte = input.ConsumeIntegral<std::uint8_t>();
      if (byte == '\\' || byte == '/') byte = 'x';
      return ordinary_key(byte);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Workspace& folder = workspace();
  FuzzedDataProvider input(data, size);
  const auto seed = input.ConsumeIntegral<std::uint8_t>();
  const auto printer_fault_after = input.ConsumeIntegralInRange<int>(-1, 200);
  const auto printer_stall_after = input.ConsumeIntegralInRange<int>(-1, 200);
  const bool printer_delivers = input.ConsumeBool();
  const int key_count = input.ConsumeIntegralInRange<int>(0, 24);

  vz::HeadlessMachine machine(folder.path(), seed, fonts());
  for (int n = 0; n < key_count && input.remaining_bytes() > 0; ++n) {
    const int polls_before = input.ConsumeIntegralInRange<int>(0, 3);
    machine.keyboard.push(next_key(input), polls_before);
  }
  machine.keyboard.push(vz::ordinary_key(27));
  machine.printer.fault_after_bytes = printer_fault_after;
  machine.printer.stall_after_bytes = printer_stall_after;
  machine.printer.stall_checks = 3;
  machine.printer.delivers = printer_delivers;
  folder.write_document(input.ConsumeRemainingBytesAsString());

  vz::Platform platform = machine.platform();
  try {
    vz::run_program(platform, "DOC.TXT /Q");
  } catch (const vz::ScriptExhausted&) {
    // The keys ran out inside a dialog or the help panel: the run ends there.
  }
  folder.remove_all_but_the_document();
  return 0;
}
