// The values of a running game that the map-state file carries and that no lower subsystem keeps:
// the game tick, the fog settings, the ambient settings of the map display, the random-stream
// bookkeeping of the path search and the wind. The session owns them; the display reads them.
#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

constexpr int kAnimGroundSlots = 9;  // slots 0..8

// One animated ground picture: a picture set drawn at a pixel position of the map.
struct TAnimGroundItem {
  int32_t slot = 0;
  std::string pictures;
  int32_t x = 0, y = 0;
  int32_t frames = 0;  // the frame count the editor shows (not stored with the map)
};

struct TMapValues {
  int32_t tick = 0;
  // The fog type as the map was read ("FOG_TYPE"): the mission's own fog, which the editor shows
  // and keeps while its world runs without fog. The running game's fog of war is `fogOff`, which
  // the reader sets from it and the writer writes.
  int32_t fogType = 0;
  int32_t fogSides[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};  // per side 1..8 the side whose sight it shares
  int32_t playerFogSide = 0;
  std::vector<TAnimGroundItem> animGround;  // at most one item per slot
  bool mouseTexts = false;
  std::string groundImage;     // the pre-rendered ground image of "MAP_GBI"
  std::string groundBitmap;    // names of older files, always cleared on reading
  std::string waterImage;
  int32_t fliesRect[4] = {0, 0, 0, 0};  // x, y, width, height
  int32_t birds[2] = {0, 0};
  int32_t waves = 0;
  int32_t waterColour = 0;              // 0x00BBGGRR
  int32_t waterValue2 = 3, waterColour2 = 0, waterValue3 = 3, waterColour3 = 0;
  bool smallVersion = false;            // stored pixel positions are of the small screen layout

  // The map areas' editing state: the area being edited and the last one edited.
  int32_t activeArea = 0, lastArea = 0;

  // Unit behaviour's bookkeeping.
  int32_t pathBudget = 0;
  int32_t unitLoopStart = 0;

  // The wind of the map display.
  int32_t windStartTick = 0, windTick = 0, windEndTick = 0;
  double windPrevious = 36.7606167791381, windCurrent = 52.0, windTarget = 53.3803083895691;
  double windScatter = 24.1066377870272;
};

extern TMapValues MapValues;

// The fog of war of a map's fog type: 0 on, 1 off, 2 all visible (any other value of an older
// file is taken for all visible).
inline uint8_t FogModeOfType(int32_t type) { return static_cast<uint8_t>(type == 0 || type == 1 ? type : 2); }

inline bool FliesOn() { return MapValues.fliesRect[2] != 0 && MapValues.fliesRect[3] != 0; }

// Pixel positions stored by the small screen layout, in the layout of today (x by 14/9, y by 12/8);
// positions of other files are kept.
inline int32_t ScaleSmallPosition(int32_t v, int64_t num, int64_t den) {
  if (!MapValues.smallVersion) return v;
  return static_cast<int32_t>(std::clamp<int64_t>(v * num / den, INT32_MIN, INT32_MAX));
}
inline int32_t ScaleSmallX(int32_t x) { return ScaleSmallPosition(x, 14, 9); }
inline int32_t ScaleSmallY(int32_t y) { return ScaleSmallPosition(y, 12, 8); }

// The colour value 0x00BBGGRR of red, green and blue.
constexpr int32_t ColourRef(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The values a new map starts from (the reader of "MAIN_DEFINITIONS" resets to them as well).
void ResetMapValues();

}  // namespace zk
