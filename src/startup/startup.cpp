#include "startup/startup.hpp"

#include "startup/program.hpp"

namespace vz {

int run_program(Platform& platform, std::string_view) {
  Program p(platform);
  return 0;
}

}  // namespace vz
