#pragma once
#include <optional>

#include "pc/key.hpp"

namespace vz {

// The PC keyboard: the BIOS key test and key read.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Returns a waiting key and removes it, or nothing when no key is waiting; never blocks.
  virtual std::optional<Key> poll() = 0;
  // Blocks until a key arrives and returns it; the screen is presented before blocking.
  virtual Key wait() = 0;
};

}  // namespace vz
