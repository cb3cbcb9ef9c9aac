#pragma once
// How every wait on another party (a command the printer runs, a printer that takes no bytes)
// is sliced: it looks again, and asks whether the user has given it up, at least every
// kGiveUpCheck, often enough that Esc takes effect at once, seldom enough to cost no processor
// time.
#include <algorithm>
#include <chrono>

namespace vz {

inline constexpr std::chrono::milliseconds kGiveUpCheck{10};

// The next slice of a wait until the deadline: what is left of it, at most kGiveUpCheck, in whole
// milliseconds (for poll).
inline int wait_slice_ms(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, kGiveUpCheck.count()));
}

}  // namespace vz
