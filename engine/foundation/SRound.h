// Rounding of the few reals the simulation uses: to the nearest integer, halves to the even one,
// the same on every machine (the rounding mode is never changed).
#pragma once
#include <cmath>
#include <cstdint>

namespace zk {

inline int32_t RoundHalfEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace zk
