// The files behind the front-end dialogs: the profile folders, the skirmish maps, the saved games
// of a profile and the list of installed mods. Every name that comes from an edit or a host is
// checked here, where it becomes a path: nothing outside its folder is created or deleted.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// Game folder + "UserProfiles\" + the profile folder of the active mod ("normal\" without one).
std::string ProfilesFolder();
// The folder names of the profiles folder, in listing order.
std::vector<std::u16string> ListProfileFolders();
// Creates the folder of a new profile and makes it current. Refused (false, nothing created) for
// an empty name or one that is not a plain folder name ("..", separators, a drive colon).
bool AddProfileFolder(const std::u16string& name);
// Renames a profile's folder; both names must be plain. The renamed profile becomes current.
bool RenameProfileFolder(const std::u16string& oldName, const std::u16string& newName);
// Deletes a profile's folder with everything in it; a name that is not plain deletes nothing.
bool DeleteProfileFolder(const std::u16string& name);

// The skirmish maps: the folders under "missions\_skirmish" in the archives and on disk, without
// those whose name begins with "^".
std::vector<std::string> SkirmishMapNames();

// The saved games of the current profile.
std::string GameSavesFolder();
// A stored name with a campaign prefix: longer than 4 characters, "RU", "AM", "AR" or "AP" first,
// a digit in place 3 or 4, and a space, "A" or "B" in place 5.
bool HasCampaignPrefix(const std::string& name);
struct TSaveEntry {
  std::string mark;         // "Am 01 " style mark, or empty
  std::string name;         // the full stored name, without ".zkp"
  std::string description;  // the name without its campaign prefix
  uint32_t date = 0;        // packed DOS date and time
};
// The listed saves: folders and ".zkp" archives, without "___tmp" and the folder "___interrupt".
std::vector<TSaveEntry> ListSaves();
// Orders the saves: 1 by description, 2 by campaign mark, 3 by date (newest first).
void SortSaves(std::vector<TSaveEntry>& saves, int sort);
// The list row of a save: mark + "#60 " + "{prefix}" + description, or five spaces + "#60 " + name.
std::u16string SaveListRow(const TSaveEntry& save);
// The stored name of a row (the braces removed).
std::string SaveNameOfRow(const std::u16string& row);
// The campaign prefix of a save made in a campaign mission: the nation code ("Mp", "Am", "Ar", "Ru",
// "Ap" for nations 0 to 4) and the mission code ("01 " .. "15 ", "12a", "13a", "14a", "15a", "12b"
// for missions 1 to 20); empty when either is out of range.
std::string CampaignSavePrefix(int nation, int mission);
// The stored name for a typed description: trailing spaces removed, the campaign prefix put first.
std::string SaveNameFromEdit(const std::string& text, const std::string& prefix);
// Whether the browser's OK may be offered for this name: not empty, not "___interrupt", and a
// plain name (no "..", separators or drive colon), so that it stays inside the saves folder.
bool IsAcceptableSaveName(const std::string& name);
// Whether a listed save has this stored name, compared without regard to letter case.
bool IsSaveNameTaken(const std::string& name, const std::vector<TSaveEntry>& saves);
// Deletes a save (the archive, else the folder). A name that is not plain deletes nothing.
bool DeleteSave(const std::string& name);
void DeleteInterruptSave();

// The installed mods: "Default" first, then the title of every "mods\*.ini". selected is the row of
// the active mod's title (0 without a mod). Listing leaves the mod values as they were.
std::vector<std::string> ListModTitles(int& selected);
// No mod: the folder, title, music and version are cleared.
void ClearModValues();
// Makes the mod with this title current in the mod values ("Default": no mod). An unknown title
// changes nothing and gives false. folder receives the mod's folder name (empty for "Default").
bool SelectModByTitle(const std::string& title, std::string& folder);

}  // namespace zk
