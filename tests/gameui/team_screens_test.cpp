// The team screens' rules (the face grid, the team's limit lines, the exchange sorts, the
// experience choices and the reward text), the dialogue log's entries and jumps, and the side
// statistics' snapshots and events.
#include <gtest/gtest.h>

#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UDialogLog.h"
#include "engine/gameui/UForcesReview.h"
#include "engine/gameui/USideStats.h"
#include "engine/gameui/UTeamForms.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/USaveLists.h"
#include "platform/text/CodePage.h"
#include "tests/gameui/commanding_fixture.h"

namespace zk {
namespace {

using testcommand::CommandTest;

// Fixture for the tests that need a game state. TextOverrides and the dialogue log are globals, so
// TearDown empties both; otherwise one test's texts and entries would show up in the next.
class TeamScreens : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Each limit text names itself and its values.
    TextOverrides.items.clear();
    // Text 728 becomes "728:%s,%s,%s", so a result names the rule that made it. A placeholder that
    // got no value stays in the line: "728:3,%s,%s" shows that exactly one value was passed.
    for (int n = 721; n <= 729; ++n) TextOverrides.items.push_back({n, AnsiToWide(std::to_string(n)) + u":%s,%s,%s"});
    LocalPlayerSide = 1;
  }
  void TearDown() override {
    TextOverrides.items.clear();
    ClearDialogLog();
    CommandTest::TearDown();
  }
  static std::vector<std::string> Lines(const TTeamLimits& l, int32_t n, const int32_t (&count)[22]) {
    std::vector<std::string> out;
    for (const auto& line : TeamCheckLines(l, n, count, [](int32_t c) { return u"C" + AnsiToWide(std::to_string(c)); }))
      out.push_back(WideToUtf8(line));
    return out;
  }
};

// The last two arguments bound the face size: one person in a roomy panel gets exactly 52 by 65.
// With nobody to show, the grid must have no cells.
TEST(FaceGrid, OnePersonInAPanelOf300By200KeepsTheLargestFace) {
  const TFaceGrid g = FitFaceGrid(1, 300, 200, kFaceGapX, kFaceGapY, 52, 65);
  EXPECT_EQ(g.columns, 1);
  EXPECT_EQ(g.rows, 1);
  EXPECT_EQ(g.width, 52);
  EXPECT_EQ(g.height, 65);
  const TFaceGrid none = FitFaceGrid(0, 300, 200, kFaceGapX, kFaceGapY, 52, 65);
  EXPECT_EQ(none.columns * none.rows, 0);
}

TEST_F(TeamScreens, TheTeamLineComesFirstAndAtMostSixLinesAreMade) {
  // All counts are zero and the class limits keep their defaults, so only the team rule can make a
  // line here.
  const int32_t none[22] = {};
  struct Case {
    int32_t min, max, n;
    const char* line;  // the team line, "" for none
  } cases[] = {
      {3, 3, 3, ""},               {3, 3, 2, "728:3,%s,%s"},    {2, 1000, 1, "721:2,%s,%s"},
      {2, 5, 1, "729:2,5,%s"},     {1, 3, 4, "729:1,3,%s"},     {0, 3, 4, "722:3,%s,%s"},
      {0, 1000, 40, ""},
  };
  // The text depends on which bounds matter: 3 to 3 gives 728, 2 to 1000 gives 721 with the least
  // only, 0 to 3 gives 722 with the most only, and 2 to 5 gives 729 with both. A most of 1000 sets
  // no limit worth naming.
  for (const Case& c : cases) {
    TTeamLimits l;
    l.teamMin = c.min;
    l.teamMax = c.max;
    const auto lines = Lines(l, c.n, none);
    // An empty literal stands for no line at all. In the other cases the whole list is compared,
    // so an extra line fails too.
    if (*c.line == 0) EXPECT_TRUE(lines.empty()) << c.min << " " << c.max << " " << c.n;
    else EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.min << " " << c.max << " " << c.n;
  }
  // Each class rule, the first match of a class making its line; classes in order after the team.
  TTeamLimits l;
  // The team must be exactly 2 while 3 are passed below, so the team line takes the first of the
  // six places.
  l.teamMin = l.teamMax = 2;
  int32_t count[22] = {};
  l.classMin[1] = l.classMax[1] = 0, count[1] = 1;          // none may go: a fixed member breaks it
  l.classMin[2] = l.classMax[2] = 2, count[2] = 1;          // exactly two
  l.classMin[3] = 2, count[3] = 1;                          // at least two, no most
  l.classMin[4] = 2, l.classMax[4] = 4, count[4] = 1;       // from two to four
  l.classMax[5] = 1, count[5] = 2;                          // at most one
  l.classMin[8] = 1, l.classMax[8] = 2, count[8] = 3;       // from one to two, too many
  l.classMin[9] = 1, count[9] = 0;                          // a seventh line is not made
  // The team line and classes 1 to 5 fill the six places, so the broken rules of classes 8 and 9
  // are both left out.
  EXPECT_EQ(Lines(l, 3, count), (std::vector<std::string>{"728:2,%s,%s", "726:C1,%s,%s", "727:2,C2,%s",
                                                          "723:2,C3,%s", "725:2,4,C4", "724:1,C5,%s"}));
  // With 0 to 1000 the team line goes away and frees one place. Class 8 moves into it as the sixth
  // line, and class 9 is still cut off.
  l.teamMin = 0, l.teamMax = 1000;
  const auto six = Lines(l, 3, count);
  ASSERT_EQ(six.size(), 6u);
  EXPECT_EQ(six.back(), "725:1,2,C8");
}

