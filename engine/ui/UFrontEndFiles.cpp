/*
 * Manages what the front end keeps on disk: profile folders, skirmish maps, saved games and mod
 * definitions. Saves go from the folder listing to entries, are sorted and become list rows, and a
 * chosen row is turned back into the stored name, so the row format and the five-character
 * campaign prefix must stay in step across those functions. The mod functions read definitions
 * into the global mod values, which they put back unless a mod is really selected. Failures are
 * mostly reported as false or an empty list.
 */
#include "engine/ui/UFrontEndFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/foundation/Global.h"
#include "engine/foundation/PFileList.h"
#include "engine/foundation/URegTree.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

std::string ProfileFolderOf(const std::u16string& name) { return ProfilesFolder() + WideToAnsi(name); }

// Every value a mod definition sets, so that listing the mods can put them back.
struct TModSnapshot {
  // The members copy the globals at construction, so a snapshot must be made before the first
  // ReadModIni. A further value set by a definition has to be added both here and in Restore.
  bool active = ModActive;
  std::string dir = ModDir, ver = ModVer, name = ModName, video = ModVideo, music = ModMusic, req = ReqVer;
  double verNumber = ModVerNumber;
  int align = ModVerAlign, dark1 = CreditsDark1, dark2 = CreditsDark2, change1 = CreditsChange1,
      change2 = CreditsChange2;
  void Restore() const {
    ModActive = active;
    ModDir = dir;
    ModVer = ver;
    ModName = name;
    ModVideo = video;
    ModMusic = music;
    ReqVer = req;
    ModVerNumber = verNumber;
    ModVerAlign = align;
    CreditsDark1 = dark1;
    CreditsDark2 = dark2;
    CreditsChange1 = change1;
    CreditsChange2 = change2;
  }
};

// The mod definition files, in listing order.
std::vector<std::string> ModIniFiles() {
  std::vector<std::string> names;
  std::vector<fs::DirItem> items;
  if (!fs::ListDir(fs::GameFolder() + "mods", items)) return names;
  for (const fs::DirItem& item : items) {
    const std::string& n = item.name;
    // The length test keeps the substr in range and drops a file named just ".ini", which would
    // leave an empty mod folder name.
    if (!item.info.isDir && n.size() > 4 && fs::SameFileName(n.substr(n.size() - 4), ".ini")) names.push_back(n);
  }
  return names;
}

std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string ProfilesFolder() { return fs::GameFolder() + "UserProfiles\\" + GetProfileDir(); }

std::vector<std::u16string> ListProfileFolders() {
  TFileListW list;
  ListDiskFilesW(AnsiToWide(ProfilesFolder()), u"", u"*", list, true);
  std::vector<std::u16string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Info(i).Name);
  return names;
}

// The name is checked before it becomes part of a path, and the profile is made current only once
// its folder is there.
bool AddProfileFolder(const std::u16string& name) {
  if (!IsPlainProfileName(name)) return false;
  if (!fs::ForceDirs(ProfileFolderOf(name))) return false;
  return SetCurrentProfile(name);
}

bool RenameProfileFolder(const std::u16string& oldName, const std::u16string& newName) {
  if (!IsPlainProfileName(oldName) || !IsPlainProfileName(newName)) return false;
  if (oldName == newName) return true;
  // The new name is put beside the old folder as written, so that a change of letter case renames.
  const std::string from = fs::NativePath(ProfileFolderOf(oldName));
  const std::string to = fs::NativePath(ProfilesFolder()) + "/" + WideToAnsi(newName);
  // Another profile of that exact name keeps its folder.
  if (std::filesystem::exists(to)) return false;
  if (!fs::DirExists(from) || std::rename(from.c_str(), to.c_str()) != 0) return false;
  return SetCurrentProfile(newName);
}

bool DeleteProfileFolder(const std::u16string& name) {
  if (!IsPlainProfileName(name)) return false;
  const std::string folder = ProfileFolderOf(name);
  if (!fs::DirExists(folder)) return false;
  fs::RemoveTree(folder);
  // The answer comes from looking again, so a tree that was removed only in part counts as a
  // failure. The current profile is not changed here.
  return !fs::DirExists(folder);
}

