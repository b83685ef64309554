// The front end's dialogs without their skins: what their commands answer and what they store.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/foundation/Global.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/MainWindow.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UUIDefinitions.h"
#include "platform/settings/settings.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

// The fixture gives each test a 320 by 240 display, an in-memory settings store, the profile Jan
// and no mod. A dialog's question goes to a hook that returns answer, so a test sets answer before
// it sends the command and reads queries and lastCancel afterwards.
class FrontEndDialogsTest : public GfxFolderTest {
 protected:
  void SetUp() override {
    GfxFolderTest::SetUp();
    PrepareDisplayData();
    DisplaySettings.screenWidth = 320;
    DisplaySettings.screenHeight = 240;
    ASSERT_TRUE(CreateMainWindowAndDisplay(nullptr, nullptr));
    ToolkitHooks = {};
    FrontEndHooks = {};
    // The memory store goes in before the keys are reset and set up again, so keys left by an
    // earlier test are dropped and what the dialogs write stays in memory. TearDown keeps the
    // matching order: keys first, then the store.
    settings::SetStore(std::make_unique<settings::MemoryStore>());
    ResetRegistryKeys();
    InitRegistryKeys();
    ASSERT_TRUE(SetCurrentProfile(u"Jan"));
    ModActive = false;
    // The sample's colours and text styles (the controls look their fonts up by style).
    std::ifstream colours(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Interface/UIColors.txt", std::ios::binary);
    ReadUIColors(std::string(std::istreambuf_iterator<char>(colours), {}), "UIColors.txt");
    CreateDesktop();
    FrontEndHooks.showQuery = [this](const std::u16string&, const std::vector<std::u16string>&, bool cancel) {
      ++queries;
      lastCancel = cancel;
      return answer;
    };
  }
  void TearDown() override {
    DestroyDesktop();
    DoneUIDefinitions();
    FrontEndHooks = {};
    ResetRegistryKeys();
    settings::SetStore(nullptr);
    GfxFolderTest::TearDown();
  }
  template <class T>
  T* Make() {
    auto* f = TDXControl::Create<T>(Desktop, 0, 0, 0, 0, u"Dialog");
    f->Hide();
    return f;
  }
  int queries = 0;
  // Starts as true so that the check for false proves the hook was called with that value.
  bool lastCancel = true;
  int32_t answer = 0;
};

TEST_F(FrontEndDialogsTest, SideChoiceResultsAndTheRussianQuestionOncePerProfile) {
  auto* side = Make<TChoiceSide>();
  struct Case {
    int32_t command, result;
  } cases[] = {{420, 4}, {486, 1}, {587, 2}, {1025, 5}, {999, 0}};
  // ModalResult is cleared before each command because an unknown command leaves it alone: 999
  // must come out as 0, not as the 5 of the case before it.
  for (const Case& c : cases) {
    side->ModalResult = 0;
    side->Command(c.command);
    EXPECT_EQ(side->ModalResult, c.result) << c.command;
  }
  // Declined: the dialog stays open and asks again next time; the question cannot be cancelled.
  answer = 1;
  side->ModalResult = 0;
  side->Command(588);
  EXPECT_EQ(side->ModalResult, 0);
  EXPECT_EQ(queries, 1);
  EXPECT_FALSE(lastCancel);
  answer = 0;
  side->Command(588);
  EXPECT_EQ(side->ModalResult, 3);
  // "Ne" is what a missing value reads as, so "Ano" shows that accepting wrote the answer. The
  // profile's name is part of the value's name, which is why Eva is asked afresh below.
  EXPECT_EQ(ProfileKey->ReadString("RussianQuestionnormal\\Jan", "Ne"), "Ano");
  side->ModalResult = 0;
  side->Command(588);
  EXPECT_EQ(side->ModalResult, 3);
  EXPECT_EQ(queries, 2) << "answered once, never asked again";
  // Another profile is asked again; with a mod active nobody is.
  ASSERT_TRUE(SetCurrentProfile(u"Eva"));
  side->Command(588);
  EXPECT_EQ(queries, 3);
  ModActive = true;
  // Ida has no stored answer, so the question can be absent here because of ModActive alone.
  ASSERT_TRUE(SetCurrentProfile(u"Ida"));
  side->ModalResult = 0;
  side->Command(588);
  EXPECT_EQ(side->ModalResult, 3);
  EXPECT_EQ(queries, 3);
  ModActive = false;
}

TEST_F(FrontEndDialogsTest, OptionsCancelPutsBackVolumesAndGammaInMemoryAndStored) {
  int32_t volumes[3] = {-400, -500, -100};
  int musicApplied = 0, samples = 0;
  FrontEndHooks.volume = [&](int which) { return volumes[which]; };
  FrontEndHooks.setVolume = [&](int which, int32_t value) { volumes[which] = value; };
  FrontEndHooks.applyMusicVolume = [&] { ++musicApplied; };
  FrontEndHooks.playSample = [&](int, int32_t) { ++samples; };
  int32_t speed = 4;
  FrontEndHooks.gameSpeed = [&] { return speed; };
  FrontEndHooks.setGameSpeed = [&](int32_t s) { speed = s; };
  DisplaySettings.gamma = 5;
  DisplaySettings.brightness = 7;
  auto* options = Make<TOptiony>();
  options->OnShow();
  EXPECT_EQ(samples, 0) << "filling the sliders plays nothing";
  // A slider position p stands for the volume p - 5000: 4000 gives -1000 here and 3000 gives -2000
  // below.
  options->Sliders[TOptiony::kMusic]->SetPosition(4000);
  options->Sliders[TOptiony::kEffects]->SetPosition(3000);
  options->Sliders[TOptiony::kGamma]->SetPosition(20);
  EXPECT_EQ(volumes[0], -1000);
  EXPECT_EQ(volumes[1], -2000);
  // The one sample comes from the effects slider; moving the music goes through applyMusicVolume
  // instead.
  EXPECT_EQ(samples, 1);
  EXPECT_EQ(ProfileKey->ReadInt("VolumeMusic", 0), -1000);
  EXPECT_EQ(ProfileKey->ReadInt("Gamma", 0), 20);
  EXPECT_EQ(DisplaySettings.gamma, 20);
  // Moving a slider has already changed both the live value and the stored one, so cancelling has
  // to write both back, from the values held when OnShow ran.
  options->Command(486);
  EXPECT_EQ(options->ModalResult, 486);
  EXPECT_EQ(volumes[0], -400);
  EXPECT_EQ(volumes[1], -500);
  EXPECT_EQ(ProfileKey->ReadInt("VolumeMusic", 0), -400);
  EXPECT_EQ(ProfileKey->ReadInt("VolumeEffects", 0), -500);
  EXPECT_EQ(ProfileKey->ReadInt("Gamma", -1), 5);
  EXPECT_EQ(ProfileKey->ReadInt("Brightness", -1), 7);
  EXPECT_EQ(DisplaySettings.gamma, 5);
  EXPECT_GE(musicApplied, 2) << "the moved music and the restored one";
  EXPECT_EQ(speed, 4);

  // OK takes the speed only from 1 to 7 and hands the game options over.
  int stored = 0;
  FrontEndHooks.storeGameOptions = [&] { ++stored; };
  options->OnShow();
  options->Sliders[TOptiony::kSpeed]->SetPosition(0);
  // The refused speed does not stop the rest of OK: storeGameOptions still runs.
  options->Command(485);
  EXPECT_EQ(speed, 4);
  EXPECT_EQ(stored, 1);
  options->OnShow();
  options->Sliders[TOptiony::kSpeed]->SetPosition(6);
  options->Checks[TOptiony::kHoldMode]->SetChecked(true);
  options->Command(485);
  EXPECT_EQ(speed, 6);
  EXPECT_TRUE(GameOptions.permanentStandGround);
  // GameOptions is a global that the fixture does not reset, so the hold mode set here would reach
  // later tests.
  GameOptions = {};
}

TEST_F(FrontEndDialogsTest, FileMenuButtonsFollowTheKindOfGame) {
  using V = std::vector<int32_t>;
  // The second flag adds 595 after 596. The first leaves 592, 593 and 597, and it outweighs the
  // second, as the last case shows with both set.
  EXPECT_EQ(FileMenuCommands(false, false), (V{590, 591, 594, 596, 592, 593, 597}));
  EXPECT_EQ(FileMenuCommands(false, true), (V{590, 591, 594, 596, 595, 592, 593, 597}));
  EXPECT_EQ(FileMenuCommands(true, true), (V{592, 593, 597}));
}

}  // namespace
}  // namespace zk::test
