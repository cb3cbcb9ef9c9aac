#pragma once
#include <cstdint>

#include "platform/presenter.hpp"

namespace vz::term {

// A display on the terminal that a key wait keeps on the screen: the text display, or the PC's
// pixels drawn in the terminal.
class KeyWaitDisplay : public Presenter {
 public:
  // Presents any change at once, whatever the frame rate; called before blocking for a key.
  virtual void present_now() = 0;
  // When the screen changes by itself next (a blink phase), 0 for never: a key wait wakes then.
  virtual std::uint64_t next_change_us() const { return 0; }
};

}  // namespace vz::term
