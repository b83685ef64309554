// The message lines, their templates, the clock text and the settling of a failed check.
#include "engine/session/UMessageLines.h"

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UOrderExecution.h"
// The tests of this folder are compiled together and one of them sees the special-hex table's
// variable of the same name as the query declared here, which these tests never call.
#define SpecialHexCount SpecialHexCountQueryUnused
#include "engine/behaviour/UWorldQueries.h"
#undef SpecialHexCount
#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/session/USessionState.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

std::vector<TMessageElement> MessageTestElements;
int32_t MessageTestTick = 0;
int32_t MessageTestLost = 0;
int32_t MessageTestDumps = 0;

TMessageElement Text(const std::u16string& t) { return {t, 0}; }
TMessageElement Number(int32_t n) { return {std::u16string(u"x") + char16_t(u'0' + n % 10), n}; }

class MessageLines : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameSessionState();
    CounterTexts().Clear();
    for (const char16_t* line : {u"FIRST", u"first %d", u"SCORE", u"   Side %d has %d points", u"TWO",
                                 u"%d-%d", u"NAME", u"%p says %s", u"TIME", u"%t left%", u"AGAIN",
                                 u"%c%d and %x again", u"COLOUR", u"%cside"})
      CounterTexts().Add(line);
    MessageTestElements.clear();
    MessageTestTick = 0;
    MessageTestLost = MessageTestDumps = 0;
    MessageLineHooks.displayStrings = [](std::vector<TMessageElement>& out) { out = MessageTestElements; };
    MessageLineHooks.lostInMultiplayer = [] { ++MessageTestLost; };
    MessageLineHooks.dumpSyncLog = [] { ++MessageTestDumps; };
    WorldQueryHooks.currentTick = [] { return MessageTestTick; };
    ResetOrderExecution();
    SyncLogWritten() = false;
  }
  void TearDown() override {
    MessageLineHooks = TMessageLineHooks{};
    ResetWorldQueryHooks();
    ResetOrderExecution();
    IsMultiplayer = false;
    MultiPlayers.clear();
    ResetMultiplayerTables();
    CounterTexts().Clear();
    ResetGameSessionState();
  }
  static std::vector<std::u16string> Lines() {
    const TGameSessionState& s = GameSession();
    return {s.messageLines.begin(), s.messageLines.begin() + s.messageLineCount};
  }
  // Four players of sides 1..4; each reports its value for the check of tick 500.
  static void ReportCheck(const std::vector<uint32_t>& values) {
    IsMultiplayer = true;
    MultiPlayers.clear();
    for (int side = 1; side <= static_cast<int>(values.size()); ++side)
      MultiPlayers.push_back(TMultiPlayerInfo{side, "p" + std::to_string(side)});
    for (size_t slot = 0; slot < values.size(); ++slot) {
      TCommandString text;
      ASSERT_TRUE(WriteCheckReport(0, 500, static_cast<int32_t>(slot), values[slot], text));
      ExecuteCommandString(text.View(), static_cast<int32_t>(slot) + 1);
    }
  }
};

TEST(GameTime, CountsThirtyFiveTicksASecond) {
  const struct {
    int32_t ticks;
    const char* text;
  } cases[] = {{4200, "2:00"}, {126035, "1:00:01"}, {-70, "-0:02"}, {0, "0:00"}, {34, "0:00"},
               {2099, "0:59"}, {125999, "59:59"}, {INT32_MIN, "-17043:31:15"}};
  for (const auto& c : cases) EXPECT_EQ(FormatGameTime(c.ticks), c.text) << c.ticks;
}

TEST_F(MessageLines, TemplatesTakeTheElementsAfterTheirKeyAsArguments) {
  const struct {
    std::vector<TMessageElement> elements;
    std::vector<std::u16string> lines;
  } cases[] = {
      // Two codes, two arguments: one line; the arguments are not lines of their own.
      {{Text(u"#SCORE"), Number(5), Number(12)}, {u"^FFFFFFSide 5 has 12 points"}},
      // One argument for two codes: the second takes its default.
      {{Text(u"#TWO"), Number(5)}, {u"^FFFFFF5-0"}},
      // A missing key takes the first line of the list.
      {{Text(u"#NONE"), Number(3), Text(u"after")}, {u"^FFFFFFFIRST", u"x3", u"after"}},
      // A "%" at the end stays; the defaults of every code without an argument.
      {{Text(u"#TIME"), Number(4200)}, {u"^FFFFFF2:00 left%"}},
      {{Text(u"#TIME")}, {u"^FFFFFF0:00 left%"}},
      {{Text(u"#COLOUR")}, {u"^FFFFFF^FFFFFFside"}},
      // An unknown code repeats the previous replacement without taking an argument.
      {{Text(u"#AGAIN"), Number(-1), Number(7), Text(u"next")}, {u"^FFFFFF^FFFFFF7 and 7 again", u"next"}},
      // Inserted texts are never expanded again, whatever codes they hold.
      {{Text(u"#NAME"), Number(9), Text(u"%d%d %s")}, {u"^FFFFFF9 says %d%d %s"}},
  };
  for (const auto& c : cases) {
    MessageTestElements = c.elements;
    UpdateMessageLines();
    EXPECT_EQ(Lines(), c.lines) << c.lines.front().size();
  }
}

