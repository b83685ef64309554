// The game's start-up joins: the modules started headless on a copy of the sample game folder
// draw the frame-rate line, read the settings the start-up reads, and leave no hook slot empty
// that a built subsystem should fill.
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakFormat.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/SErrorLog.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URegTree.h"
#include "engine/foundation/tsoubor.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/Surfaces.h"
#include "engine/media/MMusic.h"
#include "engine/media/MUnitSounds.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UMainMenu.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"
#include "platform/dialog/Dialog.h"
#include "platform/display/Display.h"
#include "platform/fs/FileSystem.h"
#include "platform/settings/settings.h"
#include "programs/game/GameStartup.h"

#include <gtest/gtest.h>

#include "tests/common/ProgramPaths.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <filesystem>

namespace zk {
namespace {

namespace sfs = std::filesystem;

// A copy of the sample game folder with settings in memory; the modules are started by the test.
class GameStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::MakeTempFolder("game_startup");
    test::CopyGameFolder(ZK_SAMPLE_GAME, folder_);
    if (folder_.back() != '/') folder_ += '/';
    settings::SetStore(std::make_unique<settings::MemoryStore>());
    fs::SetGameFolder(folder_);
    InstallGameHooks([] { return std::make_unique<display::HeadlessDevice>(); });
  }
  void TearDown() override {
    if (displayUp_) RunProgramHooks().shutdownDisplay(true);
    if (started_) FinishGameModules();
    ResetStartupFlags();
    fs::RemoveTree(folder_);
  }
  void Start() {
    StartGameModules({});
    started_ = true;
  }
  void OpenDisplay(int width, int height) {
    ReadProductKeyOptions();
    CurrentDisplayWidth = width;
    CurrentDisplayHeight = height;
    RunProgramHooks().createDisplay();
    RunProgramHooks().createScreens();
    displayUp_ = true;
  }
  std::string folder_;
  bool started_ = false, displayUp_ = false;
};

TEST_F(GameStartupTest, FrameRateLineIsDrawnWithTheLoadedFont) {
  Start();
  ASSERT_NE(DefaultFont(), nullptr);
  ReadProductKeyOptions();
  EXPECT_TRUE(MetersHidden) << "the performance display is off by default";
  ParseCommandLineSwitches({"ENABLEFPSCOUNTER"});
  OpenDisplay(320, 240);
  EXPECT_FALSE(DisplaySettings.disableFpsCounter);
  EXPECT_FALSE(MetersHidden) << "the meters show with the frame-rate counter";
  // The line needs some time in its window to show rates.
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    IdleFrame();
  }
  std::vector<uint16_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(DisplayDevice()->ReadPresentedFrame(frame, w, h));
  ASSERT_EQ(w, 320);
  // The line is white text at (3, 3) on the black desktop.
  int white = 0, outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool lit = frame[size_t(y) * w + x] == 0xFFFF;
      if (y < 30) white += lit;
      else outside += lit;
    }
  EXPECT_GT(white, 50);
  EXPECT_EQ(outside, 0);
  // Kept beside the build for a look at what the start-up draws.
  display::WritePng(std::string(ZK_BINARY_DIR) + "/startup_frame.png", frame.data(), w, h, true);
}

TEST_F(GameStartupTest, StartUpReadsTheDisplaySoundAndGammaSettings) {
  // The values as a player's earlier runs left them: product key, and the profile "Tester".
  InitRegistryKeys();
  ProductKey->WriteString(GetProfileDir() + "profile", "Tester");
  for (const char* name : {"DisableSounds", "DisableAsyncMouse", "DisableVidMem", "DisableHWScroll"})
    ProductKey->WriteBool(name, true);
  ProductKey->WriteBool("DisableFpsCounter", false);
  ASSERT_TRUE(SetCurrentProfile(u"Tester"));
  ProfileKey->WriteInt("Software gamma", 50);
  ProfileKey->WriteInt("Software gamma type", 0);
  ProfileKey->WriteInt("Gamma", 12);
  ProfileKey->WriteInt("Brightness", 7);
  ProfileKey->WriteInt("ScreenModeGameW", 800);
  // The options screen stores the volumes in the profile.
  ProfileKey->WriteInt("VolumeMusic", -1234);
  ProfileKey->WriteInt("VolumeEffects", -2345);
  ProfileKey->WriteInt("VolumeSpeech", -3456);
  ResetRegistryKeys();

  Start();
  EXPECT_EQ(GetProfileName(), u"Tester");
  EXPECT_EQ(GammaSettings.gamma, 50);
  EXPECT_EQ(DisplaySettings.gamma, 12);
  EXPECT_EQ(DisplaySettings.brightness, 7);
  EXPECT_EQ(ScreenModes[3].Width, 800);
  EXPECT_EQ(GameSizeIndex, 1);
  // Gamma 50 lifts the channel value 64 to 128.
  ApplySoftwareGamma(GammaPixelTable[0]);
  EXPECT_EQ(GammaChannelTable[64], 128);

  // A display with a gamma ramp gets the stored brightness on every entry.
  InstallGameHooks([] { return std::make_unique<display::HeadlessDevice>(display::HeadlessOptions{{}, true}); });
  OpenDisplay(320, 240);
  const auto& ramp = static_cast<display::HeadlessDevice*>(DisplayDevice())->gammaRamp();
  ASSERT_EQ(ramp.size(), 768u);
  EXPECT_EQ(ramp[0], 7 * 256);
  EXPECT_TRUE(SoundsDisabled);
  EXPECT_EQ(SoundVolumes().music, -1234);
  EXPECT_EQ(SoundVolumes().effects, -2345);
  EXPECT_EQ(SoundVolumes().speech, -3456);
  EXPECT_TRUE(AsyncMouseDisabled);
  EXPECT_TRUE(HWScrollDisabled);
  EXPECT_TRUE(VidMemDisabled);
  EXPECT_TRUE(SurfaceSettings.disableVidMem);
  EXPECT_FALSE(DisplaySettings.disableFpsCounter);

  ResetSoftwareGamma();
  GammaSettings = {};
}

