#pragma once
// The PC as the program sees it: one service of each kind. The program reaches the machine only
// through these.
#include "pc/text_adapter.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"
#include "platform/keyboard.hpp"
#include "platform/printer.hpp"
#include "platform/random.hpp"
#include "platform/stopwatch.hpp"

namespace vz {

struct Platform {
  Console& console;
  Files& files;
  TextAdapter& video;
  Keyboard& keyboard;
  Printer& printer;
  Stopwatch& stopwatch;
  Random& random;
};

}  // namespace vz
