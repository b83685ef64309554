// Starting a campaign mission from a campaign save.
#include "engine/foundation/EReadException.h"
#include "engine/foundation/URegTree.h"
#include "engine/foundation/tsoubor.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "platform/fs/FileSystem.h"
#include "tests/common/TempGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zk {
namespace {

// Runs campaign starts against a temporary game folder and compares the global session afterwards.
// Before a test the session and campaign record are reset, file loading is pointed at the folder,
// and a small campaign Ar is written there. The tests that need a save hang a node in the campaign
// tree and pass its name to StartCampaignMission, which picks the next mission from the definition
// or throws EReadException. The session, the campaign record and the tree are globals, so clean-up
// has to restore them.
class CampaignStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentProfileName = u"Tester";
    ResetGameSessionState();
    CampaignRecord() = tcampaign();
    // The game files of this test are the plain files of its game folder.
    savedHooks_ = GetDataFileHooks();
    // The lambda captures this and reads folder_, so the saved hooks must be back in place before
    // the fixture is destroyed; otherwise a later load would go through a dangling pointer.
    GetDataFileHooks().LoadGameFile = [this](const std::string& name, std::string& bytes) {
      return LoadPlainFile(fs::NativePath(folder_.Dir() + name), bytes);
    };
    // The different SUBCAMP values, 3 for mission 5 and 4 for mission 6, let a test tell from the
    // session which mission was chosen.
    Write("Campaigns/Ar/missions.dat", Utf16("CAMPAIGN Rivers MISSION 1 MAP 01 NEXTM 2 5 6 MISSION 5 MAP 05 SUBCAMP 3 "
                                             "MISSION 6 MAP 06 SUBCAMP 4 MISSION 7 MAP ..\\x END_OF_CAMPAIGN"));
    for (const char* m : {"01", "05", "06"})
      Write(std::string("Missions/__Ar/") + m + "/description.txt", "MISSION CAMPAIGN 2 1 END_OF_MISSION");
  }
  void TearDown() override {
    GetDataFileHooks() = savedHooks_;
    // Cleared first, as the session may still point at a node of the tree whose root is replaced
    // next.
    GameSession().currentCampaignSave = nullptr;
    NewCampaignTreeRoot();
    ResetGameSessionState();
    CurrentProfileName.clear();
  }
  static std::string Utf16(const std::string& text) {
    // FF FE is the byte order mark of little-endian UTF-16. A zero byte after each character then
    // makes M into 4D 00, which is right for ASCII text only.
    std::string bytes = "\xFF\xFE";
    for (const char c : text) {
      bytes += c;
      bytes += '\0';
    }
    return bytes;
  }
  void Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path p = folder_.Path() / name;
    std::filesystem::create_directories(p.parent_path());
    // The unnamed stream is closed at the end of the statement, so the file is complete when Write
    // returns; binary mode keeps the UTF-16 bytes unchanged.
    std::ofstream(p, std::ios::binary) << bytes;
  }

  test::TempGameFolder folder_{"campstart"};
  DataFileHooks savedHooks_;
};

TEST_F(CampaignStartTest, ASaveOfAnotherCampaignLoadsThatCampaignAndStartsItsFirstMission) {
  // Another prefix is set beforehand, so the start has to switch campaigns and cannot pass with
  // what is loaded already.
  GameSession().campaignPrefix = "Am";
  StartCampaignMission("Ar", 0, false);
  const TGameSessionState& s = GameSession();
  EXPECT_EQ(s.campaignPrefix, "Ar");
  EXPECT_EQ(CampaignRecord().name, u"Rivers");
  EXPECT_EQ(s.currentCampaignSave, CampaignTreeRoot());
  EXPECT_EQ(s.campaignMissionNumber, 1);
  EXPECT_NE(s.stateInputFile.find("Campaigns\\Ar\\Start.txt"), std::string::npos) << s.stateInputFile;
  EXPECT_TRUE(s.stateOutputFile.empty());
  EXPECT_FALSE(s.starting);
}

TEST_F(CampaignStartTest, TheMissionNumberIsLimitedToTheChoicesUnlessItIsKept) {
  LoadCampaignDefinition("Ar");
  tcampsave* node = AddCampaignTreeNode(CampaignTreeRoot(), 1, 2, 0, true, 0);
  // The tree picks the node's name, so the save file is named after it rather than by a fixed
  // string.
  Write("UserProfiles/normal/Tester/CampaignSaves/" + node->name + ".txt", "END");
  struct Case {
    int32_t number;
    bool keep;
    int32_t used, subCampaign;
  };
  // NEXTM 2 5 6: outcomes 1 and 2 lead to 5, outcome 3 to 6; one choice to pick from.
  for (const Case& c : {Case{0, false, 1, 3}, Case{3, false, 1, 3}, Case{3, true, 3, 4}, Case{2, true, 2, 3}}) {
    // With one choice, 0 and 3 both become 1, which leads to mission 5 and sub-campaign 3. A kept
    // 3 stays 3 and leads to mission 6 and sub-campaign 4.
    StartCampaignMission(node->name + ".txt", c.number, c.keep);
    const TGameSessionState& s = GameSession();
    EXPECT_EQ(s.campaignMissionNumber, c.used) << c.number << " " << c.keep;
    EXPECT_EQ(s.subCampaign, c.subCampaign) << c.number << " " << c.keep;
    EXPECT_EQ(s.currentCampaignSave, node);
    EXPECT_EQ(s.currentCampaignSaveName, node->name);
    EXPECT_EQ(s.stateInputFile, CampaignSavesFolder() + node->name + ".txt");
  }
  // A restart takes the save's name without .txt. Here 3 gives sub-campaign 3, where the kept 3
  // above gave 4.
  RestartCampaignMission(node->name, 3);
  EXPECT_EQ(GameSession().subCampaign, 3);
}

TEST_F(CampaignStartTest, SavesThatLeadNowhereOrOutsideTheirFoldersAreRefused) {
  LoadCampaignDefinition("Ar");
  tcampsave* node = AddCampaignTreeNode(CampaignTreeRoot(), 1, 2, 0, true, 0);
  node->nextOverride = 7;  // its map is no plain folder name
  EXPECT_THROW(StartCampaignMission(node->name + ".txt", 1, false), EReadException);
  node->nextOverride = 9;  // no such mission
  EXPECT_THROW(StartCampaignMission(node->name + ".txt", 1, false), EReadException);
  EXPECT_THROW(StartCampaignMission("Ar07-5$A.txt", 1, false), EReadException);  // no such save
  // This name begins with the loaded prefix Ar, yet must be refused because it climbs out by
  // backslashes; the next one is an absolute path.
  EXPECT_THROW(StartCampaignMission("Ar\\..\\..\\x.txt", 1, false), EReadException);
  EXPECT_THROW(StartCampaignMission("/tmp/Ar.txt", 1, false), EReadException);

  // A damaged definition of another campaign keeps the loaded one.
  Write("Campaigns/Ru/missions.dat", Utf16("CAMPAIGN x NEXT y"));
  EXPECT_THROW(StartCampaignMission("Ru01-0$A.txt", 1, false), EReadException);
  // Prefix and record are checked together: if only one of them had changed, the session would
  // name one campaign and hold the missions of another.
  EXPECT_EQ(GameSession().campaignPrefix, "Ar");
  EXPECT_EQ(CampaignRecord().name, u"Rivers");
}

}  // namespace
}  // namespace zk
