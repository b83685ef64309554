// The rules of the end screens and the campaign screen: the debriefing's clock and time axis, the
// stacking of timeline icons, the scaling of the strength bars, the score ranks, the medals of
// the victory form, what opening a campaign node does and how the campaign tree is drawn.
#include <gtest/gtest.h>

#include "engine/gameui/UCampForm.h"
#include "engine/gameui/UDebriefGraphs.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/script/SScriptInterface.h"
#include "platform/text/CodePage.h"

namespace zk {
namespace {

TEST(DebriefRules, ClockTextAndTimeAxisSteps) {
  // The clock counts six units to the second and drops the remainder: 45 / 6 = 7.5 reads 0:07, and
  // 400 gives 66 seconds, 1:06. The pair 359 and 360 pins the step to a full minute, and a
  // negative count shows as 0:00.
  const struct {
    int32_t n;
    const char* text;
  } clocks[] = {{0, "0:00"}, {45, "0:07"}, {400, "1:06"}, {-3, "0:00"}, {359, "0:59"}, {360, "1:00"}};
  for (const auto& c : clocks) EXPECT_EQ(WideToUtf8(FormatDebriefTime(c.n)), c.text) << c.n;
  // Each row gives a count and the steps expected for it. The pair 29 and 30 pins the first
  // threshold exactly. Each label step is a whole multiple of its tick step, so a label falls on a
  // tick. The count -1 gets the coarsest steps, the same as 1446.
  const struct {
    int32_t n, tick, label;
  } steps[] = {{0, 1, 6},       {29, 1, 6},     {30, 2, 12},    {66, 3, 30},     {126, 6, 60},   {246, 6, 120},
               {366, 12, 180},  {726, 30, 360}, {1446, 60, 720}, {-1, 60, 720}};
  for (const auto& s : steps) {
    const TTimeAxisSteps t = ChooseTimeAxisSteps(s.n);
    EXPECT_EQ(t.tick, s.tick) << s.n;
    EXPECT_EQ(t.label, s.label) << s.n;
  }
}

std::vector<TStatSnapshot> Snapshots(int n) { return std::vector<TStatSnapshot>(size_t(n)); }

// Keeps the icons in the order they were drawn, because the tests below read stacking and event
// order from the index.
std::vector<TGraphItem> Icons(const std::vector<TGraphItem>& items) {
  std::vector<TGraphItem> out;
  for (const auto& i : items)
    if (i.kind == TGraphItem::kIcon) out.push_back(i);
  return out;
}

// Columns lie width / (snapshots - 1) apart, so with a width of 100 three snapshots give 50 pixels
// and eleven give 10. A single snapshot has no interval to divide by.
TEST(DebriefRules, TimelineIconsStackAndMoveOrDrop) {
  TDebriefLayout l;
  l.width = 100;
  // One snapshot only: no column is drawn.
  std::vector<TGraphItem> items;
  auto one = Snapshots(1);
  one[0].events = {{7, 2}};
  DrawTimeline(items, kLossesTimeline, 0, 0, one, 1, l, {1, 6}, {}, u"Losses");
  EXPECT_TRUE(Icons(items).empty());

  // Five vehicles lost in one interval: one stack 2 pixels apart, the row total 5 at the end.
  auto list = Snapshots(3);
  // An event is a kind followed by a side. Kind 7 is a lost vehicle, and the icon takes its colour
  // from the event's side, 3 here, not from side 1 whose timeline is drawn.
  list[1].events.assign(5, {7, 3});
  // DrawTimeline appends to the list, so it has to be emptied before each new drawing or the icons
  // of the last one would be counted again.
  items.clear();
  DrawTimeline(items, kLossesTimeline, 10, 0, list, 1, l, {1, 6}, {}, u"Losses");
  auto icons = Icons(items);
  ASSERT_EQ(icons.size(), 5u);
  for (size_t i = 0; i < icons.size(); ++i) {
    EXPECT_EQ(icons[i].x, 10 + 50 + 2 * int32_t(i));
    EXPECT_EQ(icons[i].iconKind, 3);
    EXPECT_EQ(icons[i].iconColour, 3);
    EXPECT_EQ(icons[i].y, l.rowOffset[1] + l.titleHeight + (l.rowHeight - 14) / 2);
  }
  bool total = false;
  // The total stands 15 pixels past the right end of the row: left edge 10 plus width 100 plus 15.
  for (const auto& i : items) total |= i.kind == TGraphItem::kText && i.text == u"5" && i.x == 10 + 100 + 15;
  EXPECT_TRUE(total);

  // Columns 10 pixels apart: a stack that ends past the next column moves that column's icons
  // right by up to 12 pixels, a longer way drops them (they still count).
  auto dense = Snapshots(11);
  dense[1].events.assign(2, {6, 4});  // ends at 10 + 2 + 13 = 25: the next column (20) moves 5
  dense[2].events = {{6, 4}};
  // Twelve kills would make a long stack if they counted, so the three icons expected below also
  // show that the losses row skips them.
  dense[3].events.assign(12, {9, 1});  // kills: not a loss
  items.clear();
  DrawTimeline(items, kLossesTimeline, 0, 0, dense, 1, l, {1, 6}, {}, u"");
  icons = Icons(items);
  ASSERT_EQ(icons.size(), 3u);
  EXPECT_EQ(icons[2].x, 25);
  auto far = Snapshots(11);
  far[1].events.assign(6, {6, 4});  // ends at 10 + 10 + 13 = 33: column 20 would move 13
  far[2].events = {{6, 4}};
  items.clear();
  DrawTimeline(items, kLossesTimeline, 0, 0, far, 1, l, {1, 6}, {}, u"");
  EXPECT_EQ(Icons(items).size(), 6u);
  total = false;
  for (const auto& i : items) total |= i.kind == TGraphItem::kText && i.text == u"7";
  EXPECT_TRUE(total) << "the dropped icon is counted";

  // Gains colour the own icons with the given side and captures with the side they came from.
  auto gains = Snapshots(2);
  gains[1].events = {{0, 0}, {4, 6}, {13, 0}};
  items.clear();
  DrawTimeline(items, kGainsTimeline, 0, 0, gains, 2, l, {1, 6}, {}, u"");
  icons = Icons(items);
  ASSERT_EQ(icons.size(), 3u);
  // The first event carries side 0, yet its icon gets colour 2, the side passed to DrawTimeline.
  // The capture keeps 6, the side in its event.
  EXPECT_EQ(icons[0].iconColour, 2);
  EXPECT_EQ(icons[1].iconColour, 6);
  EXPECT_EQ(icons[2].iconKind, 5);
}

TEST(DebriefRules, StrengthBarsScaleToTheLargestTotalOrTheGivenMaximum) {
  TDebriefLayout l;
  l.width = 100;
  l.imageHeight = 136;
  l.titleHeight = 16;  // usable height 100, baseline 126
  auto list = Snapshots(3);
  // Fills the three strength values of one snapshot: people in 3, vehicles in 4, buildings in 5.
  // Their sum is the total that LargestStrength compares, 50 for both snapshots set below.
  auto set = [&](int s, int16_t p, int16_t v, int16_t b) {
    list[size_t(s)].values[3] = p, list[size_t(s)].values[4] = v, list[size_t(s)].values[5] = b;
  };
  set(1, 10, 10, 30);
  set(2, 20, 20, 10);
  EXPECT_EQ(LargestStrength(list), 50);
  const TDebriefColours c;
  // A maximum of -1 scales the graph to its own largest total, here 50. Any other value tried here
  // is the divisor itself, which lets several graphs share one scale.
  for (int32_t maximum : {-1, 200}) {
    std::vector<TGraphItem> items;
    DrawStrengthGraph(items, 0, 0, list, maximum, l, {1, 6}, c, u"");
    std::vector<TGraphItem> bars;
    for (const auto& i : items)
      if (i.kind == TGraphItem::kRect && i.w > 5 && i.x == 50) bars.push_back(i);
    ASSERT_EQ(bars.size(), 3u) << "snapshot 1 has no bar, snapshot 2 three";
    const int32_t d = maximum == -1 ? 50 : maximum;
    // The bars overlap rather than stack. Each starts at the baseline and is drawn over the one
    // before, so the tallest must come first: vehicles with the full 20 + 20 + 10 = 50, then
    // buildings with 30, then people with 20. At maximum 50 the heights are 100, 60 and 40; at 200
    // they are 25, 15 and 10.
    EXPECT_EQ(bars[0].h, 100 * 50 / d);
    EXPECT_EQ(bars[0].colour, c.vehicles);
    EXPECT_EQ(bars[1].h, 100 * 30 / d);
    EXPECT_EQ(bars[1].colour, c.buildings);
    EXPECT_EQ(bars[2].h, 100 * 20 / d);
    EXPECT_EQ(bars[2].colour, c.people);
    for (const auto& b : bars) EXPECT_EQ(b.y + b.h, 126);
  }
}

TEST(DebriefRules, ScoreRanksShareTheirPlaces) {
  // The fourth side has the highest score but does not take part, so it must not push the others
  // down. The array is also an output: RankScores overwrites that 99.
  int32_t scores[8] = {30, 50, 30, 99, 0, 0, 0, 0};
  const bool part[8] = {true, true, true, false, false, false, false, false};
  const auto rows = RankScores(scores, part);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].side, 2);
  EXPECT_EQ(WideToUtf8(rows[0].rank), "1.");
  EXPECT_EQ(rows[1].side, 1);
  // Sides 1 and 3 tie at 30 and share places 2 and 3. Only the first row of a tie carries the
  // text, and the second stays empty. Sides count from 1, array indices from 0.
  EXPECT_EQ(WideToUtf8(rows[1].rank), "2. - 3.");
  EXPECT_EQ(rows[2].side, 3);
  EXPECT_TRUE(rows[2].rank.empty());
  EXPECT_EQ(scores[3], -1) << "a side that does not take part counts with -1";
}