TEST(TeamTexts, PlaceholdersAreFilledInOrderAndSurplusValuesChangeNothing) {
  EXPECT_EQ(FillPlaceholders(u"a %s b %s", {u"1", u"2", u"3"}), u"a 1 b 2");
  EXPECT_EQ(FillPlaceholders(u"none", {u"1"}), u"none");
  // A value holding "%s" itself is not filled again.
  EXPECT_EQ(FillPlaceholders(u"%s|%s", {u"%s", u"x"}), u"%s|x");
  // The amount is converted before it is filled in: 12000 appears as 700 points.
  EXPECT_EQ(RewardExplanation(u"gains %s points", 12000), u"gains 700 points");
  EXPECT_EQ(RewardExplanation(u"no number", 12000), u"no number");
}

TEST_F(TeamScreens, TheExchangeSortsPutTheBestFirstAndTheCurrentEntryFollows) {
  // Makes a soldier whose skills 1 to 4 add up to sum: combat goes into skill 1 and the rest into
  // skill 2. Thus person(1, 5, 9) has 5 and 4. The sum must not be below combat, or the uint8_t
  // cast would wrap.
  auto person = [](int32_t cls, int combat, int sum) {
    pjednotka p = Soldier();
    p->person.class_ = uint8_t(cls);
    p->person.skill[1] = uint8_t(combat);
    p->person.skill[2] = uint8_t(sum - combat);
    p->person.skill[3] = p->person.skill[4] = 0;
    return p->id;
  };
  const int32_t a = person(3, 2, 4), b = person(1, 5, 5), c = person(1, 5, 9), d = person(2, 1, 1);
  std::vector<TFaceEntry> entries;
  for (int32_t id : {a, b, c, d}) entries.push_back(TFaceEntry{id});
  auto order = [&] {
    std::vector<int32_t> ids;
    for (const auto& e : entries) ids.push_back(e.UnitNumber);
    return ids;
  };
  // An index into entries, not a unit number. Sorting moves the entries, so SortTeamEntries has to
  // change it to keep pointing at the same person.
  int32_t current = 0;  // a
  // By combat, c and b tie at 5 and their sums 9 and 5 decide; then come a with 2 and d with 1.
  // The current index goes from 0 to 2.
  SortTeamEntries(entries, 1, current);
  EXPECT_EQ(order(), (std::vector<int32_t>{c, b, a, d})) << "combat first, the higher sum among equals";
  EXPECT_EQ(entries[size_t(current)].UnitNumber, a);
  // By class, c and b share class 1, d has 2 and a has 3, so a moves on to index 3.
  SortTeamEntries(entries, 5, current);
  EXPECT_EQ(order(), (std::vector<int32_t>{c, b, d, a})) << "class 1 first, the higher sum among equals";
  EXPECT_EQ(entries[size_t(current)].UnitNumber, a);
}

TEST(SkillsChoices, TheFirstEntryOfAPersonAnswersAndAnUnlistedOneIsZero) {
  std::vector<TFaceEntry> entries(3);
  entries[0] = {.UnitNumber = 7, .Skill = 3};
  // Unit 7 is listed twice with different skills, 3 and 1, so the result tells which of the two
  // entries was read.
  entries[1] = {.UnitNumber = 7, .Skill = 1};
  entries[2] = {.UnitNumber = 9, .Skill = 2};
  EXPECT_EQ(SkillChoiceFor(entries, 7), 3);
  EXPECT_EQ(SkillChoiceFor(entries, 9), 2);
  EXPECT_EQ(SkillChoiceFor(entries, 8), 0);
  EXPECT_EQ(SkillChoiceFor(entries, -1), 0);
}

