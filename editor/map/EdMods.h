// The mods the editor works in: the list found under "mods" beside the program, the creation of a
// new, empty mod and the activation of the chosen one.
#pragma once
#include <string>
#include <vector>

namespace zk::ed {

struct TModInfo {
  std::string shortName;  // the .ini file's name without its extension, also the mod's folder
  std::string title;      // the key "mod" of section "main"; "MOD n" when it has none
};

// The mods found by the last scan (lives for the whole run).
std::vector<TModInfo>& ModList();
// The folder "mods" beside the program, with its final "/".
std::string ModsFolder();
// Rebuilds the list from the disk, in name order.
void ScanMods();
// True when "mods" holds at least one "*.ini" file.
bool ModsExist();

// What "Create" of the mod creation window does.
enum class TCreateModResult {
  Created,
  BadCharacters,     // the short name was cleaned: "Short Name contained bad characters. ..."
  InvalidShortName,  // the folder exists or cannot be made: "Invalid Short Name"
};
struct TNewMod {
  std::string title = "MyMod", shortName = "MyMod", version = "1.0", menuMusic;
};
// Makes the mod's folder with "Missions\" and its four sub-folders and writes <short name>.ini.
// `cleaned` receives the short name with its forbidden characters removed.
TCreateModResult CreateMod(const TNewMod& mod, std::string& cleaned);

// Makes the mod of that short name the active one: its definition file is read, the current
// folder becomes the mod's folder, the file lookup finds the mod's files first (then the plain
// files beside the program, then the archives), and the language texts are loaded again.
void ActivateMod(const std::string& shortName, const std::vector<std::string>& params);

}  // namespace zk::ed