// The menu track plays once the main menu is shown (the start-up keeps it off until then).
TEST_F(GameStartupTest, TheMainMenuStartsTheMenuMusic) {
  Start();
  OpenDisplay(800, 600);
  EXPECT_TRUE(MusicState().menuMusicSuspended);
  TMainMenu_ver2* menu = MainMenu();
  ASSERT_NE(menu, nullptr);
  menu->Show();
  EXPECT_FALSE(MusicState().menuMusicSuspended);
  UpdateMusic(true);
  EXPECT_EQ(MusicState().requestedTrack, "Menu.wav");
  EXPECT_EQ(MusicState().playingMood, 5);
}

TEST_F(GameStartupTest, SwitchesReachTheErrorLogAndTheLanguageReachesTheArchives) {
  Start();
  ErrorLogContext.developerMode = ErrorLogContext.modCBMode = false;
  // The whole run routine, told to quit at once.
  RequestQuit();
  RunProgram({"DEVMODE", "WINDOW"});
  EXPECT_TRUE(DeveloperMode);
  EXPECT_TRUE(ErrorLogContext.developerMode);
  EXPECT_TRUE(ErrorLogContext.modCBMode);
  ASSERT_TRUE(ErrorLogGameInfoHook);
  InterfSide = 3;
  const TErrorLogGameInfo info = ErrorLogGameInfoHook();
  EXPECT_EQ(info.interfSide, 3);
  ASSERT_FALSE(info.missionState.empty());
  EXPECT_EQ(info.missionState.front().first, "game_difficulty");
  InterfSide = 1;
  // The language values are the archive set's.
  LanguageSwitch = "#GER";
  EXPECT_EQ(PakLanguageValues().LanguageSwitch, "#GER");
  LanguageSwitch.clear();
}

TEST_F(GameStartupTest, StringListsLoadFromTheGameFiles) {
  Start();
  TUnicodeStringList list;
  list.LoadFromFile("data\\gameinit\\VehicleNames.wri");
  EXPECT_GT(list.Count(), 0);
  list.LoadFromFile("readme.txt");
  EXPECT_GT(list.Count(), 0);
  for (const char* missing : {"data\\gameinit\\Missing.wri", "missing.txt"}) {
    try {
      list.LoadFromFile(missing);
      ADD_FAILURE() << missing;
    } catch (const EListFileError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Cannot open ") + missing);
    }
  }
}

TEST_F(GameStartupTest, ArchiveBuildsAskThroughTheProblemBoxAndSkipTheUnshippedFolders) {
  Start();
  for (const char* f : {"Interface/Arab/a.txt", "Interface/Loading/l.txt", "Interface/Main/b.txt"}) {
    sfs::create_directories(sfs::path(folder_ + f).parent_path());
    fs::WriteWholeFile(folder_ + f, reinterpret_cast<const uint8_t*>("x"), 1);
  }
  {
    TPak built("test", folder_ + "Interface/", "|" + folder_ + "built");
    EXPECT_FALSE(built.BuildFailed()) << built.BuildError();
    EXPECT_TRUE(built.Vfs().FileExists("main\\b.txt"));
    EXPECT_FALSE(built.Vfs().FileExists("arab\\a.txt"));
    EXPECT_FALSE(built.Vfs().FileExists("loading\\l.txt"));
  }
  // An archive that cannot be created: "Problem" with Abort, Retry and Ignore.
  SetHeadlessAnswer(DialogAnswer::Ignore);
  {
    TPak ignored("test", folder_ + "Interface/", "|" + folder_ + "no/such/folder/built");
    EXPECT_TRUE(ignored.BuildFailed());
  }
  SetHeadlessAnswer(DialogAnswer::Abort);
  EXPECT_THROW(TPak("test", folder_ + "Interface/", "|" + folder_ + "no/such/folder/built"), EPakFatal);
  ClearHeadlessAnswer();
}

