// The numbers and texts of the mission windows without Qt: mission names typed by the designer,
// the new map's size and preview, the wizard's mission folder, the map preferences' lists and
// checks, and the developer panel's small rules.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk::ed {

// Leading blanks go; only blank, "!", "-", digits, letters A-Z a-z and "_" stay.
std::string CleanMissionName(const std::string& typed);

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
