// The environment as main hands it down: a variable is found by its whole name only.
#include "platform/environment.hpp"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(Environment, FindsAVariableByItsWholeName) {
  const Environment env({"PATHS=/wrong", "PATH=/bin:/usr/bin", "EMPTY=", "EQ=a=b", "NOVALUE"});
  EXPECT_EQ(env("PATH"), "/bin:/usr/bin");
  EXPECT_EQ(env("PAT"), "");
  EXPECT_EQ(env("EQ"), "a=b");
  EXPECT_EQ(env("EMPTY"), "");
  EXPECT_EQ(env("NOVALUE"), "");
  EXPECT_EQ(env("MISSING"), "");
  char first[] = "A=1";
  char second[] = "B=2";
  char* entries[] = {first, second, nullptr};
  EXPECT_EQ(Environment::of(entries)("B"), "2");
  EXPECT_EQ(Environment::of(nullptr)("A"), "");
}

}  // namespace
}  // namespace vz
