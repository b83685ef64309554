/*
 * Keeps the table of screen sizes and moves the display from one to another. ReadScreenModes only
 * fills the table and resets the current mode to the menu; the screen changes when SetScreenMode
 * copies an entry into the display settings, fits the desktop to it and rebuilds the surfaces. A
 * random colour helper stands apart from this.
 */
#include "engine/ui/UDisplayHelpers.h"

#include <algorithm>
#include <cctype>

#include "engine/foundation/URandom.h"
#include "engine/foundation/URegTree.h"
#include "engine/ui/UDXControls.h"

namespace zk {

TScreenMode ScreenModes[4] = {{0, 0}, {800, 600}, {640, 480}, {1024, 768}};
int CurrentScreenMode = 1;
int GameSizeIndex = 2;

void ReadScreenModes(const TRegTree* key, const std::vector<std::string>& params) {
  CurrentScreenMode = 1;
  std::string joined;
  // The parameters are joined without a gap, so "te" followed by "mb" would set the switch too. It
  // changes only the menu defaults; stored sizes win over it.
  for (size_t i = 0; i < params.size() && i < 3; ++i) joined += params[i];
  std::transform(joined.begin(), joined.end(), joined.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  const bool temb = joined.find("TEMB") != std::string::npos;
  auto read = [&](const char* name, int def) { return key ? key->ReadInt(name, def) : def; };
  ScreenModes[1] = {read("ScreenModeMenuW", temb ? 1024 : 800), read("ScreenModeMenuH", temb ? 768 : 600)};
  ScreenModes[2] = {read("ScreenModeVideoW", 640), read("ScreenModeVideoH", 480)};
  ScreenModes[3] = {read("ScreenModeGameW", 1024), read("ScreenModeGameH", 768)};
  GameSizeIndex = ScreenModes[3].Width == 640 ? 0 : ScreenModes[3].Width == 800 ? 1 : 2;
}

int SetScreenMode(int index) {
  if (index < 1 || index > 3) return display::DDERR_INVALIDPARAMS;
  DisplaySettings.screenWidth = ScreenModes[index].Width;
  DisplaySettings.screenHeight = ScreenModes[index].Height;
  CurrentScreenMode = index;
  if (Desktop) Desktop->SetBounds(0, 0, ScreenWidth(), ScreenHeight());
  return ReinitAfterModeChange();
}

uint32_t RandomColor() {
  // Separate statements fix the order of the draws, which a single expression would leave to the
  // compiler.
  const uint32_t r = uint32_t(RandomStream20(255));
  const uint32_t g = uint32_t(RandomStream20(255));
  const uint32_t b = uint32_t(RandomStream20(255));
  return r << 16 | g << 8 | b;
}

}  // namespace zk
