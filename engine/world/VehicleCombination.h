// Whether four vehicle parts fit together.
#pragma once
#include <cstdint>

namespace zk {

struct TVehicleCombinationResult {
  bool fits = false;
  int32_t textNumber = 0;  // language text naming the first rule broken; 471 when it fits
};

// Raises ERangeError for a chassis outside 1 to 100, an engine above 5, a control outside
// 1 to 5 or a weapon above 200 (when the earlier rules have not refused the combination).
TVehicleCombinationResult CheckVehicleCombination(int32_t chassis, int32_t engine, int32_t control,
                                                  int32_t weapon);

}  // namespace zk
