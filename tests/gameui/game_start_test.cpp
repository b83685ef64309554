// The game's start through the game screen: each kind reaches its routine of the session with its
// name, the multiplayer flag follows the kind, and the look follows the screen width and nation.
#include <gtest/gtest.h>

#include "engine/foundation/Global.h"
#include "engine/foundation/PPakLink.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/graphics/MainWindow.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/ULoadingForm.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionState.h"
#include "engine/world/GameInit.h"
#include "platform/fs/FileSystem.h"
#include "tests/ui/ToolkitScreenTest.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace zk {
namespace {

struct GameStartFixture : ::testing::Test {
  TGameStartRoutines saved = GameStartRoutines();
  int savedWidth = DisplaySettings.screenWidth;
  std::string calls;
  void SetUp() override {
    TGameStartRoutines& r = GameStartRoutines();
    r.startMission = [this](const std::string& n) { calls += "mission " + n + ";"; };
    r.loadSavedGame = [this](const std::string& n) { calls += "load " + n + ";"; };
    r.startMultiplayer = [this] { calls += std::string("multi ") + (IsMultiplayer ? "on" : "off") + ";"; };
    r.restartMission = [this] { calls += "restart;"; };
    r.resumeTempSave = [this] { calls += "tmp;"; };
    r.closeGame = [this] { calls += "close;"; };
    r.startCampaign = [this](const std::string& n, int32_t a) { calls += "campaign " + n + " " + std::to_string(a) + ";"; };
    r.playerNation = [] { return 3; };
  }
  void TearDown() override {
    GameStartRoutines() = saved;
    DisplaySettings.screenWidth = savedWidth;
    IsMultiplayer = false;
  }
};

TEST_F(GameStartFixture, EachKindReachesItsRoutine) {
  struct Case { int32_t kind; const char* name; const char* calls; bool multi; };
  const Case cases[] = {{0, "Sample", "mission Sample;", false}, {1, "", "multi on;", true},
                        {2, "camp1", "campaign camp1 2;", false}, {3, "s1", "load s1;", false},
                        {4, "", "restart;", false},           {5, "", "tmp;", false}};
  for (const Case& c : cases) {
    calls.clear();
    IsMultiplayer = !c.multi;
    EXPECT_TRUE(GameScreenStartGame(c.kind, c.name, 2));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(IsMultiplayer, c.multi) << c.kind;
  }
  for (int32_t kind : {-1, 6, 255}) {
    calls.clear();
    EXPECT_FALSE(GameScreenStartGame(kind, "x"));
    EXPECT_EQ(calls, "");
  }
  calls.clear();
  EXPECT_TRUE(GameScreenRestartGame(4, ""));
  EXPECT_EQ(calls, "close;restart;");
}

TEST_F(GameStartFixture, TheLookFollowsTheScreenWidthAndNation) {
  for (const auto& [width, look] : {std::pair{640, 8}, {800, 5}, {1024, 2}, {1280, 2}}) {
    DisplaySettings.screenWidth = width;
    GameScreenStartGame(0, "Sample");
    EXPECT_EQ(GameScreenCurrentLook, look) << width;
  }
}

// The loading form over a start: shown while the session's routine runs, with the phases reported,
// hidden afterwards; a screen of another size still showing keeps it away but not the game.
struct LoadingStartFixture : test::ToolkitScreenTest {
  TGameStartRoutines saved = GameStartRoutines();
  TScreenMode savedModes[4] = {ScreenModes[0], ScreenModes[1], ScreenModes[2], ScreenModes[3]};
  int savedMode = CurrentScreenMode;
  void SetUp() override {
    ToolkitScreenTest::SetUp();
    ScreenModes[1] = ScreenModes[3] = {800, 600};
    CurrentScreenMode = 1;
    const TFileBytes picture = test::MakeTga(8, 8, 24, std::vector<uint8_t>(8 * 8 * 3, 0x60));
    test::WriteFileBytes(dir + "/interface/LoadingProgress.tga", picture);
    std::string colours;
    for (int i = 0; i < 256; ++i) colours += "0 0 0 0\n";
    for (const char* style : {"Label text", "Label text hi-light", "Label text outline", "Loading Label text",
                              "Loading Label text hi-light", "Loading Label text outline", "novej font 800 text"})
      colours += std::string(style) + "\n1 1 1 1\n\"f\"\n\"f\"\n\"f\"\n\"f\"\n";
    ReadUIColors(colours, "UIColors.txt");
    CreateDesktop();
    CreateLoadingForms();
  }
  void TearDown() override {
    ToolkitScreenTest::TearDown();
    GameStartRoutines() = saved;
    LoadingFormHooks = {};
    for (int i = 0; i < 4; ++i) ScreenModes[i] = savedModes[i];
    CurrentScreenMode = savedMode;
  }
};

TEST_F(LoadingStartFixture, TheLoadingFormCoversTheStart) {
  std::vector<int32_t> phases;
  LoadingFormHooks.phaseShown = [&](int32_t n) { phases.push_back(n); };
  bool shownDuringStart = false;
  GameStartRoutines().startMission = [&](const std::string&) {
    shownDuringStart = LoadingForm()->Visible;
    LoadingStatusHook(426, "");
  };
  ASSERT_TRUE(GameScreenStartGame(kStartMission, "Sample"));
  EXPECT_TRUE(shownDuringStart);
  EXPECT_FALSE(LoadingForm()->Visible);
  ASSERT_GE(phases.size(), 2u);
  EXPECT_EQ(phases.front(), 0);
  EXPECT_EQ(phases.back(), 426);
  // A start that fails hides the form all the same.
  GameStartRoutines().startMission = [](const std::string&) { throw std::runtime_error("no mission"); };
  EXPECT_THROW(GameScreenStartGame(kStartMission, "Missing"), std::runtime_error);
  EXPECT_FALSE(LoadingForm()->Visible);
  // A menu of the menu's size left showing: the game starts without the loading form.
  auto* menu = TDXControl::Create<TDXForm>(Desktop, 0, 0, 100, 100, u"Menu");
  menu->ScreenMode = 1;
  menu->Show();
  bool started = false;
  GameStartRoutines().startMission = [&](const std::string&) { started = !LoadingForm()->Visible; };
  EXPECT_TRUE(GameScreenStartGame(kStartMission, "Sample"));
  EXPECT_TRUE(started);
  EXPECT_FALSE(LoadingForm()->Visible);
}


// A campaign mission's loading screen takes its picture from the campaign and the mission, and its
// texts from the header file (the key found whatever its case); a save it cannot read gets the
// plain screen and leaves the error to the load.
TEST(LoadingChoice, CampaignPicturesAndHeaderTexts) {
  const std::string dir = zk::fs::MakeTempFolder("loading_choice");
  std::filesystem::create_directories(dir + "/Campaigns");
  std::u16string text = u"__Am\\01_cont\r\nThe Ford, again\r\n\r\nCross it.\r\n\r\nWest bank\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) bytes += {char(c & 0xFF), char(c >> 8)};
  ASSERT_TRUE(zk::fs::WriteWholeFile(dir + "/Campaigns/Headers.wri", bytes.data(), bytes.size()));
  GameArchive = std::make_unique<TPak>("GamePak", dir + "/", "");
  GameSession().campaignPrefix = "Am";

  TLoadingChoice plain = CampaignLoading(nullptr, 0, false);
  EXPECT_EQ(plain.picture, "Am01");
  EXPECT_EQ(plain.name, u"");  // no key of its own
  EXPECT_EQ(plain.look, 1);
  TLoadingChoice continued = CampaignLoading(nullptr, 0, true);
  EXPECT_EQ(continued.picture, "Am01_cont");
  EXPECT_EQ(continued.name, u"The Ford, again");
  EXPECT_EQ(continued.briefing, u"Cross it.");
  EXPECT_EQ(continued.coordinates, u"West bank");
  GameSession().campaignPrefix = "Ru";
  EXPECT_EQ(CampaignLoading(nullptr, 1, false).look, 2);
  GameSession().campaignPrefix = "Am";

  for (const char* name : {"NoSuchSave", "../outside", ""}) EXPECT_EQ(SavedGameLoading(name).picture, "") << name;
  const std::string damaged = zk::fs::NativePath(SavedGameFolderBase("Damaged"));
  std::filesystem::create_directories(damaged);
  const std::string half = "CAMPAIGN Am";
  ASSERT_TRUE(zk::fs::WriteWholeFile(damaged + "description.txt", half.data(), half.size()));
  EXPECT_EQ(SavedGameLoading("Damaged").picture, "");
  std::filesystem::remove_all(damaged);
  GameArchive.reset();
  zk::fs::RemoveTree(dir);
}

}  // namespace
}  // namespace zk
