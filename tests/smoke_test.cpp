/*
 * Checks that a newly built adapter has 80 columns and 25 rows.
 */
#include <gtest/gtest.h>

#include "platform/text_adapter.hpp"

TEST(Smoke, AdapterStartsIn80x25) {
  vz::TextAdapter a;
  EXPECT_EQ(a.columns(), 80);
  EXPECT_EQ(a.rows(), 25);
}
