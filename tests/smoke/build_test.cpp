#include <gtest/gtest.h>

#include "larkspur/types.h"

namespace larkspur {

TEST(Rounding, HalvesGoToEven) {
  EXPECT_EQ(*Round32(2.5), 2);
  EXPECT_EQ(*Round32(3.5), 4);
  EXPECT_EQ(*Round32(-63.75), -64);
  EXPECT_FALSE(Round16(40000.0).has_value());
  EXPECT_FALSE(Add16(32767, 1).has_value());
}

}  // namespace larkspur
