// A mod switch on the game's own start-up (a copy of the sample game folder, headless): every form
// laid out for the old interface forgets its layout, so that it lays itself out again at its next
// showing; the multiplayer screens are made anew, unless a join that switched is still in them.
#include "engine/gameui/UCampForm.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/gameui/UForcesReview.h"
#include "engine/gameui/UTeamForms.h"
#include "engine/multiplayer/MLobbyForm.h"
#include "engine/multiplayer/MLobbyScreens.h"
#include "engine/ui/UFrontEndDialogs.h"
#include "engine/ui/UHelpForm.h"
#include "engine/ui/UMainMenu.h"
#include "tests/common/InProcessGame.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(ModSwitch, EveryFormLaidOutForTheOldInterfaceIsLaidOutAgain) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  EXPECT_TRUE(test::RunInProcessGame("mod_switch", [] {
    struct TMark {
      const char* form;
      int32_t* value;
    };
    const TMark marks[] = {
        {"main menu", MainMenu() ? &MainMenu()->LayoutLook : nullptr},
        {"victory", VictoryForm() ? &VictoryForm()->LayoutLook : nullptr},
        {"debriefing", DebriefForm() ? &DebriefForm()->LayoutLook : nullptr},
        {"multiplayer debriefing", MultiDebriefForm() ? &MultiDebriefForm()->LayoutLook : nullptr},
        {"campaign", CampaignForm() ? &CampaignForm()->LayoutLook : nullptr},
        {"help", HelpForm() ? &HelpForm()->LayoutMode : nullptr},
        {"team selection", TeamForm() ? &TeamForm()->LayoutStamp : nullptr},
        {"experience", SkillsUpForm() ? &SkillsUpForm()->LayoutStamp : nullptr},
        {"forces review", ReviewForm() ? &ReviewForm()->LayoutStamp : nullptr},
    };
    for (const TMark& m : marks) {
      ASSERT_TRUE(m.value) << m.form;
      *m.value = 1234;
    }
    mp::TCreateJoinRetunForm* entry = mp::CreateMultiplayerScreens();
    entry->Opener = MainMenu();
    entry->FirstShowing = false;  // marks the old screen
    const size_t forms = Desktop->Children.size();
    ASSERT_TRUE(SwitchModByFolder(""));
    for (const TMark& m : marks) EXPECT_EQ(*m.value, -1) << m.form;
    mp::TCreateJoinRetunForm* made = mp::MultiplayerEntryScreen();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->FirstShowing) << "a new screen";
    EXPECT_EQ(made->Opener, MainMenu());
    ASSERT_TRUE(made->Lobby);
    EXPECT_EQ(made->Lobby->ReturnForm, made);
    EXPECT_EQ(Desktop->Children.size(), forms) << "the old forms were freed";
    // Shown, the screens stay through a switch.
    made->Show();
    made->FirstShowing = false;
    ASSERT_TRUE(SwitchModByFolder(""));
    EXPECT_EQ(mp::MultiplayerEntryScreen(), made);
    EXPECT_FALSE(made->FirstShowing) << "the same screen";
    made->Hide();
  }));
}

}  // namespace
}  // namespace zk
