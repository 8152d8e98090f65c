#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "larkspur/types.h"

namespace larkspur {

TEST(Rounding, HalvesGoToEven) {
  EXPECT_EQ(*Round32(2.5), 2);
  EXPECT_EQ(*Round32(3.5), 4);
  EXPECT_EQ(*Round32(-63.75), -64);
  EXPECT_FALSE(Round16(40000.0).has_value());
  EXPECT_FALSE(Add16(32767, 1).has_value());
}

// The rounding helper adds and takes away 2^52 instead of calling nearbyint: both must agree on
// ties, values just off a tie, signs, tiny and huge magnitudes, and random values.
TEST(Rounding, AgreesWithNearbyintEverywhere) {
  std::vector<double> values = {0.0,  -0.0,  0.5,  -0.5, 1.5,  -1.5, 2.5,  -2.5,
                                0.49999999999999994, -0.49999999999999994,
                                std::nextafter(2.5, 3.0), std::nextafter(2.5, 2.0), 1e-300,
                                -1e-300, 4503599627370495.5, 4503599627370496.0, 9007199254740993.0,
                                2147483647.4, -2147483648.5, 1e18};
  std::mt19937_64 random(20261224);
  std::uniform_real_distribution<double> wide(-70000.0, 70000.0);
  for (int i = 0; i < 20000; ++i) values.push_back(wide(random));
  for (int i = -5000; i <= 5000; ++i) values.push_back(i / 4.0);
  for (double v : values) {
    const double expected = std::nearbyint(v);
    const auto got = Round32(v);
    if (expected < double(std::numeric_limits<int32_t>::min()) ||
        expected > double(std::numeric_limits<int32_t>::max())) {
      EXPECT_FALSE(got.has_value()) << v;
    } else {
      ASSERT_TRUE(got.has_value()) << v;
      EXPECT_EQ(*got, int32_t(expected)) << v;
    }
  }
}

}  // namespace larkspur
