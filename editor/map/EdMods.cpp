/*
 * Finds mods by the .ini files in the "mods" folder, creates new ones on disk and switches the
 * running editor over to one of them. The short name ties these together: it is the .ini file's
 * name without its extension, and the name of the folder that ActivateMod makes current. The list
 * is a single static vector that ScanMods empties and refills, so references to its entries don't
 * outlive a scan. CreateMod works on the disk alone, so a new mod enters the list with the next
 * ScanMods.
 */
#include "editor/map/EdMods.h"

#include <filesystem>
#include <fstream>

#include "editor/map/EdModNames.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/URegTree.h"
#include "platform/fs/FileSystem.h"
#include "platform/inifile/IniFile.h"

namespace zk::ed {

std::vector<TModInfo>& ModList() {
  static std::vector<TModInfo> list;
  return list;
}

std::string ModsFolder() { return fs::GameFolder() + "mods/"; }

namespace {

// The length test comes first because size() - 4 would wrap round for a shorter name. A file named
// just ".ini" passes.
bool IsIniName(const std::string& name) {
  return name.size() >= 4 && fs::SameFileName(name.substr(name.size() - 4), ".ini");
}

}  // namespace

void ScanMods() {
  auto& list = ModList();
  // Cleared before the folder is read, so a missing "mods" folder leaves an empty list, not the
  // previous one.
  list.clear();
  std::vector<fs::DirItem> items;
  if (!fs::ListDir(ModsFolder(), items)) return;
  for (const auto& item : items) {
    if (item.info.isDir || !IsIniName(item.name)) continue;
    const TIniFile ini(ModsFolder() + item.name);
    TModInfo info{item.name.substr(0, item.name.size() - 4), ini.ReadString("main", "mod", "")};
    list.push_back(std::move(info));
  }
  // Untitled mods are named by their place in the list; a file named only ".ini" is dropped
  // after it took its place.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].title.empty()) list[i].title = "MOD " + std::to_string(i);
  std::erase_if(list, [](const TModInfo& m) { return m.shortName.empty(); });
}

bool ModsExist() {
  std::vector<fs::DirItem> items;
  if (!fs::ListDir(ModsFolder(), items)) return false;
  for (const auto& item : items)
    if (!item.info.isDir && IsIniName(item.name)) return true;
  return false;
}

TCreateModResult CreateMod(const TNewMod& mod, std::string& cleaned) {
  cleaned = CleanModShortName(mod.shortName);
  // "My Mod" is cleaned to "MyMod" and refused before anything is written; the caller still
  // receives the cleaned name.
  if (cleaned != mod.shortName) return TCreateModResult::BadCharacters;
  if (!IsPlainFolderName(cleaned)) return TCreateModResult::InvalidShortName;
  namespace sfs = std::filesystem;
  std::error_code ec;
  const sfs::path root = sfs::path(ModsFolder()) / cleaned;
  sfs::create_directories(ModsFolder(), ec);
  // Another mod's definition file is never replaced.
  if (fs::FileExists(ModsFolder() + cleaned + ".ini")) return TCreateModResult::InvalidShortName;
  // create_directory returns false without an error when the folder already exists, so both
  // results are tested.
  if (!sfs::create_directory(root, ec) || ec) return TCreateModResult::InvalidShortName;
  for (const char* sub : {"Missions", "Missions/__AM", "Missions/__AR", "Missions/__RU", "Missions/_Multiplayer"}) {
    sfs::create_directory(root / sub, ec);
    if (ec) return TCreateModResult::InvalidShortName;
  }
  // The definition file, written as a whole and put in place in one step.
  std::string text = "[Main]\r\nMod=" + mod.title + "\r\nMod_Ver=" + mod.version + "\r\n";
  if (!mod.menuMusic.empty()) text += "Mod_Music=" + mod.menuMusic + "\r\n";
  text += "Req_Ver=1.10\r\nMulti_Name=\r\n";
  const std::string ini = ModsFolder() + cleaned + ".ini";
  const std::string temp = ini + ".tmp";
  if (!fs::WriteWholeFile(temp, text.data(), text.size()) || !fs::RenameReplace(temp, ini)) {
    fs::RemoveFile(temp);
    return TCreateModResult::InvalidShortName;
  }
  return TCreateModResult::Created;
}

void ActivateMod(const std::string& shortName, const std::vector<std::string>& params) {
  // A name that fails the check leaves the active mod and the current folder as they were.
  if (!IsPlainFolderName(shortName)) return;
  ModDir = shortName;
  ReadModIni(ModsFolder() + shortName + ".ini");
  ModActive = true;
  std::error_code ec;
  std::filesystem::current_path(ModsFolder() + shortName, ec);
  // The mod's folder is looked at first (OpenModData makes the mod slot over it).
  OpenModData();
  // The language is chosen by which files exist, so this has to follow OpenModData to take the
  // mod's files into account; the texts load last, once the language is settled.
  SelectTextsLanguage(GameFileExists);
  ApplyLanguageSwitches(params);
  LoadTextsBin();
}

}  // namespace zk::ed
