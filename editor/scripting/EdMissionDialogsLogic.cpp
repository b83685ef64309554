/*
 * Computes what the mission dialogs show and accept, separate from any window code: names, sizes,
 * captions and error texts come back as plain values. The mission list is a state of two levels
 * held in TMissionList; OpenInMissionList and MissionListUp change its depth and folder and then
 * call FillMissionList to rebuild the entries, while MissionListButtons only reads the outcome.
 * The preview functions convert between clicks and map sizes. StepMapGrassDensity is the one
 * function here that changes the map, reached through CurrentMap.
 */
#include "editor/scripting/EdMissionDialogsLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/world/UMoveData.h"
#include "engine/world/U_Map.h"
#include "platform/fs/FileSystem.h"

namespace zk::ed {

const char* const kBigMapWarning =
    "WARNING: The map is rather big (width>120 or height>160), \r\nso 'Export Bitmaps' might work ONLY under Windows "
    "NT or 2000. \r\nExpect a crash under Windows 95/98 !";

const char* const kCampaignItems[5] = {"No Campaign", "American Campaign", "Arabian Campaign", "Russian Campaign",
                                       "Apeman Campaign"};

const char* const kHexInfoKinds[19] = {
    "Blocking",          "Terrain for humans", "Terrain for vehicles",  "Height",        "Objects",
    "Search map1",       "Search map7",        "Step cost for humans",  "Step cost for vehicles",
    "Blocking directions", "Terrain",          "Slope",                 "Objects - drawing", "Arrays visibility",
    "Search goals1",     "Search goals7",      "Fog",                   "HexType",       "Fleky (count)"};

// Keeps ASCII letters, digits, blanks and "!", "-", "_", so slashes and dots vanish and the result
// can't name a path. "  My.Map 1" becomes "MyMap 1"; the result may be empty, and trailing blanks
// stay.
std::string CleanMissionName(const std::string& typed) {
  size_t start = 0;
  while (start < typed.size() && typed[start] == ' ') ++start;
  std::string out;
  for (size_t i = start; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == ' ' || c == '!' || c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
        (c >= 'a' && c <= 'z'))
      out += c;
  }
  return out;
}

// The root must end with a separator, since the mission is appended directly. Only the disk path
// gets forward slashes; the packed lookup receives the mission name as passed in.
bool IsListedMission(const TMissionList& list, const std::string& missionsRoot, const std::string& mission) {
  std::string path = missionsRoot + mission;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (fs::FileExists(path + "/description.txt") || fs::FileExists(path + "/map.bin")) return true;
  return list.packedMission && list.packedMission(mission);
}

void FillMissionList(TMissionList& list, const std::string& missionsRoot) {
  // OpenInMissionList sets the depth to 1 before calling, so the selection is still the index in
  // the top list. It is kept for the way back up.
  if (list.depth == 1) list.remembered = list.selected;
  list.entries.clear();
  std::string base = missionsRoot;
  if (list.depth == 1) {
    list.entries.push_back("..");
    std::string folder = list.folder;
    for (char& c : folder)
      if (c == '\\') c = '/';
    base += folder;
  }
  std::vector<fs::DirItem> items;
  std::vector<std::string> names;
  if (fs::ListDir(base, items))
    for (const fs::DirItem& item : items)
      if (item.info.isDir) names.push_back(item.name);
  // A folder found both on disk and packed is listed once, in the disk's spelling. Packed names
  // beginning with "^" are left out.
  if (list.packedFolders)
    for (const std::string& name : list.packedFolders(list.depth == 1 ? list.folder : std::string()))
      if (!name.empty() && name[0] != '^' &&
          std::none_of(names.begin(), names.end(), [&](const std::string& n) { return fs::SameFileName(n, name); }))
        names.push_back(name);
  // Only the names are sorted, so ".." stays first whatever they begin with.
  std::sort(names.begin(), names.end());
  list.entries.insert(list.entries.end(), names.begin(), names.end());
  // The subfolder opens with nothing selected; going up restores the remembered index, unless the
  // list has since become too short for it.
  list.selected = list.depth == 1 ? -1 : list.remembered;
  if (list.selected >= int(list.entries.size())) list.selected = -1;
}