std::vector<std::string> SkirmishMapNames() {
  std::vector<std::string> names;
  const auto list = GameListFiles("missions\\_skirmish", "", "*", nullptr, nullptr);
  if (!list) return names;
  // Maps whose name starts with '^' are kept out of the list.
  for (int i = 0; i < list->Count(); ++i)
    if (!list->Name(i).empty() && list->Name(i)[0] != '^') names.push_back(list->Name(i));
  return names;
}

std::string GameSavesFolder() {
  return fs::GameFolder() + "UserProfiles\\" + WideToAnsi(GetProfilePath()) + "\\GameSaves\\";
}

bool HasCampaignPrefix(const std::string& name) {
  if (name.size() <= 4) return false;
  const std::string head = UpperAscii(name.substr(0, 5));
  const std::string nation = head.substr(0, 2);
  if (nation != "RU" && nation != "AM" && nation != "AR" && nation != "AP") return false;
  if (!std::isdigit(static_cast<unsigned char>(head[2])) && !std::isdigit(static_cast<unsigned char>(head[3])))
    return false;
  // The fifth character is a space for a plain mission number, or a letter for a variant: "Am01
  // Base" and "Am12aBase" both pass, the latter because the head was upper-cased.
  return head[4] == ' ' || head[4] == 'A' || head[4] == 'B';
}

// A save is either a ".zkp" archive, listed without its extension, or a folder. The working name
// "___tmp" is skipped in both forms, "___interrupt" only as a folder.
std::vector<TSaveEntry> ListSaves() {
  std::vector<TSaveEntry> saves;
  std::vector<fs::DirItem> items;
  fs::ListDir(GameSavesFolder(), items);
  for (const fs::DirItem& item : items) {
    std::string name = item.name;
    if (!item.info.isDir) {
      if (name.size() <= 4 || !fs::SameFileName(name.substr(name.size() - 4), ".zkp")) continue;
      name.resize(name.size() - 4);
      if (fs::SameFileName(name, "___tmp")) continue;
    } else if (fs::SameFileName(name, "___tmp") || fs::SameFileName(name, "___interrupt")) {
      continue;
    }
    TSaveEntry e;
    e.name = name;
    e.description = name;
    e.date = item.info.dosDate;
    if (HasCampaignPrefix(name)) {
      // "Am12aBase" gets the mark "Am 12a" and the description "Base"; the name itself stays
      // whole, since the files are found by it.
      e.mark = name.substr(0, 2) + " " + name.substr(2, 3);
      e.description = name.substr(5);
    }
    saves.push_back(std::move(e));
  }
  return saves;
}

void SortSaves(std::vector<TSaveEntry>& saves, int sort) {
  // Any sort value other than 1 and 2 puts the newest first. Equal entries keep their listing
  // order, and sorting by mark brings saves without one to the top, as an empty string is the
  // smallest.
  std::stable_sort(saves.begin(), saves.end(), [sort](const TSaveEntry& a, const TSaveEntry& b) {
    if (sort == 1) return a.description < b.description;
    if (sort == 2) return a.mark < b.mark;
    return a.date > b.date;
  });
}

// The stored prefix travels in braces so that SaveNameOfRow can recover it: "Am01 Base" becomes
// "Am 01 #60 {Am01 }Base". Changing the row format here means changing the parser as well.
std::u16string SaveListRow(const TSaveEntry& save) {
  if (save.mark.empty()) return u"     #60 " + AnsiToWide(save.name);
  return AnsiToWide(save.mark) + u"#60 {" + AnsiToWide(save.name.substr(0, 5)) + u"}" + AnsiToWide(save.description);
}

std::string SaveNameOfRow(const std::u16string& row) {
  // Everything up to and including "#60 " is display only. From "Am 01 #60 {Am01 }Base" the rest
  // is "{Am01 }Base", and without the braces it is "Am01 Base" again.
  const size_t at = row.find(u"#60 ");
  std::u16string rest = at == std::u16string::npos ? row : row.substr(at + 4);
  const size_t open = rest.find(u'{');
  if (open != std::u16string::npos) rest.erase(open, 1);
  const size_t close = rest.find(u'}');
  if (close != std::u16string::npos) rest.erase(close, 1);
  return WideToAnsi(rest);
}