TEST_F(MessageLines, APlayerNameWithCodesStaysAsItIs) {
  IsMultiplayer = true;
  MultiPlayers = {TMultiPlayerInfo{2, "%x%x"}};
  MessageTestElements = {Text(u"#NAME"), Number(2), Text(u"hello")};
  UpdateMessageLines();
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"^FFFFFF%x%x says hello"}));
}

TEST_F(MessageLines, FifteenLinesOfBoundedLength) {
  for (int i = 0; i < 16; ++i) MessageTestElements.push_back(Text(u"line " + std::u16string(1, u'a' + i)));
  UpdateMessageLines();
  ASSERT_EQ(GameSession().messageLineCount, 15);
  EXPECT_EQ(GameSession().messageLines[14], u"line o");
  // A long text, alone or inserted many times, is cut.
  CounterTexts().Add(u"LONG");
  CounterTexts().Add(u"%s%s%s%s%s%s%s%s");
  const std::u16string big(400, u'w');
  MessageTestElements = {Text(big + big), Text(u"#LONG")};
  for (int i = 0; i < 8; ++i) MessageTestElements.push_back(Text(big));
  UpdateMessageLines();
  ASSERT_EQ(GameSession().messageLineCount, 2);
  EXPECT_EQ(GameSession().messageLines[0].size(), kMaxMessageLineLength);
  EXPECT_EQ(GameSession().messageLines[1].size(), kMaxMessageLineLength);
  // No value, no lines.
  MessageTestElements.clear();
  UpdateMessageLines();
  EXPECT_EQ(GameSession().messageLineCount, 0);
}

TEST_F(MessageLines, APendingCheckHidesTheScriptsLinesInMultiplayer) {
  MessageTestElements = {Text(u"mine")};
  ReportCheck({7, 9});
  ASSERT_NE(PendingCheck(), nullptr);
  UpdateMessageLines();
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"^FFFFFFSynchronization lost"}));
  IsMultiplayer = false;
  UpdateMessageLines();
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"mine"}));
}

TEST_F(MessageLines, TheMajorityDecidesMoreThanAHundredTicksAfterTheCheck) {
  const struct {
    std::vector<uint32_t> values;
    int32_t local;
    bool lost;
  } cases[] = {
      {{7, 7, 9, 9}, 2, true},   // counts 2, 2, 2, 2: the first player's 7 wins
      {{7, 7, 9, 9}, 0, false},
      {{9, 7, 7, 5}, 0, true},   // 7 is held by two
      {{9, 7, 7, 5}, 2, false},
  };
  for (const auto& c : cases) {
    ResetOrderExecution();
    SyncLogWritten() = false;
    MessageTestLost = MessageTestDumps = 0;
    MultiplayerTables.localPlayer = c.local;
    MessageTestTick = 520;
    ReportCheck(c.values);
    ASSERT_NE(PendingCheck(), nullptr);
    for (MessageTestTick = 520; MessageTestTick <= 600; ++MessageTestTick) CheckMultiplayerSync();
    EXPECT_EQ(MessageTestLost, 0);
    EXPECT_NE(PendingCheck(), nullptr);
    MessageTestTick = 601;
    CheckMultiplayerSync();
    EXPECT_EQ(MessageTestLost, c.lost ? 1 : 0);
    EXPECT_EQ(PendingCheck() == nullptr, !c.lost);
    EXPECT_EQ(SyncLogWritten(), c.lost);
    EXPECT_EQ(MessageTestDumps, 1);  // one dump for one pending check
  }
}