// True only when a mission was chosen; moving between levels returns false and leaves chosen
// untouched. If "Camp" is a mission, chosen is "Camp"; otherwise its folder opens, and picking
// "M1" there gives "Camp\M1" without a further check.
bool OpenInMissionList(TMissionList& list, const std::string& missionsRoot, std::string& chosen) {
  if (list.selected < 0 || list.selected >= int(list.entries.size())) return false;
  // Copied because FillMissionList clears the entries, which would leave a reference dangling.
  const std::string entry = list.entries[size_t(list.selected)];
  if (list.depth == 0 && IsListedMission(list, missionsRoot, entry)) {
    chosen = entry;
    return true;
  }
  if (list.depth == 0) {
    list.folder = entry + "\\";
    list.depth = 1;
    FillMissionList(list, missionsRoot);
    return false;
  }
  if (entry == "..") {
    MissionListUp(list, missionsRoot);
    return false;
  }
  chosen = list.folder + entry;
  return true;
}

void MissionListUp(TMissionList& list, const std::string& missionsRoot) {
  if (list.depth != 1) return;
  list.depth = 0;
  list.folder.clear();
  FillMissionList(list, missionsRoot);
}

TMissionListButtons MissionListButtons(const TMissionList& list) {
  TMissionListButtons b;
  const bool valid = list.selected >= 0 && list.selected < int(list.entries.size());
  if (list.depth == 0) {
    // missionAtTop is not worked out here: the caller has to keep it in step with the selection.
    b.openCaption = valid && list.missionAtTop ? "&Open" : "&ChDir";
    b.open = valid;
    b.label = "Directory: None Selected";
    return b;
  }
  b.openCaption = "&Open";
  b.open = valid;
  // ".." can be opened but is no mission, so it can't be removed or duplicated.
  b.remove = b.duplicate = valid && list.entries[size_t(list.selected)] != "..";
  b.newMission = b.up = true;
  b.label = "Directory: " + list.folder;
  return b;
}

// An empty result means either that the name is taken or that no usable character was typed.
std::string NewMissionListName(const std::string& typed, const std::vector<std::string>& entries) {
  const std::string name = CleanMissionName(typed);
  for (const std::string& e : entries)
    if (fs::SameFileName(e, name)) return {};
  return name;
}

TMapSize ClampMapSize(TMapSize s) {
  s.width = std::clamp(s.width, kNewMapMinWidth, kNewMapMaxWidth);
  s.height = std::clamp(s.height, kNewMapMinHeight, kNewMapMaxHeight);
  return s;
}

int EvenSize(int value) { return value % 2 != 0 ? value + 1 : value; }

// The preview draws heights at three quarters, so a click is scaled by 4/3, multiplying first to
// lose less in integer division. A click at 59, 59 gives 60 by 236 / 3 + 1 = 79; shift makes the
// previewed shape square.
TMapSize PreviewClickSize(int x, int y, bool shift) {
  if (shift) x = y = std::min(x, y);
  return {x + 1, y * 4 / 3 + 1};
}

TMapSize PreviewClickResult(int x, int y, bool shift) {
  // Evening out follows the clamp and rounds up, so the size limits must be even for the result to
  // stay within them.
  TMapSize s = ClampMapSize(PreviewClickSize(x, y, shift));
  s.width = EvenSize(s.width);
  s.height = EvenSize(s.height);
  return s;
}

void PreviewRect(TMapSize size, int& width, int& height) {
  width = size.width;
  height = size.height * 3 / 4;
}

std::string WizardMissionName(int kind, int nation, const std::string& shortName) {
  static const char* const kFolders[] = {"__AM\\", "__AR\\", "__RU\\"};
  if (kind == 1) return "_Multiplayer\\" + shortName;
  // The nation is clamped because it indexes the array. WizardCampaign clamps alike and adds 1, so
  // nation 5 gives the "__RU\" folder and campaign 3.
  return kFolders[std::clamp(nation, 0, 2)] + shortName;
}

int WizardCampaign(int kind, int nation) { return kind == 1 ? 0 : std::clamp(nation, 0, 2) + 1; }

// These limits are also written out in kBigMapWarning, so both must change together; exactly 120
// by 160 is not yet big.
bool MapRatherBig(TMapSize size) { return size.width > 120 || size.height > 160; }

