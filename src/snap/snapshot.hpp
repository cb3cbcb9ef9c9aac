#pragma once
// A run of the viewer on the headless machine in quick mode that presses the given keys and keeps
// the screen of the first key wait after the last key.
#include <string>
#include <vector>

#include "pc/fonts.hpp"
#include "pc/key.hpp"
#include "pc/text_adapter.hpp"
#include "startup/command_line.hpp"

namespace vz::snap {

struct Snapshot {
  TextAdapter screen;
  bool at_key_wait = false;  // false: the program ended before it waited for a key again (a loop
                             // polling for keys with none left counts as waiting)
  int exit_code = 0;         // when it ended
};

// Runs the viewer with the command line, in quick mode, on files in the folder.
Snapshot take(const std::string& folder, CommandLine command_line, std::vector<Key> keys, BuiltinFonts fonts);

}  // namespace vz::snap
