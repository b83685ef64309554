// The one-time start-up of the game data.
#include "engine/session/UGameSession.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace zk {
namespace {

std::vector<int32_t>& ReportedSteps() {
  static std::vector<int32_t> steps;
  return steps;
}

TEST(GameSessionData, LoadsTheRuleTablesOnceWithItsLoadingSteps) {
  ResetRuleTables();
  GameSessionDataLoaded() = false;
  ReportedSteps().clear();
  const TLoadingStatusHandler saved = std::exchange(
      LoadingStatusHook, [](int32_t step, const std::string&) { ReportedSteps().push_back(step); });
  SetGameDataFolder(std::filesystem::path(ZK_SOURCE_DIR) / "data/sample/Data1");
  InitGameSessionData();
  EXPECT_EQ(highestSide, 8);
  EXPECT_GE(highestBuilding, 21);
  EXPECT_EQ(ReportedSteps(), (std::vector<int32_t>{429, 425}));
  InitGameSessionData();  // once per program run
  EXPECT_EQ(ReportedSteps().size(), 2u);

  // A damaged rule set stops the start-up with its message and counts as not loaded.
  ResetRuleTables();
  GameSessionDataLoaded() = false;
  SetGameDataFolder(std::filesystem::path(ZK_SOURCE_DIR) / "tests/world/fixtures/rules/broken");
  EXPECT_THROW(InitGameSessionData(), EReadException);
  EXPECT_FALSE(GameSessionDataLoaded());
  SetGameDataFolder(".");
  LoadingStatusHook = saved;
  ResetRuleTables();
}

}  // namespace
}  // namespace zk