std::vector<std::string> MissionNumberItems() {
  std::vector<std::string> items = {"Unsorted"};
  for (int n = 1; n <= 15; ++n) items.push_back("Mission " + std::string(n < 10 ? "0" : "") + std::to_string(n));
  // Indices 16 to 19 read "Mission alt. 12" to "Mission alt. 15", while for 1 to 15 the index is
  // the number shown.
  for (int n = 16; n <= 19; ++n) items.push_back("Mission alt. " + std::to_string(n - 4));
  items.push_back(items.back());
  return items;
}

std::vector<std::string> AuthorPresets() { return {"Designer", "Tester", "Guest"}; }

// An empty result means the options are accepted. The placeholder "(autor)" counts as no name, and
// a missing author is reported before missing filenames.
std::string MapOptionsAcceptError(int campaign, const std::string& author, bool workingFiles, const std::string& input,
                                  const std::string& output) {
  if (campaign > 0 && (author.empty() || author == "(autor)"))
    return "Please insert your name to ComboBox in right upper corner of page Description";
  if (workingFiles && (input.empty() || output.empty()))
    return "Please insert working filenames or disable theirs using in bottom of page Description";
  return {};
}

// Cycles through 1 to 8: 7 gives 8 and 8 gives 1. Adding 8 before the second remainder keeps
// negative input in range too.
int NextFogGroup(int group) { return (((group % 8) + 8) % 8) + 1; }

std::string MissionCommentsFile(const std::string& mission) {
  return "..\\Texty\\TxtMise\\Pripominky\\" + mission + ".txt";
}

// Three dots and the last 17 characters make 20, the longest length shown uncut.
std::string ShownRecordName(const std::string& name) {
  return name.size() > 20 ? "..." + name.substr(name.size() - 17) : name;
}

// The density is the low four bits, 0 to 15, and the high four are preserved: 0x3E steps up to
// 0x3F and then stays there.
uint8_t GrassDensityStep(uint8_t grass, bool up) {
  int density = grass & 15;
  density = up ? std::min(15, density + 1) : std::max(0, density - 1);
  return uint8_t((grass & 0xF0) | density);
}

int StepMapGrassDensity(bool up, const std::function<int()>& coin) {
  const HexGrid* g = CurrentMap;
  if (!g) return 0;
  int changed = 0;
  for (int r = g->firstNodeRow; r <= g->lastNodeRow; ++r)
    for (int c = g->nodeRowFirstCol[r]; c <= g->nodeRowLastCol[r]; ++c) {
      FogNodeRecord* n = NodeAt(c, r);
      // The coin is drawn once per existing node, row by row, and only a 0 steps that node.
      if (!n || coin() != 0) continue;
      const uint8_t stepped = GrassDensityStep(n->cover, up);
      if (stepped == n->cover) continue;
      n->cover = stepped;
      n->flags |= kNodeChanged;
      ++changed;
    }
  // Runs once after the sweep, even when no node changed.
  RecomputeMapMoveData();
  return changed;
}

// -1 stands for hidden; otherwise bit 0 is zeros and bit 1 hexadecimal, giving 0 to 3.
int InfoNumberMode(bool shown, bool zeros, bool hexadecimal) {
  return shown ? (zeros ? 1 : 0) + (hexadecimal ? 2 : 0) : -1;
}

TWindGraphStep WindGraphStep(int& pageOffset, int width, int height, int tick, double wind, double gust, int nextStep) {
  TWindGraphStep s;
  s.x = tick - pageOffset;
  if (width > 0 && s.x >= width) {
    s.newPage = true;
    // Skips as many whole pages as needed: with width 100, offset 0 and tick 250 the offset
    // becomes 200 and x 50. The caller must keep pageOffset between calls.
    pageOffset += width * ((s.x / width));
    s.x = tick - pageOffset;
  }
  // Zero lands on the bottom row, height - 1. The sum is rounded by itself: wind 3.4 and gust 2.3
  // plot as 3 and 2, but their sum as 6.
  s.ySum = height - int(std::lround(wind + gust)) - 1;
  s.yGust = height - int(std::lround(gust)) - 1;
  s.yWind = height - int(std::lround(wind)) - 1;
  s.windStep = tick == nextStep;
  s.value = std::to_string(std::lround(wind)) + "  " + std::to_string(std::lround(gust));
  return s;
}

}  // namespace zk::ed
