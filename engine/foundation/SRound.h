// Rounding of the few reals the simulation uses: to the nearest integer, halves to the even one,
// the same on every machine (the rounding mode is never changed).
#pragma once
#include <cmath>
#include <cstdint>

namespace zk {

// std::nearbyint to the letter, without the library call: below 2^52 adding 2^52 leaves no
// fraction, so the addition itself rounds (halves to even), and taking 2^52 off again is exact;
// from 2^52 up every double is whole already (a NaN takes that way too).
inline double NearbyIntOf(double v) {
  constexpr double kWhole = 4503599627370496.0;  // 2^52
  const double a = std::fabs(v);
  if (!(a < kWhole)) return v;
  return std::copysign((a + kWhole) - kWhole, v);
}

inline int32_t RoundHalfEven(double v) { return static_cast<int32_t>(NearbyIntOf(v)); }

}  // namespace zk
