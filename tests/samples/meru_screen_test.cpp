// The help file as the viewer shows it when started without a file name.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/headless/headless.hpp"
#include "startup/startup.hpp"
#include "support/golden.hpp"

namespace vz {
namespace {

TEST(MeruHelpFile, IsShownWithoutAFileNameAsItsGoldenFirstScreen) {
  HeadlessMachine machine(VIDEZIZA_SOURCE_DIR);
  std::optional<std::string> first_screen;
  machine.keyboard.on_wait = [&](const TextAdapter& screen) {
    if (!first_screen) first_screen = testing::screen_text(screen);
  };
  machine.keyboard.push(ordinary_key(27));
  Platform platform = machine.platform();

  ASSERT_EQ(run_program(platform, "/Q"), 0);
  ASSERT_TRUE(first_screen.has_value());
  EXPECT_EQ(testing::compare_golden(*first_screen, "meru_first_screen.txt"), "");
}

}  // namespace
}  // namespace vz
