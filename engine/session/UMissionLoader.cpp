/*
 * Reads a mission's description word by word into the session, then loads what it leads to: map,
 * texts, hints, sounds and script. LoadMission is the full path and calls ReadMissionDescription
 * first, because the palettes and the script come after the map and the module lists. Results go
 * into the shared GameSession rather than a return value, and a failure is raised as an exception.
 * Names from the description that become paths or modules go through StaysInGameFolder.
 */
#include "engine/session/UMissionLoader.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PPakLink.h"
#include "engine/foundation/SaveStream.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/tsoubor.h"
#include "engine/session/SMapState.h"
#include "engine/session/USessionState.h"
#include "engine/world/GameInit.h"
#include "engine/world/U_Map.h"

#include <cctype>

namespace zk {
namespace mission_loader {

std::string Lowered(std::string s) {
  // The cast to unsigned char is needed: tolower is undefined for negative values, which letters
  // outside ASCII can have in a char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Tests for a file by loading it whole and dropping the bytes, so each call costs a full read.
bool GameFileFound(const std::string& name) {
  std::string bytes;
  auto& load = GetDataFileHooks().LoadGameFile;
  return load ? load(name, bytes) : LoadPlainFile(PlainPath(name), bytes);
}

[[noreturn]] void RaiseUnexpected(const char* expected, const std::string& word, int32_t line) {
  throw EMissionError(std::string("DESCRIPTION: ") + expected + " expected but '" +
                      (IsEndWord(word) ? std::string() : word) + "' found at " + std::to_string(line));
}

// A file name a description names: it must stay inside the mission's folder tree.
const std::string& CheckedFileName(const std::string& name) {
  if (!StaysInGameFolder(name)) throw EMissionError("DESCRIPTION: file name '" + name + "' leaves the game folder");
  return name;
}

// The "ENABLED"/"DISABLED" entries up to "END_OF_SOURCE_CODES".
void ReadSourceEntries(tsoubor& f, bool marks, std::vector<std::string>& list) {
  // A list that ends too early also leaves this loop: the end word is neither "ENABLED" nor
  // "DISABLED" and raises.
  for (;;) {
    const std::string word = ReadDataWord(f);
    if (word == "END_OF_SOURCE_CODES") return;
    if (word != "ENABLED" && word != "DISABLED") RaiseUnexpected("END_OF_SOURCE_CODES", word, f.Line);
    const std::string name = ReadDataWord(f);
    // A module is a file of the mission's (or the libraries') folder, as every name a description gives.
    if (!StaysInGameFolder(name))
      throw EMissionError("SOURCE_CODES: module name '" + name + "' leaves its folder at line " + std::to_string(f.WordLine) +
                          " of " + f.FileName);
    // "DISABLED Foo" becomes "-Foo" with marks and plain "Foo" without them, where the state is
    // lost.
    list.push_back(marks ? (word == "ENABLED" ? "+" : "-") + name : name);
  }
}

// The map state of "MAP f": the binary form beside it when it exists, else f in text form.
void ReadMissionMap(const std::string& folder, const std::string& f) {
  // The name is cut at its first dot: "Map.txt" gives "Map.bin", and so does "Map" without an
  // extension.
  const std::string binary = f.substr(0, f.find('.')) + ".bin";
  const bool useBinary = GameFileFound(folder + binary);
  if (!useBinary && !GameFileFound(folder + f))
    throw EInOutError("The mission's map is missing: there is no " + folder + binary +
                      (binary == f ? std::string() : " and no " + folder + f));
  auto& stream = GetSaveStream();
  const bool oldMode = stream.BinaryMode;
  // The mode belongs to the shared save stream, so the old value is put back after success and
  // after an exception; otherwise later users of the stream would read or write in the wrong form.
  SetSaveBinaryMode(useBinary);
  try {
    ReadMapSections(folder, useBinary ? binary : f);
  } catch (...) {
    SetSaveBinaryMode(oldMode);
    throw;
  }
  SetSaveBinaryMode(oldMode);
  // The sections can be read without an error and still create no map.
  if (!CurrentMap)
    throw EReadException("The mission's map " + folder + (useBinary ? binary : f) +
                         " holds no map: it is empty or has no MAIN_DEFINITIONS");
}

void LoadTextList(TUnicodeStringList& list, const std::string& name) {
  if (GameFileExists(name)) list.LoadFromFile(name);
}

std::u16string WithoutTrailingBlanks(std::u16string text) {
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

void LoadMissionTexts(const std::string& folder) {
  auto& s = GameSession();
  s.missionTexts.Clear();
  std::string name = folder + "Texts.txt";
  if (s.campaignNumber != 0) {
    // Mission numbers below ten get a leading zero: campaign 1, mission 5 reads
    // "Campaigns\Am\Txt05.wri" under its localized name.
    const std::string number = (s.missionNumber >= 0 && s.missionNumber <= 9 ? "0" : "") + std::to_string(s.missionNumber);
    name = GameLocalizedName("Campaigns\\" + CampaignPrefix(s.campaignNumber) + "\\Txt" + number + ".wri");
  }
  // The fallback to the mission's own folder also serves campaign missions. If neither file
  // exists, the list stays empty and no error is raised.
  if (GameFileExists(name)) s.missionTexts.LoadFromFile(name);
  else LoadTextList(s.missionTexts, folder + "texts.txt");
  // Trailing spaces are removed so that key lines such as "| reason", which the defeat question
  // looks up, match without them.
  for (int i = 0; i < s.missionTexts.Count(); ++i)
    s.missionTexts.SetString(i, WithoutTrailingBlanks(s.missionTexts.GetString(i)));
}

void LinkMissionPak(const std::string& mission) {
  auto& s = GameSession();
  s.missionPakName = MissionPakName(mission);
  // Read again (a saved game, the script's source lists), the mission keeps its one link.
  if (!GameArchive || s.missionPakName.empty() || s.missionSoundPak == s.missionPakName ||
      !StaysInGameFolder(s.missionPakName))
    return;
  // When the link fails, missionSoundPak keeps its value, so the next read of this mission tries
  // again.
  if (!AddPakFile(*GameArchive, s.missionPakName, true)) return;
  s.missionSoundPak = s.missionPakName;
  if (auto* sw = SessionHooks().switchSoundPak) sw(s.missionPakName, true);
}

}  // namespace mission_loader

bool StaysInGameFolder(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of("\\/", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A ".." part is refused wherever it stands, so "Am\..\Am" fails although it would end inside
    // the folder, while "a..b" passes because the whole part is compared.
    if (part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

std::string CampaignPrefix(int32_t campaign) {
  static const char* const kPrefixes[] = {"Mp", "Am", "Ar", "Ru", "Ap"};
  return campaign >= 0 && campaign <= 4 ? kPrefixes[campaign] : "";
}

std::string MissionPakName(const std::string& mission) {
  // Lower case comes first because "_cont" is searched in lower case. "_Ru\Ru03_cont" goes to
  // "_ru\ru03_cont", "ru\ru03_cont", "ruru03_cont" and at last "ruru03".
  std::string name = mission_loader::Lowered(mission);
  // A name made up of underscores becomes empty, which LinkMissionPak takes as having no archive.
  name.erase(0, name.find_first_not_of('_') == std::string::npos ? name.size() : name.find_first_not_of('_'));
  if (const size_t slash = name.find('\\'); slash != std::string::npos) name.erase(slash, 1);
  if (const size_t cont = name.find("_cont"); cont != std::string::npos) name.erase(cont, 5);
  return name;
}

std::vector<std::string> ReadSourcesList(const std::string& path, bool marks) {
  std::vector<std::string> list;
  tsoubor f;
  OpenDataFile(f, path);
  if (ReadDataWord(f) == "SOURCE_CODES") mission_loader::ReadSourceEntries(f, marks, list);
  CloseDataFile(f);
  return list;
}

void ReadSourcesList(const std::string& path) { GameSession().missionModules = ReadSourcesList(path, true); }
void ReadLibrarySourcesList(const std::string& path) { GameSession().libraries = ReadSourcesList(path, false); }

void ReadMissionDescription(const std::string& name, bool readMap) {
  using namespace mission_loader;
  // Checked before the name becomes part of a path and before the session is changed.
  if (!StaysInGameFolder(name)) throw EMissionError("Mission name '" + name + "' leaves the game folder");
  auto& s = GameSession();
  const std::string folder = "Missions\\" + name + "\\";
  s.missionName = name;
  if (!IsMultiplayer) LinkMissionPak(name);

  tsoubor f;
  OpenDataFile(f, folder + "description.txt");
  // The fields below are reset before the test for a missing file, so a failed read does not leave
  // the previous mission's modules or campaign number behind.
  s.missionModules.clear();
  s.libraries.clear();
  s.nonCampaign = true;
  s.campaignNumber = s.missionNumber = 0;
  s.author.clear();
  s.inputName.clear();
  s.outputName.clear();
  s.inputOutput = false;
  if (f.Missing) throw EMissionError(folder + "description.txt is empty or doesn`t exist");
  for (;;) {
    // Apart from "END_OF_MISSION", the keywords may come in any order. Each branch must take
    // exactly its own arguments, or a leftover argument would be read as the next keyword and
    // raise.
    const std::string word = ReadDataWord(f);
    if (word == "END_OF_MISSION") break;
    if (word == "MISSION" || word == "UNCOMPILED") continue;
    if (word == "COMPILED") {
      ReadDataWord(f);
    } else if (word == "MAP") {
      // The name is read and checked even when the map is not wanted, which keeps the reader at
      // the next keyword.
      const std::string map = CheckedFileName(ReadDataWord(f));
      if (readMap) ReadMissionMap(folder, map);
    } else if (word == "TEXTS") {
      s.missionTextFile = ReadDataWord(f);
      s.missionTexts.Clear();
    } else if (word == "SOURCES") {
      ReadSourcesList(folder + CheckedFileName(ReadDataWord(f)));
    } else if (word == "LIBARYSOURCES") {
      ReadLibrarySourcesList(folder + CheckedFileName(ReadDataWord(f)));
    } else if (word == "SOURCE_CODES") {
      // These entries are appended, while "SOURCES" replaces the whole list: a "SOURCES" after
      // this block drops the entries read here.
      ReadSourceEntries(f, true, s.missionModules);
    } else if (word == "CAMPAIGN") {
      s.campaignNumber = ReadDataInt(f);
      s.missionNumber = ReadDataInt(f);
      // Campaign 0 counts as no campaign, and the texts then come from the mission's folder.
      if (s.campaignNumber != 0) s.nonCampaign = false;
    } else if (word == "AUTOR") {
      s.author = ReadDataWord(f);
    } else if (word == "ENABLED_INPUT_OUTPUT" || word == "DISABLED_INPUT_OUTPUT") {
      s.inputName = ReadDataWord(f);
      s.outputName = ReadDataWord(f);
      s.inputOutput = word == "ENABLED_INPUT_OUTPUT";
    } else {
      RaiseUnexpected("END_OF_MISSION", word, f.Line);
    }
  }
  CloseDataFile(f);

  // Must wait until the whole description is read, since the campaign and mission numbers choose
  // the text file.
  LoadMissionTexts(folder);
  s.hintTexts.Clear();
  LoadTextList(s.hintTexts, GameLocalizedName("Campaigns\\hints.wri"));
  if (auto* load = SessionHooks().loadEnvironmentSounds) load("Am05cont");
}

void LoadMission(const std::string& name, bool readMap) {
  auto& s = GameSession();
  auto& h = SessionHooks();
  s.quickRestartSave = false;
  // Stays false until the last line, so an exception on the way leaves the mission marked as not
  // loaded.
  s.missionLoaded = false;
  ReadMissionDescription(name, readMap);
  if (h.loadColourProfiles) h.loadColourProfiles("Missions\\" + name + "\\colors.txt");
  if (h.prepareAllUnitPalettes) h.prepareAllUnitPalettes();
  LoadingStatusHook(421, "");
  if (h.registerGroundPalettes) h.registerGroundPalettes();
  LoadingStatusHook(422, "");
  try {
    // The sources are compiled when loadMissionCode is unset or returns false. With neither hook
    // set, the mission loads without a script.
    if (!(h.loadMissionCode && h.loadMissionCode()) && h.compileMissionSources) h.compileMissionSources();
  } catch (const std::exception& e) {
    // Scripts that name the map's areas and units cannot be linked without the map: the message
    // says what is missing.
    if (!readMap || CurrentMap) throw;
    // A map that is named but empty has already raised in ReadMissionMap.
    throw EMissionError(std::string(e.what()) + " (Missions\\" + name +
                        "\\description.txt names no MAP, so the map's names are unknown)");
  }
  s.missionLoaded = true;
}

}  // namespace zk