TEST_F(MessageLines, APlayerThatNeverReportedCountsWithZero) {
  // Players 1 and 2 report 5; player 3 is silent past the expiry, and its 0 loses.
  IsMultiplayer = true;
  MultiPlayers = {TMultiPlayerInfo{1, "a"}, TMultiPlayerInfo{2, "b"}, TMultiPlayerInfo{3, "c"}};
  for (int32_t slot : {0, 1}) {
    MessageTestTick = slot == 0 ? 520 : 2700;
    TCommandString text;
    ASSERT_TRUE(WriteCheckReport(0, 500, slot, 5, text));
    ExecuteCommandString(text.View(), slot + 1);
  }
  ASSERT_NE(PendingCheck(), nullptr);
  MultiplayerTables.localPlayer = 2;
  CheckMultiplayerSync();
  EXPECT_EQ(MessageTestLost, 1);
  MultiplayerTables.localPlayer = 1;
  CheckMultiplayerSync();
  EXPECT_EQ(PendingCheck(), nullptr);
}

// Player 3's value for the check of tick 500 never comes, and no later report of that tick comes
// either: the check expires all the same, at the first tick after its 2100 ticks, and as its
// tick is long past, the majority decides at once: player 3, whose 0 loses, sees the
// synchronization lost and its game ends; for the others the check is settled and gone, so it
// does not expire again.
TEST_F(MessageLines, ACheckThatNeverCompletesExpiresWithoutAnotherReport) {
  for (const int32_t local : {0, 2}) {
    SCOPED_TRACE(local);
    ResetOrderExecution();
    SyncLogWritten() = false;
    MessageTestLost = 0;
    IsMultiplayer = true;
    MultiPlayers = {TMultiPlayerInfo{1, "a"}, TMultiPlayerInfo{2, "b"}, TMultiPlayerInfo{3, "c"}};
    MultiplayerTables.localPlayer = local;
    MessageTestTick = 520;
    for (int32_t slot : {0, 1}) {
      TCommandString text;
      ASSERT_TRUE(WriteCheckReport(0, 500, slot, 5, text));
      ExecuteCommandString(text.View(), slot + 1);
    }
    for (; MessageTestTick <= 2600; ++MessageTestTick) CheckMultiplayerSync();
    EXPECT_EQ(MessageTestLost, 0) << "expired before its time";
    EXPECT_NE(CheckRecords(), nullptr);
    CheckMultiplayerSync();
    EXPECT_EQ(MessageTestLost, local == 2 ? 1 : 0) << "the check that never completed was not settled";
    for (++MessageTestTick; MessageTestTick <= 3000; ++MessageTestTick) CheckMultiplayerSync();
    UpdateMessageLines();
    if (local == 2) {
      EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"^FFFFFFSynchronization lost"}));
      continue;
    }
    EXPECT_EQ(MessageTestLost, 0);
    EXPECT_EQ(PendingCheck(), nullptr);
    EXPECT_EQ(CheckRecords(), nullptr) << "the settled check is kept";
    EXPECT_TRUE(Lines().empty());
  }
}

// A dedicated server's game: the server is player 0 without a side. Its own check values count
// like every player's, so a check completes, equal values free it, and a player whose world
// differs from the server's and the other player's loses the game.
TEST_F(MessageLines, TheServersOwnValuesCountInAServerGame) {
  IsMultiplayer = true;
  MultiPlayers = {TMultiPlayerInfo{0, "SERVER"}, TMultiPlayerInfo{1, "a"}, TMultiPlayerInfo{2, "b"}};
  auto report = [](int32_t checkTick, int32_t slot, uint32_t value, int32_t sender) {
    TCommandString text;
    ASSERT_TRUE(WriteCheckReport(0, checkTick, slot, value, text));
    ExecuteCommandString(text.View(), sender);
  };
  MessageTestTick = 30;
  for (int32_t slot : {0, 1, 2}) report(20, slot, 5, slot + 1);
  EXPECT_EQ(CheckRecords(), nullptr) << "the check of equal values did not complete";
  EXPECT_EQ(PendingCheck(), nullptr);
  // The server cannot report for another slot.
  report(40, 2, 9, 1);
  EXPECT_EQ(CheckRecords(), nullptr);
  for (int32_t slot : {0, 1, 2}) report(40, slot, slot == 2 ? 9 : 7, slot + 1);
  ASSERT_NE(PendingCheck(), nullptr) << "the differing value was not noticed";
  MessageTestTick = 141;
  MultiplayerTables.localPlayer = 1;
  CheckMultiplayerSync();
  EXPECT_EQ(MessageTestLost, 0);
  EXPECT_EQ(PendingCheck(), nullptr);
  for (int32_t slot : {0, 1, 2}) report(60, slot, slot == 2 ? 9 : 7, slot + 1);
  MessageTestTick = 161;
  MultiplayerTables.localPlayer = 2;
  CheckMultiplayerSync();
  EXPECT_EQ(MessageTestLost, 1) << "the player whose world differs plays on";
}

}  // namespace
}  // namespace zk
