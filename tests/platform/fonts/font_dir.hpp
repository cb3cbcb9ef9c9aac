#pragma once
// Sets VIDEZIZA_FONTDIR (or removes it) for one test and puts the former value back.
#include <optional>
#include <string>

#include "support/scoped_env.hpp"

namespace vz::testing {

class FontDir : public ScopedEnv {
 public:
  explicit FontDir(const std::optional<std::string>& folder) : ScopedEnv("VIDEZIZA_FONTDIR", folder) {}
};

}  // namespace vz::testing