TEST_F(GameStartupTest, DataFilesAreWrittenWhereTheModFolderHoldsThem) {
  sfs::create_directories(folder_ + "mods/testmod/data");
  fs::WriteWholeFile(folder_ + "mods/testmod/data/list.txt", reinterpret_cast<const uint8_t*>("x"), 1);
  StartGameModules({"mod", "testmod"});
  started_ = true;
  ASSERT_TRUE(ModActive);
  const std::string placed = PlainPath(GetDataFileHooks().PlaceDataFile("data\\list.txt"));
  EXPECT_TRUE(sfs::equivalent(placed, folder_ + "mods/testmod/data/list.txt")) << placed;
}

TEST_F(GameStartupTest, BehaviourAsksTheWorldsOwnTables) {
  Start();
  CreateHexMap(10, 10);
  ASSERT_TRUE(AddSpecialHex(4, 3, kSpecialOil, 1));
  EXPECT_EQ(GetMineStateAt(4, 3, -1), kSpecialOil);
  EXPECT_EQ(GetMineStateAt(5, 3, -1), -1);
  // Unit limits hold in a multiplayer game of a mission outside the campaigns.
  IsMultiplayer = true;
  CurrentMissionCampaign = 0;
  EXPECT_TRUE(AreUnitLimitsOn());
  EXPECT_TRUE(RuleMultiplayerRules());
  CurrentMissionCampaign = 2;
  EXPECT_FALSE(AreUnitLimitsOn());
  IsMultiplayer = false;
  CurrentMissionCampaign = 0;
  EXPECT_FALSE(RuleMultiplayerRules());
  // A recomputed unit asks the info panel for a refresh.
  InfoRefreshPending = false;
  auto unit = std::make_unique<tclovek>();
  IsUnitWatchedHook = [&](const void* u) { return u == unit.get(); };
  ASSERT_TRUE(WorldRuleHooks.requestUnitInfoRefresh);
  WorldRuleHooks.requestUnitInfoRefresh(unit.get());
  EXPECT_TRUE(InfoRefreshPending);
  IsUnitWatchedHook = nullptr;
  InfoRefreshPending = false;
  ResetSpecialHexes();
  ResetHexMap();
}

TEST_F(GameStartupTest, DataFilesAreWrittenInTheGameFolder) {
  Start();
  const std::string cwd = sfs::current_path().string();
  sfs::current_path(sfs::temp_directory_path());
  const std::string placed = GetDataFileHooks().PlaceDataFile("Saves\\test.txt");
  sfs::current_path(cwd);
  EXPECT_EQ(placed, folder_ + "Saves\\test.txt");
  EXPECT_EQ(GetDataFileHooks().PlaceDataFile("/abs/x.txt"), "/abs/x.txt");
}

TEST_F(GameStartupTest, EveryHookSlotIsFilledOrOwnedByAnUnbuiltSubsystem) {
  Start();
  OpenDisplay(320, 240);
  const auto tables = GameHookTables();
  EXPECT_EQ(UnexpectedEmptySlots(tables), std::vector<std::string>{});
  // The listing itself fails on a slot that nobody owns.
  auto planted = tables;
  planted.front().slots.push_back({"plantedSlot", false});
  EXPECT_EQ(UnexpectedEmptySlots(planted), std::vector<std::string>{"TRunProgramHooks.plantedSlot"});
  // Nor may a slot wait for a subsystem that is built; a part of one still to come may.
  auto waiting = tables;
  waiting.front().slots.push_back({"sessionSlot", false});
  waiting.front().slots.push_back({"filmSlot", false});
  waiting.front().pending.emplace_back("sessionSlot", "game session");
  waiting.front().pending.emplace_back("filmSlot", "sound, music and video: the films");
  EXPECT_EQ(UnexpectedEmptySlots(waiting), std::vector<std::string>{"TRunProgramHooks.sessionSlot"});
}

// The developer tool's listing over the sample folder, as a developer runs it.
TEST(GameHooksTool, ListsEverySlotAndPassesOnTheSampleFolder) {
  const std::string folder = fs::MakeTempFolder("game_hooks_tool");
  test::CopyGameFolder(ZK_SAMPLE_GAME, folder);
  const std::string command = std::string(ZK_TOOL_PATH) + " hooks " + folder + " 2>&1";
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = ::pclose(p);
  fs::RemoveTree(folder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_EQ(out.find("EMPTY"), std::string::npos) << out;
  EXPECT_NE(out.find("  loadFonts                    set"), std::string::npos) << out;
  EXPECT_NE(out.find("empty (mission script (while a script runs))"), std::string::npos) << out;
}

}  // namespace
}  // namespace zk