TEST_F(TeamScreens, AnEnemysMessagesAreDroppedButItsDialogueIsLogged) {
  ClearDialogLog();
  pjednotka own = Soldier(), enemy = Person(2, 1, 12, 12);
  // The fixture plays side 1, so this message about a unit of side 2 is not stored. Only three of
  // the four entries remain, and log[0] is the dialogue line.
  AddDialogLogEntry(enemy, u"seen", kLogUnitTask, kJumpSelectUnit, 0, 0);
  AddDialogLogEntry(enemy, u"Enemy: halt", kLogDialogue, kJumpUnit, 0, 0);
  // The 3 and 4 are ignored for a jump to a unit: the entry stores -1 and the unit's id in their
  // place. The sighting below has no unit and keeps its coordinates.
  AddDialogLogEntry(own, u"built", kLogBuilding, kJumpUnit, 3, 4);
  AddDialogLogEntry(nullptr, u"there", kLogSighting, kJumpPlace, 3, 4);
  const auto& log = DialogLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].text, u"Enemy: halt");
  EXPECT_EQ(log[1].unitOrX, -1) << "an entry about a unit points at it";
  EXPECT_EQ(log[1].y, own->id);
  EXPECT_EQ(log[2].unitOrX, 3);
  EXPECT_EQ(log[2].y, 4);
  EXPECT_FALSE(DialogLogSeparated());
  AddDialogLogEntry(nullptr, u"----", kLogDialogue, kJumpSeparator, 0, 0);
  EXPECT_TRUE(DialogLogSeparated());
}

TEST_F(TeamScreens, TheDialogueLogIsBoundedByDroppingItsOldestQuarter) {
  ClearDialogLog();
  // Each text is its own index, so the front entry later tells how many were dropped. Filling up
  // to the limit exactly drops nothing.
  for (size_t i = 0; i < kMaxDialogLogEntries; ++i)
    AddDialogLogEntry(nullptr, AnsiToWide(std::to_string(i)), kLogDialogue, kJumpNone, 0, 0);
  ASSERT_EQ(DialogLog().size(), kMaxDialogLogEntries);
  AddDialogLogEntry(nullptr, u"new", kLogDialogue, kJumpNone, 0, 0);
  // One entry too many removes a quarter at once and is then appended. With a limit of 400, for
  // example, 100 would go, 301 would remain and the front text would be "100".
  EXPECT_EQ(DialogLog().size(), kMaxDialogLogEntries - kMaxDialogLogEntries / 4 + 1);
  EXPECT_EQ(DialogLog().front().text, AnsiToWide(std::to_string(kMaxDialogLogEntries / 4)));
  EXPECT_EQ(DialogLog().back().text, u"new");
}

TEST_F(TeamScreens, AJumpCentresOnAUnitStillOnTheMapAndOnPlacesInsideIt) {
  ClearDialogLog();
  ViewSize = {200, 100};
  pjednotka own = Soldier(20, 20), gone = Soldier(22, 22);
  AddDialogLogEntry(own, u"here", kLogUnitTask, kJumpSelectUnit, 0, 0);
  AddDialogLogEntry(gone, u"gone", kLogBuilding, kJumpUnit, 0, 0);
  AddDialogLogEntry(nullptr, u"outside", kLogSighting, kJumpPlace, 500, 500);
  // The unit leaves the map after its entry was logged, so the jump has to check the unit when it
  // is made.
  gone->placed = false;
  // The origin is set last, so that any later movement comes from a jump. The next four calls (a
  // unit off the map, a place outside it, and two indexes out of range) must all leave it alone.
  ViewOrigin = {0, 0};
  JumpToDialogLogEntry(1);
  JumpToDialogLogEntry(2);
  JumpToDialogLogEntry(-1);
  JumpToDialogLogEntry(99);
  EXPECT_EQ(ViewOrigin.x, 0);
  EXPECT_EQ(ViewOrigin.y, 0);
  JumpToDialogLogEntry(0);
  EXPECT_TRUE(ViewOrigin.x != 0 || ViewOrigin.y != 0) << "the view moved to the unit";
  EXPECT_TRUE(own->selected) << "a task message selects its unit alone";
}

