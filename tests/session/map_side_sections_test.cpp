/*
 * Covers the parts of a map save that belong to sides and the session: attitudes, techs, bases and
 * their pools, sight, objectives, commanders and the debriefing statistics. Some tests fill the
 * globals, write an image and read it back, others load short hand-written texts and compare the
 * message or the resulting state. Reading goes back into the same globals that the writer took its
 * values from, so checks after a read look at SessionRecords, Bases and Pools directly.
 */
#include <gtest/gtest.h>

#include "engine/foundation/UGameState.h"
#include "engine/session/SMapSideSections.h"
#include "engine/session/SSessionRecords.h"
#include "engine/world/UBases.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/USight.h"
#include "tests/session/map_state_fixture.h"

namespace zk::map_state_test {
namespace {

const std::string kSideMapSize = "MAIN_DEFINITIONS SIZE 6 4 END_OF_MAIN_DEFINITIONS\n";

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search resumes one character after the last hit, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(MapStateTest, SideAndSessionStateSurvivesBothForms) {
  BuildEveryKindWorld();
  for (bool binary : {false, true}) {
    BuildEveryKindWorld();
    ReadMapImage(WriteMapImage(binary), binary);
    EXPECT_EQ(SideAttitudes[1][3], 1);
    EXPECT_EQ(SideAttitudes[4][2], 0);
    // BuildEveryKindWorld leaves this pair alone, so it shows that an untouched attitude keeps its
    // value of 2.
    EXPECT_EQ(SideAttitudes[2][4], 2);
    EXPECT_TRUE(SessionRecords.alliedVictory[3]);
    EXPECT_EQ(TechStates[5][2].researched, 1);
    EXPECT_EQ(TechStates[7][1].enabled, 0);
    EXPECT_EQ(TechStates[9][3].value, 450);
    EXPECT_TRUE(SessionRecords.artifactResearch[4]);
    EXPECT_EQ(SideAvailability[12][2], 0);
    EXPECT_EQ(SideSlots15[3][4].b, -2);
    ASSERT_EQ(SessionRecords.objectives.size(), 2u);
    EXPECT_EQ(SessionRecords.objectives[1].text, u"Take \u0160ilo's oil");
    ASSERT_EQ(PoolCount, 2);
    EXPECT_EQ(Pools[1]->oil, 5);
    EXPECT_EQ(Pools[1]->cans, 0);
    ASSERT_EQ(BaseCount, 1);
    EXPECT_EQ(Bases[1].pool, Pools[2]);
    // The fixture gives pool 2 no side of its own; the 2 is that of the base it belongs to.
    EXPECT_EQ(Pools[2]->side, 2);
    ASSERT_NE(SightSources, nullptr);
    EXPECT_EQ(SightSources->x, 4);
    ASSERT_NE(SightSources->next, nullptr);
    EXPECT_EQ(SightSources->next->ticks, 40);
    EXPECT_EQ(SessionRecords.groups[3].units, (std::vector<int16_t>{4, 9}));
    EXPECT_EQ(SessionRecords.viewExtra[1], 12);
    EXPECT_TRUE(SessionRecords.exclamationsOff);
    EXPECT_EQ(SessionRecords.commanders[5].id, 261);
    ASSERT_EQ(SessionRecords.statistics[1].size(), 7u);
    // Entry 5 differs from its neighbours only by its events or its values, so it must not be
    // folded into a run of repeats.
    EXPECT_EQ(SessionRecords.statistics[1][5].events, (std::vector<std::pair<uint8_t, uint8_t>>{{3, 200}}));
    EXPECT_EQ(SessionRecords.statistics[1][6].values[2], 4);
  }
}

TEST_F(MapStateTest, DebriefingCompression) {
  BuildFlatMap(4, 4);
  TStatSnapshot a;
  a.values[0] = 7;
  // A run is stored as its first line and a count of repeats, and one COPY holds at most 32767.
  // The 39999 repeats here therefore become 32767 and 7232.
  SessionRecords.statistics[2].assign(40000, a);
  SessionRecords.statistics[3].assign(10, a);
  // Snapshots with nothing in them are written as a bare LINES, and repeats of them are counted in
  // the same way.
  SessionRecords.statistics[4] = {TStatSnapshot{}, TStatSnapshot{}, TStatSnapshot{}};
  const std::string text = LinesOf(WriteMapImage(false));
  const size_t side2 = text.find("SIDE 2 10\n");
  const size_t side3 = text.find("SIDE 3 10\n");
  const size_t side4 = text.find("SIDE 4 10\n");
  ASSERT_NE(side4, std::string::npos);
  EXPECT_EQ(text.substr(side2, side3 - side2),
            "SIDE 2 10\n  LINE 7 0 0 0 0 0 0 0 0 0\n  COPY 32767\n  COPY 7232\n");
  EXPECT_EQ(text.substr(side3, side4 - side3), "SIDE 3 10\n  LINE 7 0 0 0 0 0 0 0 0 0\n  COPY 9\n");
  // The three lines expected here are 10, 8 and 9 characters long, which makes the 27.
  EXPECT_EQ(text.substr(side4, 27), "SIDE 4 10\n  LINES\n  COPY 2\n");
  for (bool binary : {false, true}) {
    // The text goes first, so the binary image of the second pass is written from what the text
    // reader produced.
    ReadMapImage(binary ? WriteMapImage(true) : TextImage(text), binary);
    EXPECT_EQ(SessionRecords.statistics[2].size(), 40000u);
    EXPECT_EQ(SessionRecords.statistics[2].back().values[0], 7);
    EXPECT_EQ(SessionRecords.statistics[4].size(), 3u);
  }
  // Older layouts are read past.
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "DEBRIEFING SIDE 1 14 LINE 1 2 3 4 5 6 7 8 9 10 11 12 13 14 LINES COPY 3 "
                                "END_OF_DEBRIEFING"),
            "");
  // The line of 14 numbers and its copies are consumed without an error but leave no snapshots,
  // since the current layout has 10 numbers a line.
  EXPECT_TRUE(SessionRecords.statistics[1].empty());
}

