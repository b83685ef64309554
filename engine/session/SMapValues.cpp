/*
 * Holds the running map's values and resets them to defaults plus three non-zero water colours.
 */
#include "engine/session/SMapValues.h"

namespace zk {

TMapValues MapValues;

void ResetMapValues() {
  MapValues = TMapValues{};
  MapValues.waterColour = ColourRef(96, 232, 232);
  MapValues.waterColour2 = ColourRef(208, 224, 255);
  MapValues.waterColour3 = ColourRef(208, 224, 255);
}

}  // namespace zk