// Missions 16 to 20 are the lettered variants: nation 1 with mission 16 gives "Am12a", with
// mission 1 "Am01 ". Each prefix is five characters long, the length at which the listing cuts.
// Numbers out of range give an empty prefix.
std::string CampaignSavePrefix(int nation, int mission) {
  static const char* const kNations[] = {"Mp", "Am", "Ar", "Ru", "Ap"};
  static const char* const kMissions[] = {"01 ", "02 ", "03 ", "04 ", "05 ", "06 ", "07 ", "08 ", "09 ", "10 ",
                                          "11 ", "12 ", "13 ", "14 ", "15 ", "12a", "13a", "14a", "15a", "12b"};
  if (nation < 0 || nation > 4 || mission < 1 || mission > 20) return "";
  return std::string(kNations[nation]) + kMissions[mission - 1];
}

std::string SaveNameFromEdit(const std::string& text, const std::string& prefix) {
  // Only the typed text is trimmed, so the space ending a prefix such as "Am01 " survives. Text of
  // nothing but spaces gives the prefix alone.
  const size_t end = text.find_last_not_of(' ');
  return prefix + (end == std::string::npos ? std::string() : text.substr(0, end + 1));
}

bool IsAcceptableSaveName(const std::string& name) {
  // "___interrupt" is reserved for the save that DeleteInterruptSave removes.
  return !name.empty() && name != "___interrupt" && IsPlainFolderName(name) &&
         name.find("..") == std::string::npos;
}

bool IsSaveNameTaken(const std::string& name, const std::vector<TSaveEntry>& saves) {
  // Letter case is ignored, so "base" is taken when "Base" exists.
  for (const TSaveEntry& save : saves)
    if (UpperAscii(save.name) == UpperAscii(name)) return true;
  return false;
}

bool DeleteSave(const std::string& name) {
  if (!IsPlainFolderName(name)) return false;
  const std::string archive = GameSavesFolder() + name + ".zkp";
  // An archive goes first and ends the call; a folder of the same name is looked at only when
  // there is no archive.
  if (fs::FileExists(archive)) return fs::RemoveFile(archive);
  const std::string folder = GameSavesFolder() + name;
  if (!fs::DirExists(folder)) return false;
  fs::RemoveTree(folder);
  return !fs::DirExists(folder);
}

void DeleteInterruptSave() { DeleteSave("___interrupt"); }

std::vector<std::string> ListModTitles(int& selected) {
  const TModSnapshot kept;
  std::vector<std::string> titles{"Default"};
  selected = 0;
  for (const std::string& file : ModIniFiles()) {
    ReadModIni(fs::NativePath("mods\\" + file));
    titles.push_back(ModName);
    // The comparison uses the snapshot because ReadModIni has overwritten the globals by now. Row
    // 0 is "Default", so the first mod read is row 1.
    if (kept.active && ModName == kept.name) selected = static_cast<int>(titles.size()) - 1;
  }
  kept.Restore();
  return titles;
}

void ClearModValues() {
  ModActive = false;
  ModDir.clear();
  ModName.clear();
  ModMusic.clear();
  ModVer.clear();
  ModVerNumber = 0;
}

// On a match the values just read stay in force and the folder is the definition's file name
// without ".ini", so "Foo.ini" gives "Foo". The first file with the title decides; if its folder
// name is refused, the search stops. On failure the old values return and the caller's folder is
// left untouched.
bool SelectModByTitle(const std::string& title, std::string& folder) {
  if (title == "Default") {
    ClearModValues();
    folder.clear();
    return true;
  }
  const TModSnapshot kept;
  for (const std::string& file : ModIniFiles()) {
    ReadModIni(fs::NativePath("mods\\" + file));
    if (ModName != title) continue;
    const std::string dir = file.substr(0, file.size() - 4);
    if (!IsPlainFolderName(dir)) break;
    ModDir = dir;
    ModActive = true;
    folder = dir;
    return true;
  }
  kept.Restore();
  return false;
}

}  // namespace zk
