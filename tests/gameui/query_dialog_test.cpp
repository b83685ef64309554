// The query dialog's answers (an empty list, one choice, Esc with and without cancelling, more
// choices than it holds) and the team selection's Cancel, on the headless display.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <tuple>

#include "engine/gameui/UQueryDialog.h"
#include "engine/gameui/UScriptDialogs.h"
#include "engine/gameui/UTeamForms.h"
#include "engine/session/USessionState.h"
#include "platform/display/Display.h"
#include "tests/ui/ToolkitScreenTest.h"

namespace zk {
namespace {

class QueryDialog : public test::ToolkitScreenTest {
 protected:
  void SetUp() override {
    ToolkitScreenTest::SetUp();
    // The sample's colours and text styles (the controls look their fonts up by style).
    std::ifstream colours(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Interface/UIColors.txt", std::ios::binary);
    ReadUIColors(std::string(std::istreambuf_iterator<char>(colours), {}), "UIColors.txt");
  }
  void TearDown() override {
    PendingModalIdleHook = nullptr;
    ToolkitScreenTest::TearDown();
  }
  // The idle frames of the dialog: Esc once, then the given command unless Esc closed it.
  static void EscThenCommand(int32_t command, int& frames, int& buttons) {
    PendingModalIdleHook = [command, &frames, &buttons](TDXForm* f) {
      auto* d = static_cast<TDialogForm*>(f);
      buttons = 0;
      for (TDXControl* c : d->Children) buttons += dynamic_cast<TDXImageButton*>(c) != nullptr;
      if (frames++ == 0) {
        d->KeyDown(27, 0);
        return;
      }
      if (d->ModalResult == 0) d->ModalResult = command;
    };
  }
};

TEST_F(QueryDialog, AnswersByButtonOrEscAndHoldsElevenChoices) {
  EXPECT_EQ(ShowQueryDialog(u"nothing to choose", {}, true), 0);
  struct Case {
    int choices;
    bool cancel;
    int32_t expected;
    int buttons;
  } cases[] = {
      {1, false, -2, 1},   // a single choice can always be cancelled
      {2, false, 1, 2},    // Esc does nothing; the second button answers
      {2, true, -2, 2},
      {12, false, 1, 11},  // only eleven buttons are made
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> choices;
    for (int i = 0; i < c.choices; ++i) choices.push_back(u"Choice " + std::u16string(1, char16_t(u'A' + i)));
    int frames = 0, buttons = 0;
    EscThenCommand(2, frames, buttons);
    EXPECT_EQ(ShowQueryDialog(u"Which?", choices, c.cancel), c.expected) << c.choices << " " << c.cancel;
    EXPECT_EQ(buttons, c.buttons) << c.choices;
  }
}

TEST_F(QueryDialog, TheTeamSelectionsCancelEndsTheMissionOnlyWhenConfirmed) {
  CreateTeamForms();
  TTeamForm* form = TeamForm();
  ASSERT_NE(form, nullptr);
  for (const auto& [answer, code, result] : {std::tuple{2, 0, 0}, std::tuple{1, -4, 486}}) {
    GameSession().missionEndCode = 0;
    form->ModalResult = 0;
    const int32_t a = answer;
    PendingModalIdleHook = [a](TDXForm* f) { f->ModalResult = a; };
    form->Command(486);
    EXPECT_EQ(GameSession().missionEndCode, code) << answer;
    EXPECT_EQ(form->ModalResult, result) << answer;
  }
  GameSession().missionEndCode = 0;
}

// The missing-archive prompt's second choice quits with an error code (never a new program).
TEST_F(QueryDialog, TheMissingArchivePromptsSecondChoiceQuitsWithCodeOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PendingModalIdleHook = [](TDXForm* f) { f->ModalResult = 2; };
        RestartGamePrompt("Data9");
      },
      testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace zk
