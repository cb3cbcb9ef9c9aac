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

// A display that a key wait keeps on the screen as well.
class KeyWaitDisplay : public Presenter {
 public:
  // Presents any change at once, whatever the frame rate; called before blocking for a key.
  virtual void present_now() = 0;
  // When the screen changes by itself next (a blink phase), 0 for never: a key wait wakes then.
  virtual std::uint64_t next_change_us() const { return 0; }
};

}  // namespace vz
