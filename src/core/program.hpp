#pragma once
// The program's state for one run: everything the routines share, under the names they use.
#include <array>
#include <cstdint>
#include <string>

#include "core/line_store.hpp"
#include "core/settings.hpp"
#include "core/view_state.hpp"
#include "platform/platform.hpp"

namespace vz {

struct Program {
  explicit Program(Platform& platform) : pc(platform) {}

  Platform& pc;
  std::uint16_t LOOPS = 0;  // delay unit: iterations of the counting loop in about 5 ms
  std::string argument;     // the cleaned argument; after selection, the chosen file name
  std::string typed_name;   // the name as the user typed it (UTF-8), for the notes
  // The document's name in notes, set by the file's selection: as typed, or as stored for a file
  // shown in place of the named one; "" before it, where the notes use the chosen name.
  std::string shown_name;
  LineStore doc;
  // Keys typed while the document still came through a pipe are the user's first commands: the
  // first page keeps them instead of emptying the keyboard buffer.
  bool keep_typed_keys = false;
  Settings set;
  PaletteSets PAL;
  std::int16_t F2 = 0;  // palette entry last looked up for a colour number
  ViewState view;
  std::string SPFL;         // the save dialog's file name
  std::int16_t MIDROW = 0;  // top row of a dialog box
  std::int16_t LPTOK = 0;   // printer status as last read
};

}  // namespace vz
