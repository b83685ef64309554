// The player's game options in the profile and their application to the player's side.
#include "engine/session/UGameOptions.h"

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/foundation/URegTree.h"
#include "engine/session/USessionState.h"
#include "platform/settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zk {

namespace {

// Checks how game options travel from the stored profile to the rules of the player's side.
// LoadGameOptions fills the global GameOptions and the hints from a settings store in memory,
// StoreGameOptions writes the options back, and ApplyGameOptions passes them on. In single player
// that writes the table SideGameOptions directly, while in multiplayer it sends orders, which are
// caught in this list. The table is indexed by option first and side second.
std::vector<std::pair<std::string, int32_t>> OptionTestOrders;

class GameOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = std::make_unique<settings::MemoryStore>();
    // The raw pointer is taken before ownership moves to the settings, and may be used only until
    // the store is replaced at clean-up.
    store_ = store.get();
    settings::SetStore(std::move(store));
    ResetRegistryKeys();
    InitRegistryKeys();
    // A profile must be chosen before Store or Stored is called, as both build their path from
    // ProfileKey.
    ASSERT_TRUE(SetCurrentProfile(u"Tester"));
    ResetGameSessionState();
    std::memset(SideGameOptions, 0, sizeof SideGameOptions);
    OptionTestOrders.clear();
    // The order text is copied into a string, because a string_view does not keep its characters
    // alive.
    CommandQueueHooks.sendOrder = [](std::string_view text, int32_t sender) {
      OptionTestOrders.emplace_back(std::string(text), sender);
    };
  }
  void TearDown() override {
    CommandQueueHooks = TCommandQueueHooks{};
    ClearCommandQueue();
    IsMultiplayer = false;
    MultiPlayers.clear();
    ResetMultiplayerTables();
    LocalPlayerSide = 0;
    GameOptions = TGameOptions{};
    std::memset(SideGameOptions, 0, sizeof SideGameOptions);
    ResetGameSessionState();
    ResetRegistryKeys();
    settings::SetStore(nullptr);
  }
  void Store(const char* name, const char* value) { store_->Write(ProfileKey->KeyPath(), name, value); }
  // A missing value reads as (none), so it cannot be mistaken for one stored as empty or 0.
  std::string Stored(const char* name) { return store_->Read(ProfileKey->KeyPath(), name).value_or("(none)"); }
  settings::MemoryStore* store_ = nullptr;
};

TEST_F(GameOptionsTest, AProfileWithoutValuesTakesTheDefaults) {
  // Each field starts as the opposite of its expected default, so a field that the load leaves
  // untouched fails the test.
  GameOptions = TGameOptions{false, true, true, false, true};
  GameOptionHints().common = 9;
  LoadGameOptions();
  EXPECT_TRUE(GameOptions.autoMissionObjectives);
  EXPECT_FALSE(GameOptions.permanentStandGround);
  EXPECT_FALSE(GameOptions.runAwayWounded);
  EXPECT_TRUE(GameOptions.runAwayNonCombat);
  EXPECT_FALSE(GameOptions.runAwayVehicles);
  EXPECT_EQ(GameOptionHints().common, 0);
}

TEST_F(GameOptionsTest, StoredValuesAreReadAndStoringLeavesTheHints) {
  Store("GO_AutoMissionObjectives", "0");
  Store("GO_RunAwayWounded", "1");
  Store("GO_RunAwayNonCombat", "0");
  Store("GO_CommonHints", "16385");
  // The stored names count from 1 and the array from 0, so WeaponHints3 lands in weapons[2].
  Store("GO_WeaponHints3", "12");
  LoadGameOptions();
  EXPECT_FALSE(GameOptions.autoMissionObjectives);
  EXPECT_TRUE(GameOptions.runAwayWounded);
  EXPECT_FALSE(GameOptions.runAwayNonCombat);
  EXPECT_EQ(GameOptionHints().common, 16385);
  EXPECT_EQ(GameOptionHints().weapons[2], 12);
  GameOptions.runAwayVehicles = true;
  // The hint is changed in memory but must stay 16385 in the store. Hints that were never stored
  // must not be created either.
  GameOptionHints().common = 0;
  StoreGameOptions();
  EXPECT_EQ(Stored("GO_RunAwayVehicles"), "1");
  EXPECT_EQ(Stored("GO_PermanentStandGround"), "0");
  EXPECT_EQ(Stored("GO_AutoMissionObjectives"), "0");
  EXPECT_EQ(Stored("GO_CommonHints"), "16385");
  EXPECT_EQ(Stored("GO_WeaponHints3"), "12");
  EXPECT_EQ(Stored("GO_WeaponHints1"), "(none)");
}

TEST_F(GameOptionsTest, SinglePlayerSetsThePlayersSideOnlyOnceTheSessionIsPrepared) {
  LocalPlayerSide = 3;
  // The first field, for mission objectives, is not in the rows checked below. The other four,
  // true, false, true, true, become rows 0 to 3 with 1, 0, 1, 1.
  GameOptions = TGameOptions{true, true, false, true, true};
  ApplyGameOptions();
  // Nothing may reach the table while the session is not ready.
  for (const auto& row : SideGameOptions) EXPECT_EQ(row[3], 0);
  GameSession().ready = true;
  ApplyGameOptions();
  EXPECT_EQ(SideGameOptions[0][3], 1);
  EXPECT_EQ(SideGameOptions[1][3], 0);
  EXPECT_EQ(SideGameOptions[2][3], 1);
  EXPECT_EQ(SideGameOptions[3][3], 1);
  // A neighbouring side is checked too, to show that only the player's own column was written.
  EXPECT_EQ(SideGameOptions[0][2], 0);
  EXPECT_TRUE(OptionTestOrders.empty());
}

TEST_F(GameOptionsTest, MultiplayerSendsSideOptionOrdersExceptForSideZero) {
  GameSession().ready = true;
  IsMultiplayer = true;
  MultiPlayers = {TMultiPlayerInfo{5, "a"}, TMultiPlayerInfo{2, "b"}};
  MultiplayerTables.localPlayer = 1;
  LocalPlayerSide = 2;
  GameOptions = TGameOptions{true, false, true, false, true};
  ApplyGameOptions();
  // The size is asserted because the loop below indexes four entries and would read past the end
  // of a shorter list.
  ASSERT_EQ(OptionTestOrders.size(), 4u);
  const uint8_t options[] = {kOptionStandGround, kOptionRunAwayWounded, kOptionRunAwayNonCombat,
                             kOptionRunAwayVehicles};
  // These are the fields of GameOptions from the second on, in the same order as the option codes
  // above.
  const int32_t values[] = {0, 1, 0, 1};
  for (size_t i = 0; i < 4; ++i) {
    TCommandRecord r;
    // Decoding is asserted, since the fields of the record mean nothing if it fails.
    ASSERT_TRUE(DecodeCommandString(OptionTestOrders[i].first, r));
    EXPECT_EQ(r.code, kCodeSideOption);
    EXPECT_EQ(r.option, options[i]);
    EXPECT_EQ(r.sideA, 2);
    EXPECT_EQ(r.value, values[i]);
    EXPECT_EQ(OptionTestOrders[i].second, 2);
  }
  // The table itself waits for the orders.
  for (const auto& row : SideGameOptions) EXPECT_EQ(row[2], 0);
  // The four orders from before are removed, so an empty list proves that side 0 sent none.
  OptionTestOrders.clear();
  LocalPlayerSide = 0;
  ApplyGameOptions();
  EXPECT_TRUE(OptionTestOrders.empty());
}

}  // namespace
}  // namespace zk
