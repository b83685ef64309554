// The multiplayer check value and the state log.
#include "engine/graphics/USyncLog.h"

#include "engine/behaviour/TCommandString.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/foundation/URandom.h"
#include "engine/world/UUnitTable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace zk {
namespace {

// Stands in for the game clock: the currentTick hook returns it, and tests set it or use it as a
// loop variable to reach a given tick.
int32_t SyncTestTick = 0;
std::vector<std::pair<std::string, int32_t>> SyncTestSent;

class SyncLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUnitTable();
    ResetRandomStreams();
    SeedRandomStreams(1234);
    ResetSideFlagTables();
    std::memset(SideGameOptions, 0, sizeof SideGameOptions);
    ClearSyncLog();
    SyncTestTick = 0;
    SyncTestSent.clear();
    SyncLogHooks = TSyncLogHooks{};
    SyncLogHooks.currentTick = [] { return SyncTestTick; };
    SyncLogHooks.sendOrder = [](std::string_view text, int32_t sender) {
      SyncTestSent.emplace_back(std::string(text), sender);
    };
    // Only persons get task codes; the two letters given here come out as "M w" in the state line.
    SyncLogHooks.taskCodes = [](const tclovek* u, std::string& codes) {
      if (u->kind == kKindPerson) codes = "Mw";
    };
    MultiplayerTables.localPlayer = 2;
  }
  void TearDown() override {
    ResetUnitTable();
    // Hooks and tables are global, so what one test sets would otherwise carry over into other
    // tests of the same program.
    SyncLogHooks = TSyncLogHooks{};
    ResetMultiplayerTables();
    IsMultiplayer = false;
    ClearSyncLog();
  }
  static pjednotka Place(uint8_t kind, int32_t x, int32_t y) {
    TCreationBlock b;
    b.side = 1;
    b.nation = 2;
    b.lives = 1000;
    b.x = x;
    b.y = y;
    // Crates pass -1 where other kinds pass 0; a test later reaches its crate through CrateList,
    // not through UnitTable.
    pjednotka u = NewUnitRecord(b, kind, kind == kKindCrate ? -1 : 0);
    u->placed = true;
    u->x = x;
    u->y = y;
    return u;
  }
};

TEST_F(SyncLog, CoversTheSimulationButNothingDrawingSoundOrTheSelectionChanges) {
  pjednotka person = Place(kKindPerson, 3, 4);
  Place(kKindVehicle, 5, 6);
  Place(kKindBuilding, 7, 8);
  Place(kKindCrate, 9, 10);
  const uint32_t base = SyncCheckValue();
  using TChange = std::function<void()>;
  const TChange unseen[] = {
      [&] { person->drawX += 5; person->drawZ = 3; },
      [&] { person->selected = true; person->selectionCount = 2; person->selGroup = 4; },
      [&] { person->soundSlots[1] = 9; person->animState1 = 2; person->uiTimes[2] = 77; },
  };
  for (const auto& change : unseen) {
    change();
    EXPECT_EQ(SyncCheckValue(), base);
  }
  const TChange seen[] = {
      [&] { person->lives -= 1; },
      [&] { person->x += 1; },
      [&] { person->action = 3; },
      [&] { person->plan = 0x21; },
      [&] { UnitTable[2]->placed = false; },
      [&] { CrateList->unit->x += 1; },
  };
  // These changes pile up, so each value is compared with the one just before it. Against base, a
  // change that had no effect would still pass on the strength of an earlier one.
  uint32_t previous = base;
  for (const auto& change : seen) {
    change();
    const uint32_t now = SyncCheckValue();
    EXPECT_NE(now, previous);
    previous = now;
  }
}

TEST_F(SyncLog, StreamsOfDrawingSoundFacesAndInterfaceDoNotEnter) {
  const uint32_t base = SyncCheckValue();
  for (int stream = 1; stream <= RandomStreamCount; ++stream) {
    // The draw moves the stream's seed. It is saved and put back so that the next stream starts
    // again from base.
    const int32_t seed = RandomSeeds[stream];
    RandomStream(stream, 100);
    // An excluded stream must leave the value equal and any other must change it; one equality
    // checks both directions.
    EXPECT_EQ(SyncCheckValue() == base, SyncExcludedStream(stream)) << "stream " << stream;
    SetRandomStreamSeed(stream, seed);
  }
  for (int stream : {2, 3, 4, 7, 8, 9, 10, 13, 17, 18, 19, 20, 21}) EXPECT_TRUE(SyncExcludedStream(stream));
  for (int stream : {1, 5, 6, 11, 12, 14, 15, 16, 22}) EXPECT_FALSE(SyncExcludedStream(stream));
}

TEST_F(SyncLog, SideFlagsEnterFromTick100) {
  // Ticks 99 and 100 lie on the two sides of the limit: at 99 both comparisons must be false, at
  // 100 both true.
  for (int32_t tick : {99, 100}) {
    SyncTestTick = tick;
    std::memset(SideGameOptions, 0, sizeof SideGameOptions);
    const uint32_t off = SyncCheckValue();
    SideGameOptions[2][3] = 1;  // side 3 runs away with non-combat units
    EXPECT_EQ(SyncCheckValue() != off, tick == 100) << tick;
    SideGameOptions[2][3] = 0;
    SideFlagA[4] = 0;  // side 4 leaves
    EXPECT_EQ(SyncCheckValue() != off, tick == 100) << tick;
    SideFlagA[4] = 1;
  }
  // The same flag moved to another option gives another value.
  SideGameOptions[0][1] = 1;
  const uint32_t standGround = SyncCheckValue();
  SideGameOptions[0][1] = 0;
  SideGameOptions[1][1] = 1;
  EXPECT_NE(SyncCheckValue(), standGround);
}

