// The sample campaign of the sample game folder: its definition, its start state, a won first
// mission that becomes a campaign save, and the second mission started from that save with what
// the first one carried.
#include "engine/foundation/EReadException.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/URegTree.h"
#include "engine/script/SCampaignVariables.h"
#include "engine/script/SGameVariables.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/UCampaignState.h"
#include "engine/session/UGameSession.h"
#include "engine/session/UMissionEnd.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/world/RuleTables.h"
#include "tests/common/ProgramPaths.h"
#include "tests/common/TempGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zk {
namespace {

TEST(SampleCampaign, CarriesItsVariableAndItsCharacterFromTheFirstMissionToTheSecond) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the build has no sample game folder";
  test::TempGameFolder game("samplecampaign");
  for (const char* file : {"Data1.zkp", "data5.zkp", "Data3.zkp", "zerk.ini"})
    std::filesystem::copy_file(std::filesystem::path(test::kSampleGamePath) / file, game.Path() / file);
  OpenGameArchives();
  CurrentProfileName = u"Tester";
  ResetGameSessionState();
  ResetRuleTables();
  GameSessionDataLoaded() = false;
  InitGameSessionData();
  const TMissionEndHooks savedEnd = std::exchange(MissionEndHooks(), TMissionEndHooks{});
  InstallCampaignScriptHooks();

  LoadCampaignData();
  const tcampaign& c = CampaignRecord();
  EXPECT_EQ(c.name, u"Sample campaign");
  EXPECT_EQ(c.missions[1].map, "01");
  EXPECT_EQ(c.missions[1].nextMissions[1], 2);
  EXPECT_EQ(c.missions[2].map, "02");
  EXPECT_EQ(c.missions[2].nextCount, 0);
  ASSERT_NE(CampaignTreeRoot(), nullptr);
  EXPECT_EQ(CampaignTreeRoot()->firstChild, nullptr);

  // From the start of the campaign: a number beyond the choices becomes 1; the start state enters set 0.
  StartCampaignMission("Am", 5, false);
  TGameSessionState& s = GameSession();
  EXPECT_EQ(s.currentCampaignSave, CampaignTreeRoot());
  EXPECT_EQ(s.campaignMissionNumber, 1);
  EXPECT_FALSE(s.starting);
  LoadCampaignState(s.stateInputFile, 0);  // the session's preparation does this
  TScriptValue supplies;
  ASSERT_TRUE(GetCampaignVariable("SampleSupplies", supplies, 0));
  EXPECT_EQ(supplies.IntegerPayload(), 100);
  EXPECT_EQ(CountCampaignCharacters("Scout", 0), 1);

  // The landing is won with a changed variable.
  StoreCampaignVariable("SampleSupplies", TScriptValue::Integer(80), 0);
  WriteGameVariable(67, TScriptValue::Integer(2));
  WriteGameVariable(60, TScriptValue::List({TScriptValue::Integer(1)}));
  EXPECT_EQ(CheckMissionEnd(), 1);
  ASSERT_NE(s.currentCampaignSave, nullptr);
  EXPECT_EQ(s.currentCampaignSave->name, "Am01-0$N");
  EXPECT_EQ(s.currentCampaignSaveName, "Am01-0$N");
  EXPECT_TRUE(std::filesystem::exists(game.Path() / "UserProfiles/normal/Tester/CampaignSaves/Am01-0$N.zkp"));

  // A new program run finds the save in the folder and starts the far shore from it.
  ClearCampaignSet(0);
  s.currentCampaignSave = nullptr;
  tcampsave* newest = ListCampaignSaves();
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->name, "Am01-0$N");
  StartCampaignMission("Am01-0$N.txt", 1, false);
  EXPECT_EQ(s.currentCampaignSave, newest);
  EXPECT_EQ(NextCampaignMission(newest, 1), 2);
  LoadCampaignState(s.stateInputFile, 0);
  ASSERT_TRUE(GetCampaignVariable("samplesupplies", supplies, 0));
  EXPECT_EQ(supplies.IntegerPayload(), 80);
  thumancreate scout;
  ASSERT_TRUE(GetCampaignCharacter("Scout", scout, 1, 0));
  EXPECT_EQ(scout.name, "Mara Venn");
  EXPECT_EQ(scout.skillOrExperience[0], 3000);

  // The far shore ends the campaign: nothing follows its save.
  EXPECT_EQ(CheckMissionEnd(), 1);
  EXPECT_THROW(StartCampaignMission(s.currentCampaignSave->name + ".txt", 1, false), EReadException);
  EXPECT_THROW(StartCampaignMission("Am..\\..\\x.txt", 1, false), EReadException);

  MissionEndHooks() = savedEnd;
  ClearCampaignSet(0);
  ClearCampaignSet(1);
  ResetGameVariables();
  ResetGameSessionState();
  NewCampaignTreeRoot();
  CurrentProfileName.clear();
  CloseGameArchives();
  ResetRuleTables();
  GameSessionDataLoaded() = false;
}

}  // namespace
}  // namespace zk