TEST_F(TeamScreens, SnapshotsCountTheShownSidesUnitsAndDestructionsGoToBothSides) {
  // Replaces the fixture's side 1, so that the units of side 2 are the ones counted and side 3 is
  // not shown.
  LocalPlayerSide = 2;
  ClearSideStats();
  // Snapshots and events from earlier play must be gone, as the sizes checked below are absolute.
  // The call with true then gives the sides their first snapshot.
  TakeStatSnapshot(true);
  Person(2, 1, 5, 5);
  Person(2, 1, 6, 5);
  Building(2, 0, 8, 8);
  Person(3, 1, 9, 9);
  TakeStatSnapshot(false);
  // A second period is needed to see the counts: period 1 then holds two people and one building,
  // while period 2 has just been opened and reads zero.
  TakeStatSnapshot(false);
  // A reference, so the events added further down are visible through it without fetching the
  // statistics again.
  const auto& stats = SessionRecords.statistics;
  ASSERT_EQ(stats[2].size(), 3u) << "the shown side: the first snapshot and one a period";
  EXPECT_EQ(stats[3].size(), 1u) << "a side not shown keeps its first";
  EXPECT_EQ(stats[2][1].values[kStatPeople], 2);
  EXPECT_EQ(stats[2][1].values[kStatBuildings], 1);
  EXPECT_EQ(stats[2][2].values[kStatPeople], 0) << "the newest period has no counts yet";
  // A building of side 2 destroyed by side 5.
  const int32_t killsBefore = SideKills[2][5];
  pjednotka b = Building(2, 0, 12, 12);
  AddObjectStatEvent(b, 5);
  // Both sides get an event in their newest period, and its second value is the opposite side: 5
  // for the owner, 2 for the destroyer.
  EXPECT_EQ(stats[2].back().events.back(), (std::pair<uint8_t, uint8_t>{8, 5}));
  EXPECT_EQ(stats[5].back().events.back(), (std::pair<uint8_t, uint8_t>{11, 2}));
  EXPECT_EQ(SideKills[2][5], killsBefore + 1);
  // Side -1 counts as 0; a neutral object records nothing.
  pjednotka wild = Person(0, 1, 14, 14);
  // Nation 0 is what makes the object neutral; without this line the call below would not test
  // that case.
  wild->nation = 0;
  const size_t events = stats[0].back().events.size();
  AddObjectStatEvent(wild, -1);
  EXPECT_EQ(stats[0].back().events.size(), events);
}

TEST_F(TeamScreens, TheReviewSortsVehiclesByTheChosenValueTheGreatestFirst) {
  // Speed and armour run in opposite directions, so the two sorts must give reversed orders and
  // neither can pass for the other.
  struct Row {
    int32_t speed, armour;
  } rows[] = {{30, 90}, {70, 10}, {50, 50}};
  std::vector<TFaceEntry> entries;
  for (const Row& row : rows) {
    pjednotka v = Vehicle(1, 1);
    v->speed = row.speed;
    v->armour = row.armour;
    entries.push_back(TFaceEntry{v->id});
  }
  auto speeds = [&entries] {
    std::vector<int32_t> out;
    // An entry holds only the unit's number, so the speed is read from the unit table. The speeds
    // are all different and identify the rows.
    for (const TFaceEntry& e : entries) out.push_back(UnitTable[e.UnitNumber]->speed);
    return out;
  };
  SortVehicleEntries(entries, 1);
  EXPECT_EQ(speeds(), (std::vector<int32_t>{70, 50, 30}));
  SortVehicleEntries(entries, 2);  // by defence: 90, 50, 10
  EXPECT_EQ(speeds(), (std::vector<int32_t>{30, 50, 70}));
}

TEST_F(TeamScreens, TheReviewListsEachUnitUnderItsCategoryAndDropsTheRest) {
  struct Case {
    int kind, value;  // class, control kind or building kind
    int32_t box;
  } cases[] = {{1, 1, 4},   {1, 2, 1},   {1, 5, 5},  {1, 9, 7},   {1, 16, 0},  {1, 11, -1},
               {2, 1, 12},  {2, 3, 14},  {2, 4, -1}, {2, 5, 15},
               {3, 0, 8},   {3, 8, 8},   {3, 32, 9}, {3, 28, 10}, {3, 36, 11}, {3, 35, -1}};
  // A box of -1 means that the unit is not listed, as for class 11, vehicle control 4 and building
  // kind 35. Several values may share a box: building kinds 0 and 8 both go to box 8.
  for (const Case& c : cases) {
    pjednotka u = c.kind == 1 ? Person(1, c.value) : c.kind == 2 ? Vehicle(1, c.value) : Building(1, c.value);
    EXPECT_EQ(ReviewCategory(u), c.box) << c.kind << " " << c.value;
  }
  EXPECT_EQ(ReviewCategory(nullptr), -1);
}

}  // namespace
}  // namespace zk
