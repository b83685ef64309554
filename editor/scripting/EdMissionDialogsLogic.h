// The numbers and texts of the mission windows without Qt: mission names typed by the designer,
// the new map's size and preview, the wizard's mission folder, the map preferences' lists and
// checks, and the developer panel's small rules.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk::ed {

// Leading blanks go; only blank, "!", "-", digits, letters A-Z a-z and "_" stay.
std::string CleanMissionName(const std::string& typed);

// The folder lists of the open-mission and save-as windows: depth 0 shows the folders of
// Missions, depth 1 the missions of one folder (".." first).
struct TMissionList {
  int depth = 0;
  std::string folder;  // with its trailing backslash at depth 1, empty at depth 0
  int remembered = -1;  // the folder's place at depth 0, selected again on the way up
  std::vector<std::string> entries;
  int selected = -1;
  // The selected entry at depth 0 is a mission of its own (a mission folder right in Missions).
  bool missionAtTop = false;
  // What the game's archives hold besides the disk: the sub-folders of a folder of Missions ("" or
  // "<folder>\\") and whether a name there is a mission. Empty: the disk alone.
  std::function<std::vector<std::string>(const std::string& folder)> packedFolders;
  std::function<bool(const std::string& mission)> packedMission;
};
// Whether Missions\<mission> holds a mission (its description or its map), on disk below
// `missionsRoot` or in the archives.
bool IsListedMission(const TMissionList& list, const std::string& missionsRoot, const std::string& mission);
// Fills the entries from the sub-folders of `missionsRoot` (a native path with a trailing "/"),
// sorted; at depth 1 the selection before is remembered and none is selected, at depth 0 the
// remembered one is.
void FillMissionList(TMissionList& list, const std::string& missionsRoot);
// Open (or a double click): a folder at depth 0 is entered (a mission right in Missions is chosen
// as it is), ".." goes up; true with the chosen mission (folder + entry) for any other entry at
// depth 1.
bool OpenInMissionList(TMissionList& list, const std::string& missionsRoot, std::string& chosen);
void MissionListUp(TMissionList& list, const std::string& missionsRoot);
struct TMissionListButtons {
  std::string openCaption, label;
  bool open = false, remove = false, duplicate = false, newMission = false, up = false;
};
TMissionListButtons MissionListButtons(const TMissionList& list);
// A name typed for New or Duplicate as: cleaned, and empty when the list has it (case ignored).
std::string NewMissionListName(const std::string& typed, const std::vector<std::string>& entries);

// The new map's size in hexes.
constexpr int kNewMapMinWidth = 40, kNewMapMaxWidth = 160, kNewMapMinHeight = 60, kNewMapMaxHeight = 200;
struct TMapSize {
  int width = 60, height = 80;
};
TMapSize ClampMapSize(TMapSize size);
// An odd value raised by one.
int EvenSize(int value);
// A press on the 160 x 160 preview at (x, y): the size asked for (before the range and evenness).
TMapSize PreviewClickSize(int x, int y, bool shift);
// The size the fields then hold: within range, then even.
TMapSize PreviewClickResult(int x, int y, bool shift);
// The green part of the preview: width x height * 3 / 4 pixels.
void PreviewRect(TMapSize size, int& width, int& height);

// The wizard's choices: 0 single-player, 1 multiplayer; nation 0 American, 1 Arabian, 2 Russian.
std::string WizardMissionName(int kind, int nation, const std::string& shortName);
int WizardCampaign(int kind, int nation);
bool MapRatherBig(TMapSize size);
extern const char* const kBigMapWarning;

// The map preferences' lists.
extern const char* const kCampaignItems[5];
std::vector<std::string> MissionNumberItems();  // 21 entries
std::vector<std::string> AuthorPresets();
// The Accept checks; empty when they pass, else the error.
std::string MapOptionsAcceptError(int campaign, const std::string& author, bool workingFiles, const std::string& input,
                                  const std::string& output);
// The fog group after a press of a side's fog button (1..8, 1 again after 8).
int NextFogGroup(int group);
// The comments file of a mission: "..\Texty\TxtMise\Pripominky\" + folder\name + ".txt".
std::string MissionCommentsFile(const std::string& mission);

// The developer panel: a record name longer than 20 characters shows "..." and its last 17.
std::string ShownRecordName(const std::string& name);
// A node's grass byte after a step up or down of its density (low four bits, 0..15).
uint8_t GrassDensityStep(uint8_t grass, bool up);
// Every node of the map takes that step with a chance of one half (`coin` 0), then the movement
// data follow. The number of nodes changed.
int StepMapGrassDensity(bool up, const std::function<int()>& coin);
// The info number mode: -1 hidden, else zeros (1) plus hexadecimal (2).
int InfoNumberMode(bool shown, bool zeros, bool hexadecimal);
extern const char* const kHexInfoKinds[19];

// The wind graph: the points of one step (y from the top, the graph `height` high) and whether
// the page is full and starts again (black, guide lines) with the offset moved on.
struct TWindGraphStep {
  bool newPage = false;
  int x = 0;
  int ySum = 0, yGust = 0, yWind = 0;
  bool windStep = false;  // the wind point is white at a wind step, else red
  std::string value;       // round(wind), two blanks, round(gust)
};
TWindGraphStep WindGraphStep(int& pageOffset, int width, int height, int tick, double wind, double gust, int nextStep);

}  // namespace zk::ed