TEST_F(SyncLog, StateLinesOfOneTick) {
  SyncTestTick = 7;
  pjednotka p = Place(kKindPerson, 3, 4);
  p->person.class_ = 2;
  p->person.skill[1] = 3;
  p->person.skill[4] = 4;
  p->state = 1;
  p->dir = 5;
  p->action = 12;
  p->actionDone = 6;
  p->actionTotal = 40;
  p->plan = 0x1A;
  p->nervousness = 9;
  SideGameOptions[0][2] = 1;
  SideFlagA[5] = 0;
  const std::vector<std::string> lines = SyncStateLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("7: Rand ", 0), 0u);
  EXPECT_NE(lines[0].find(" + + "), std::string::npos);  // streams 2 and 3 left out
  EXPECT_EQ(lines[1], "7: Searchcredits 0, first 0,  specs 0,  bases 0");
  // Side 5's flag is 0, so its digit is missing after LS; option 0 set for side 2 gives the plus
  // in second place after HF.
  EXPECT_EQ(lines[2], "7: LS 1234678 HF -+----- RW ------- RN ------- RV -------");
  EXPECT_EQ(lines[3], "7: Human 1 (2;7) /1/2; XYS:3,4,1; L1000 z5");
  // Action 12 with 6 of 40 done comes first, then the plan 0x1A as decimal 26, later the task
  // codes and, after the bar, the nervousness.
  EXPECT_EQ(lines[4], "7:  12.6.40 P26 +10+1 M w |9");
}

TEST_F(SyncLog, ReportsEveryTwentyTicksAsACheckOrder) {
  IsMultiplayer = true;
  // Reports fall on ticks 5, 25, 45 and so on; stopping at 44 keeps the count at two.
  for (SyncTestTick = 1; SyncTestTick <= 44; ++SyncTestTick) SyncLogTick();  // ticks 5 and 25
  ASSERT_EQ(SyncTestSent.size(), 2u);
  EXPECT_EQ(SyncTestSent[1].second, 3);  // the local player's number
  TCommandRecord r;
  ASSERT_TRUE(DecodeCommandString(SyncTestSent[1].first, r));
  EXPECT_EQ(r.code, kCodeCheckReport);
  EXPECT_EQ(r.checkTick, 25);
  EXPECT_EQ(r.player, 2);
  // The loop left the tick at 45; it goes back to the reported one before the value is worked out
  // again. The two can match because nothing else that the value covers has changed since.
  SyncTestTick = 25;
  EXPECT_EQ(r.checkValue, SyncCheckValue());
  // No report outside multiplayer.
  IsMultiplayer = false;
  SyncTestSent.clear();
  // 65 is a reporting tick too, so only the multiplayer flag can keep the list empty.
  SyncTestTick = 65;
  SyncLogTick();
  EXPECT_TRUE(SyncTestSent.empty());
}

TEST_F(SyncLog, DumpWritesTheLoggedLinesOldestFirstAndEmptiesTheRing) {
  namespace stdfs = std::filesystem;
  // The process number in the name keeps test programs that run side by side out of each other's
  // folder.
  const stdfs::path dir = stdfs::temp_directory_path() / ("zk_synclog_" + std::to_string(getpid()));
  stdfs::create_directories(dir);
  InitLogChannels(dir.string());
  IsMultiplayer = true;
  for (SyncTestTick = 1; SyncTestTick <= 3; ++SyncTestTick) SyncLogTick();
  // Without units each tick logs three lines, so three ticks give nine.
  EXPECT_EQ(SyncLogLineCount(), 9);
  DumpSyncLog();
  EXPECT_EQ(SyncLogLineCount(), 0);
  const std::string name = LogFileName(LogVesk);
  DoneLogChannels();
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  const size_t first = log.find("1: Rand"), second = log.find("2: Rand"), third = log.find("3: LS");
  EXPECT_NE(log.find("DUMPED: "), std::string::npos);
  EXPECT_NE(log.find(std::string(68, '-')), std::string::npos);
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  // A full ring keeps the newest 10000 lines and starts with the oldest of them.
  InitLogChannels(dir.string());
  for (SyncTestTick = 1; SyncTestTick <= 3400; ++SyncTestTick) SyncLogTick();
  EXPECT_EQ(SyncLogLineCount(), kSyncRingLines);
  DumpSyncLog();
  DoneLogChannels();
  std::ifstream again(name, std::ios::binary);
  std::string line, firstKept, lastKept;
  while (std::getline(again, line)) {
    if (line.rfind("DUMPED: ", 0) == 0) firstKept.clear();  // the lines of the last dump
    else if (line.find(": ") != std::string::npos) {
      if (firstKept.empty()) firstKept = line;
      lastKept = line;
    }
  }
  // Each tick logs three lines: 3400 x 3 = 10200, and 10000 stay. The 200 dropped are ticks 1 to
  // 66 (198 lines) and the first two lines of tick 67, so its third line, LS, is the oldest left.
  EXPECT_EQ(firstKept.rfind("67: LS", 0), 0u) << firstKept;  // 200 of 10200 lines went
  EXPECT_EQ(lastKept.rfind("3400: LS", 0), 0u) << lastKept;
  stdfs::remove_all(dir);
}

}  // namespace
}  // namespace zk
