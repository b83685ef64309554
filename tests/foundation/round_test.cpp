#include "engine/foundation/SRound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace zk {
namespace {

// The rounding without the library call gives the library's result bit for bit: halves of both
// signs, the edges of the range where the trick applies, and the values beyond it.
TEST(Rounding, NearbyIntOfMatchesTheLibrary) {
  const double twoTo52 = 4503599627370496.0;
  const double cases[] = {0.0,   -0.0,  0.5,   1.5,   2.5,   -0.5,  -1.5,  -2.5,   0.49999999999999994,
                          1e-300, -1e-300, 999999.5, 1000000.4999, 123456.75, -7.25,
                          twoTo52 - 0.5, twoTo52 - 1.5, -(twoTo52 - 0.5), twoTo52, twoTo52 + 1, -twoTo52 * 3,
                          1e300, -1e300, std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
  for (double v : cases) {
    const double want = std::nearbyint(v), got = NearbyIntOf(v);
    EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << v;
  }
  EXPECT_TRUE(std::isnan(NearbyIntOf(std::numeric_limits<double>::quiet_NaN())));
  // A sweep of quarters and of odd steps through the integer range the simulation rounds in.
  for (double v = -3000.0; v <= 3000.0; v += 0.25) EXPECT_EQ(RoundHalfEven(v), int32_t(std::nearbyint(v))) << v;
  for (double v = -2e9; v <= 2e9; v += 9876543.125) EXPECT_EQ(RoundHalfEven(v), int32_t(std::nearbyint(v))) << v;
}

}  // namespace
}  // namespace zk