TEST_F(MapStateTest, CommanderSlots) {
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "MC_COMMANDS IDENT 259 0 END_OF_MC_COMMANDS"), "");
  // The slot is the identifier less 256, so 259 lands in slot 3, and the count becomes 4 to take
  // in slots 0 to 3.
  EXPECT_EQ(SessionRecords.commanders[3].id, 259);
  EXPECT_EQ(SessionRecords.commanderCount, 4);
  // An identifier below 256 is not reduced, as the message shows by naming slot 200 itself.
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "MC_COMMANDS IDENT 200 0 END_OF_MC_COMMANDS"),
            "Value out of range: commander slot 200 at line 2 of map");
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "MC_COMMANDS IDENT 5 3 END_OF_MC_COMMANDS"),
            "Commander records cannot be read at line 2 of map");
}

TEST_F(MapStateTest, BasesOfTheOlderLayout) {
  // There are no POOL records in this layout, so the reader makes a pool for each base under the
  // base's own number and gives it the base's side.
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "BASES BASE 1 SIDE 2 BASE 2 SIDE 3 END_OF_BASES"), "");
  ASSERT_EQ(BaseCount, 2);
  ASSERT_EQ(PoolCount, 2);
  EXPECT_EQ(Bases[1].pool, Pools[1]);
  EXPECT_EQ(Bases[2].pool, Pools[2]);
  EXPECT_EQ(Pools[2]->side, 3);
  EXPECT_EQ(Pools[2]->cans, 0);
}

TEST_F(MapStateTest, ObjectivesKeepTheirCharactersAndHeadings) {
  for (bool binary : {false, true}) {
    BuildFlatMap(4, 4);
    // The section numbers run 1, 1, 3, 2. A heading is added whenever the number changes, in list
    // order and without sorting, so four objectives and three headings make seven lines.
    SessionRecords.objectives = {{u"Защитите базу", 1, "a", 'O'},
                                 {u"b", 1, "b", 'N'},
                                 {u"c", 3, "c", 'O'},
                                 {u"d", 2, "d", 'F'}};
    ReadMapImage(WriteMapImage(binary), binary);
    ASSERT_EQ(SessionRecords.objectives.size(), 4u);
    EXPECT_EQ(SessionRecords.objectives[0].text, u"Защитите базу");
    // An objective saved as 'N' is 'O' after the load, while its display line below still starts
    // with 'N'. The lines must therefore be made before the status is changed.
    EXPECT_EQ(SessionRecords.objectives[1].status, 'O');
    const auto& lines = SessionRecords.objectiveLines;
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0][0], u'T');
    // A display line is the status letter followed by the text; headings start with 'T' instead.
    EXPECT_EQ(lines[2], u"Nb");
    EXPECT_EQ(lines[3][0], u'T');
    EXPECT_EQ(lines[5][0], u'T');
    EXPECT_EQ(lines[6], u"Fd");
  }
  EXPECT_EQ(ObjectiveTextToSaved(u"plain"), "plain");
  // This shorter form has only a count and the texts, and its objectives end up with status 'O'.
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "MISSION_OBJECTIVES 2 one two"), "");
  EXPECT_EQ(SessionRecords.objectives[1].text, u"two");
  EXPECT_EQ(SessionRecords.objectives[1].status, 'O');
}

TEST_F(MapStateTest, SideSectionErrors) {
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "USER_INTERFACE MASHA_FLAG 3 T T END_OF_USER_INTERFACE"), "Load error. (Excl.) at line 2 of map");
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "DEBRIEFING SIDE 0 12 END_OF_DEBRIEFING"), "Load debriefing error. at line 2 of map");
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "DEBRIEFING LINES END_OF_DEBRIEFING"), "Keyword 'SIDE' expected at line 2 of map");
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "ATTITUDES PARAMS 9 END_OF_ATTITUDES"), "Value out of range: 9 is not in 0 to 8 at line 2 of map");
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "TECHS PARAMS 73 8 END_OF_TECHS"), "Value out of range: 73 is not in 0 to 72 at line 2 of map");
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "BASES BASE 51 END_OF_BASES"), "Value out of range: 51 is not in 1 to 50 at line 2 of map");
  // An amount belongs to the pool named before it, so CANS with no POOL ahead of it is refused.
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "BASES CANS 5.0 END_OF_BASES"), "Keyword 'POOL' expected at line 2 of map");
  EXPECT_EQ(LoadErrorOf(kSideMapSize + "USER_INTERFACE NUMBERED_GROUP 10 0 0 END_OF_USER_INTERFACE"),
            "Value out of range: 10 is not in 0 to 9 at line 2 of map");
  // None of the refused texts leaves a base behind.
  EXPECT_EQ(BaseCount, 0);
}

TEST_F(MapStateTest, PoolAmountsAreWrittenWhenSet) {
  BuildFlatMap(4, 4);
  Pools[1] = new MaterialPool{};
  Pools[1]->oil = 5;
  PoolCount = 1;
  const std::string text = LinesOf(WriteMapImage(false));
  EXPECT_NE(text.find("  POOL 1\n    OIL 5.0\n\n"), std::string::npos) << text;
  // An amount of zero is left out of the text altogether. The round trip of the full world shows
  // that a missing amount reads back as 0.
  EXPECT_EQ(Count(text, "CANS"), 0u);
}

}  // namespace
}  // namespace zk::map_state_test
