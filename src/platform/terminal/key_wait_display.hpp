#pragma once
#include "platform/presenter.hpp"

namespace vz::term {

// The terminal keyboard presents the display it waits on: the text display, or the PC's pixels
// drawn in the terminal, each through its display life.
using KeyWaitDisplay = vz::KeyWaitDisplay;

}  // namespace vz::term
