// The drawing rules of the debriefing graphs, shared by the single-player and the multiplayer
// debriefing: the clock text of a number of snapshots, the steps of the time axis, the three event
// timelines (gains, losses, kills), the stacked strength bars, the summary line graphs and the
// order of the score table. The drawers make a list of primitives that a form paints onto its
// picture (and tests read as they stand).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/session/SSessionRecords.h"

namespace zk {

// m:ss of n snapshots of 10 seconds, h:mm:ss from an hour on ("0:00" for n below 0).
std::u16string FormatDebriefTime(int32_t n);

struct TTimeAxisSteps {
  int32_t tick = 1, label = 6;  // in snapshots
};
TTimeAxisSteps ChooseTimeAxisSteps(int32_t n);

// One thing to paint on a graph picture.
struct TGraphItem {
  enum Kind : uint8_t { kRect, kIcon, kText, kLine };
  Kind kind = kRect;
  int32_t x = 0, y = 0, w = 0, h = 0;  // kLine: from (x, y) to (w, h)
  uint32_t colour = 0;                 // kRect, kLine, kText: RGB
  int32_t iconKind = 0, iconColour = 0;
  std::u16string text;
  int32_t font = 0;      // kText: 0 the "text" element's font, 1 the "cas" element's, 2 "text2"
  bool centred = false;  // kText: x is the middle (and y the middle of the line when vcentred)
  bool vcentred = false;
};

// The colours the graphs are drawn in (RGB).
struct TDebriefColours {
  uint32_t people = 0xE0C040, vehicles = 0x40A0E0, buildings = 0xC06040;
  uint32_t mainGrid = 0xA0A0A0, minor = 0x606060, background = 0x000000;
};

// What a drawer needs of the layout: the rows of a timeline relative to the top of the first
// graph, their height, the heights of the title and the time label lines, the graph width and
// the height of the picture drawn on.
struct TDebriefLayout {
  int32_t rowOffset[4] = {0, 20, 40, 60};  // people, vehicles, buildings, technology
  int32_t rowHeight = 18;
  int32_t titleHeight = 16;
  int32_t timeHeight = 12;
  int32_t width = 300;
  int32_t imageHeight = 200;
  int32_t titleWidth = 80;  // the width of the strength graph's title (labels keep clear of it)
};
// The graph width of a picture: its width less 30 (as a positive number), less 10.
int32_t DebriefGraphWidth(int32_t imageWidth);

enum TTimelineKind : uint8_t { kGainsTimeline = 0, kLossesTimeline, kKillsTimeline };
constexpr int32_t kDebriefIconWidth = 13, kDebriefIconHeight = 14;

// The timeline of a side's snapshots at (x, y); `ownSide` colours the own icons of the gains.
void DrawTimeline(std::vector<TGraphItem>& out, TTimelineKind kind, int32_t x, int32_t y,
                  const std::vector<TStatSnapshot>& list, int32_t ownSide, const TDebriefLayout& layout,
                  const TTimeAxisSteps& steps, const TDebriefColours& colours, const std::u16string& title);
// The strength bars; `maximum` -1 scales to the list's own largest total.
void DrawStrengthGraph(std::vector<TGraphItem>& out, int32_t x, int32_t y, const std::vector<TStatSnapshot>& list,
                       int32_t maximum, const TDebriefLayout& layout, const TTimeAxisSteps& steps,
                       const TDebriefColours& colours, const std::u16string& title);
// The largest people + vehicle + building strength of snapshots 1 to count.
int32_t LargestStrength(const std::vector<TStatSnapshot>& list);

// The value of one of the ten summary graphs for snapshot i (running totals count the events of
// snapshots 1 to i).
enum TSummaryValue : uint8_t {
  kSumStrength = 0,
  kSumPeople,
  kSumVehicles,
  kSumBuildings,
  kSumResearch,
  kSumKills,
  kSumLosses,
  kSumCrates,
  kSumOil,
  kSumSiberite,
};
std::vector<int32_t> SummarySeries(const std::vector<TStatSnapshot>& list, TSummaryValue value, int32_t points);

// One row of the score table: the side, its rank text ("1." or "2. - 3." on the first of a shared
// score, empty on the others) and its score.
struct TScoreRow {
  int32_t side = 0;
  std::u16string rank;
  int32_t score = 0;
};
// Scores of sides 1 to 8 (index 0 side 1); sides that do not take part count with -1 and get no
// row. The pairs are ordered by the exchange rule of the table.
std::vector<TScoreRow> RankScores(int32_t scores[8], const bool takesPart[8]);

}  // namespace zk
