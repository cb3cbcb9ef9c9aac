#pragma once
// The viewer's position and the rows it has to draw.
#include <cstdint>
#include <string>

#include "pc/key.hpp"

namespace vz {

struct ViewState {
  std::int16_t TTX = 0;   // document line in the first window row
  std::int16_t TTA = 0;   // screen row of the first window row
  std::int16_t TTB = 0;   // screen row of the last window row
  std::int16_t QWR1 = 0;  // first window row to draw on the next pass
  std::int16_t QWR2 = 0;  // last window row to draw; below QWR1 means none
  std::int16_t FIST = 0;  // 1 once the first page has been faded in
  std::string PROZ;       // the percentage text as last drawn
  Key I;                  // the last key read, upper-cased

  int window_height() const { return TTB - TTA + 1; }
};

}  // namespace vz
