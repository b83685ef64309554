// Display helpers of the toolkit: the three screen modes, point tests and random colours.
// (Pixel converters, the gamma ramp, the display lock and surface locking live in the graphics core.)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/MainWindow.h"

namespace zk {

class TRegTree;

struct TScreenMode {
  int Width, Height;
};
// 1 menu, 2 video, 3 game (entry 0 unused).
extern TScreenMode ScreenModes[4];
extern int CurrentScreenMode;
// 0 when the game width is 640, 1 when it is 800, 2 otherwise.
extern int GameSizeIndex;

inline int ScreenWidth() { return DisplaySettings.screenWidth; }
inline int ScreenHeight() { return DisplaySettings.screenHeight; }

// Reads the modes from the settings key (nil: the defaults); the first three parameters decide
// the developer switch "TEMB" of the menu size.
void ReadScreenModes(const TRegTree* key, const std::vector<std::string>& params);
// Switches the screen size to a mode and re-creates the display surfaces.
int SetScreenMode(int index);

inline bool PointInBounds(int x, int y, int left, int top, int width, int height) {
  return left <= x && x < left + width && top <= y && y < top + height;
}
// Three draws of 0..254 from random stream 20, red first.
uint32_t RandomColor();

}  // namespace zk
