// Screenshots of the back surface: a BMP of the screen and a TGA built on a template (which also
// serves as the preview image of saved games).
#pragma once
#include <string>

namespace zk {

// The number the next screenshot gets: the digits after "ScreenShot" of every
// "ScreenShot*<ext>" name in the folder read as a number (-1 when they are not one), the largest
// plus 1 (1 when there is none). Numbers have at least three digits ("ScreenShot007").
int NextScreenshotNumber(const std::string& folder, const std::string& extension);
// Both write under the next free number and never replace a file; on failure nothing is left
// behind and `why` (when given) names the file and the reason (a full disk, ...).
bool SaveScreenshotBmp(std::string& fileName, std::string* why = nullptr);
bool SaveScreenshotTga(bool forSavedGame, std::string& fileName, std::string* why = nullptr);

}  // namespace zk