// Entry i of a series belongs to snapshot i + 1, and the last argument is the number of entries
// wanted.
TEST(DebriefRules, SummaryRunningTotals) {
  auto list = Snapshots(4);
  list[1].events = {{0, 0}, {4, 3}, {7, 2}};
  list[2].events = {{2, 5}, {13, 0}, {9, 2}};
  list[3].values[0] = 7;
  // Snapshot 1 gains two vehicles (kinds 0 and 4) and loses one (kind 7), which leaves 1. In
  // snapshot 2 kind 2 takes one away, which leaves 0, and the total carries on unchanged into
  // snapshot 3.
  EXPECT_EQ(SummarySeries(list, kSumVehicles, 3), (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ(SummarySeries(list, kSumResearch, 3), (std::vector<int32_t>{0, 1, 1}));
  EXPECT_EQ(SummarySeries(list, kSumKills, 2), (std::vector<int32_t>{0, 1}));
  // People are no running sum of events: the 7 is read straight from value 0 of snapshot 3.
  EXPECT_EQ(SummarySeries(list, kSumPeople, 3), (std::vector<int32_t>{0, 0, 7}));
}

TEST(VictoryRules, MedalsAndTheirPlaces) {
  TMissionResultRecord r;
  r.resultText = u"Won";
  r.medals = {{u"quick", true}, {u"all", false}, {u"brave", true}, {u"extra", true}};
  // Loading a saved game cancels the fourth medal even though its own entry says true, and the
  // fifth line replaces its explanation.
  r.savedAndLoaded = true;
  r.fifthLine = u"loaded";
  const TVictoryResult v = VictoryResultOf(r);
  EXPECT_TRUE(v.earned[0]);
  EXPECT_FALSE(v.earned[1]);
  EXPECT_TRUE(v.earned[2]);
  EXPECT_FALSE(v.earned[3]) << "medal 4 is the mission played without loading";
  EXPECT_EQ(v.explanations[3], u"loaded");
  const struct {
    const char* nation;
    int32_t medal, x, y;
  } places[] = {{"Amer", 1, 0, 0},   {"Amer", 2, 115, 0}, {"Amer", 3, 200, 0}, {"Amer", 4, 110, 170},
                {"Rus", 2, 111, 0},  {"Rus", 3, 228, 0},  {"Arab", 4, 111, 133}};
  for (const auto& p : places) {
    // Starting from -1 makes a call that leaves the offsets unwritten fail, since 0 is a valid
    // expected value.
    int32_t x = -1, y = -1;
    MedalOffset(p.nation, p.medal, x, y);
    EXPECT_EQ(x, p.x) << p.nation << " " << p.medal;
    EXPECT_EQ(y, p.y) << p.nation << " " << p.medal;
  }
  EXPECT_EQ(MedalFrameCount("Amer"), 9);
  EXPECT_EQ(MedalFrameCount("Rus"), 12);
  EXPECT_EQ(MedalFrameCount("Arab"), 12);
  EXPECT_STREQ(kMedalSounds[1], "Effects\\medaile\\medS.wav");
}

// The film or e-mail comes from the entry after the node's mission: mission 2 plays the video of
// entry 3, and mission 4 shows the e-mail of entry 5. The node's own nextCount decides whether a
// mission starts afterwards.
TEST(CampaignScreenRules, OpeningANode) {
  tcampaign c;
  c.missions[1].nextCount = 1;
  c.missions[2].nextCount = 1;
  c.missions[3].video = true;
  c.missions[3].videoName = "Intro3.avi";
  c.missions[4].nextCount = 0;
  c.missions[5].videoName = "story.seq";
  c.missions[5].email = true;
  tcampsave node;
  // One node is reused for each case, so both fields that vary are set anew on every call.
  auto plan = [&](const char* name, int32_t mission) {
    node.name = name;
    node.mission = mission;
    return PlanOpenNode(node, c);
  };
  EXPECT_EQ(plan("Am01-1$A", 1).kind, TOpenNodePlan::kStart);
  TOpenNodePlan p = plan("Am02-1$A", 2);
  EXPECT_EQ(p.kind, TOpenNodePlan::kAvi);
  EXPECT_EQ(p.file, "Intro3.avi");
  EXPECT_TRUE(p.startAfter);
  // The campaign root, mission 0, has an opening sequence whose path is built from the campaign's
  // name, not from an entry.
  p = plan("Am", 0);
  EXPECT_EQ(p.kind, TOpenNodePlan::kSequence);
  EXPECT_EQ(p.file, "AM\\HMV1.seq");
  EXPECT_EQ(p.screen, 1);
  EXPECT_TRUE(p.startAfter);
  p = plan("Ar04-1$A", 4);
  EXPECT_EQ(p.kind, TOpenNodePlan::kSequence);
  EXPECT_EQ(p.screen, 3) << "the e-mail screen";
  EXPECT_FALSE(p.startAfter);
  p = plan("Ru15-1$A", 15);
  EXPECT_EQ(p.file, "Ru\\HMV5.seq");
  EXPECT_FALSE(p.startAfter);
  EXPECT_EQ(plan("Am09-1$A", 9).kind, TOpenNodePlan::kReshow) << "the end of the campaign, no sequence";
}

// A node's centre is x = 20 + 40 * position and y = 20 + 35 * row, where the row is
// positionMission. The picture is 50 wider than the rightmost centre and 100 higher than the
// lowest one: 60 + 50 by 90 + 100.
TEST(CampaignScreenRules, TreeNodesAndConnectors) {
  tcampsave root, a, b, placeholder;
  root.name = "Am";
  a.mission = a.positionMission = 1, a.difficulty = 2, a.rating = 2, a.unloaded = 1, a.position = 0;
  b.mission = b.positionMission = 1, b.difficulty = 3, b.position = 1;
  root.position = 0.5;
  root.firstChild = &a, a.nextSibling = &b, a.parent = b.parent = &root;
  placeholder.mission = placeholder.positionMission = 2, placeholder.difficulty = 255, placeholder.position = 0;
  a.firstChild = &placeholder, placeholder.parent = &a;
  const TTreeDrawing d = DrawCampaignTree(&root, &a, &placeholder);
  EXPECT_EQ(d.width, 60 + 50);
  EXPECT_EQ(d.height, 2 * 35 + 20 + 100);
  EXPECT_TRUE(d.rowUsed[0] && d.rowUsed[1] && d.rowUsed[2]);
  EXPECT_FALSE(d.rowUsed[3]);
  // Matches name and exact position but not the drawing order, so a change in which picture covers
  // which goes unnoticed here.
  auto has = [&](const std::vector<TTreePicture>& list, const std::string& name, int32_t x, int32_t y) {
    for (const auto& p : list)
      if (p.picture == name && p.x == x && p.y == y) return true;
    return false;
  };
  // Root at (40, 20), a at (20, 55) selected and lifted, b at (60, 55), the placeholder at (20, 90).
  EXPECT_TRUE(has(d.normal, "First", 40 - 17, 20 - 12));
  // The selected node sits 2 pixels further up and left than an ordinary one, 19 and 14 from the
  // centre instead of 17 and 12. Difficulty 2 gives Yellow and 3 gives Red.
  EXPECT_TRUE(has(d.normal, "Yellow", 20 - 19, 55 - 14));
  EXPECT_TRUE(has(d.normal, "Act", 20 - 19, 55 - 14));
  EXPECT_TRUE(has(d.normal, "Red", 60 - 17, 55 - 12));
  EXPECT_TRUE(has(d.normal, "Empty", 20 - 19, 90 - 14));
  EXPECT_TRUE(has(d.normal, "M1", 20 - 13, 55 - 9));
  EXPECT_TRUE(has(d.normal, "M2", 20 + 9 - 13, 55 - 9));
  EXPECT_TRUE(has(d.normal, "Star", 20 - 6, 55 + 7));
  EXPECT_TRUE(has(d.shadow, "Shadow", 40 - 15, 20 - 10));
  // The fork under the root: the junction, a corner to each side, and the shadow tiles in place.
  EXPECT_TRUE(has(d.shadow, "Ts", 38, 37));
  EXPECT_TRUE(has(d.normal, "LT", 16, 35));
  EXPECT_TRUE(has(d.normal, "RT", 56, 35));
  // The one child of a: a vertical connector from 55 + 13 to 90 - 12, 10 pixels of 4 + 4 + 2.
  EXPECT_TRUE(has(d.shadow, "V4s", 20, 68));
  EXPECT_TRUE(has(d.shadow, "V4s", 20, 72));
  EXPECT_TRUE(has(d.shadow, "V2s", 20, 76));
  EXPECT_TRUE(has(d.normal, "V2", 18, 74));
  // A node outside the rows is left out, not drawn.
  tcampsave odd;
  odd.positionMission = 31;
  EXPECT_TRUE(DrawCampaignTree(&odd, nullptr, nullptr).normal.empty());
}

// The walk starts with the given node itself and follows child and sibling links; the parent links
// are not set here. The root above it and the placeholder are left out.
TEST(CampaignScreenRules, SubtreeTitlesAndSavedGameCampaigns) {
  tcampsave root, a, b, placeholder;
  root.name = "Am", a.name = "Am01-1$A", b.name = "Am02-1$1$B", placeholder.name = "x";
  root.firstChild = &a, a.firstChild = &b, b.nextSibling = &placeholder;
  EXPECT_EQ(CampaignSubtreeTitles(&a, &placeholder), (std::vector<std::string>{"Am01-1$A", "Am02-1$1$B"}));
  // The title is the second word after CAMPAIGN, with or without quotes, and an ending such as
  // .txt is kept. A text with no CAMPAIGN line, or a line that stops after the campaign's name,
  // yields CHYBA, so a caller must check for that word rather than for an empty string.
  EXPECT_EQ(SavedGameCampaignTitle("MISSION \"x\"\nCAMPAIGN Am Am01-1$A\nEND_OF_SAVE\n"), "Am01-1$A");
  EXPECT_EQ(SavedGameCampaignTitle("CAMPAIGN \"Am\" \"Am02-1$1$B.txt\"\n"), "Am02-1$1$B.txt");
  EXPECT_EQ(SavedGameCampaignTitle("MISSION \"x\"\n"), "CHYBA");
  EXPECT_EQ(SavedGameCampaignTitle("CAMPAIGN Am\n"), "CHYBA");
}

}  // namespace
}  // namespace zk
