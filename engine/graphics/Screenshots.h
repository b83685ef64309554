// Screenshots of the back surface: a BMP of the screen and a TGA built on a template (which also
// serves as the preview image of saved games).
#pragma once
#include <string>

namespace zk {

// The number the next screenshot gets: characters 11 to 13 of every "ScreenShot*<ext>" name in
// the folder read as a number, the largest plus 1 (1 when there is none).
int NextScreenshotNumber(const std::string& folder, const std::string& extension);
bool SaveScreenshotBmp(std::string& fileName);
bool SaveScreenshotTga(bool forSavedGame, std::string& fileName);

}  // namespace zk
