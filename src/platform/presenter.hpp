#pragma once
#include <cstdint>

namespace vz {

// What a sleep keeps on the screen while it waits: a display that draws the text adapter.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Presents the screen if it changed and a frame is due at now_us; returns the time at which a
  // change held back by the frame rate can be presented, or 0 when nothing is held back.
  virtual std::uint64_t present(std::uint64_t now_us) = 0;
};

}  // namespace vz
