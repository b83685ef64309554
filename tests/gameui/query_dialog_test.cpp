// The query dialog's answers (an empty list, one choice, Esc with and without cancelling, more
// choices than it holds, long choices), the team selection's Cancel and its dragged face, and the
// forces review's group buttons and sort boxes, and the info sheet's skill rows, on the headless
// display.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <tuple>

#include "engine/gameui/UForcesReview.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/gameui/UScriptDialogs.h"
#include "engine/gameui/UTeamForms.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UUIDefinitions.h"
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

// The sample's Query buttons are as wide as a plain button (120) and grow by whole tiles of 8
// for a choice that needs more; the window grows with them.
TEST_F(QueryDialog, ALongChoiceWidensTheButtonsByWholeTiles) {
  const std::string src = std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Interface/";
  const std::string gen = std::string(ZK_BINARY_DIR) + "/generated/Data1/Interface/";
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  if (read(gen + "Amer/edit/sizes.txt").empty()) GTEST_SKIP() << "the sample pictures are not built";
  ReadSizesTxt(read(gen + "Amer/edit/sizes.txt"));
  ReadDialogTemplates(read(src + "UIDlgAmer.txt"));
  ReadUIComponents(read(src + "UICompAmer.txt"), "UICompAmer.txt");
  const std::u16string longChoice(60, u'W');
  int32_t widths[2][2] = {};  // short, long: button and window
  for (int i = 0; i < 2; ++i) {
    PendingModalIdleHook = [&widths, i](TDXForm* f) {
      auto* d = static_cast<TDialogForm*>(f);
      widths[i][0] = d->Buttons[0]->Width;
      widths[i][1] = d->Width;
      d->ModalResult = 1;
    };
    EXPECT_EQ(ShowQueryDialog(u"Which?", {u"Yes", i == 0 ? u"No" : longChoice}, false), 0);
  }
  EXPECT_EQ(widths[0][0], 120);
  EXPECT_GT(widths[1][0], 120);
  EXPECT_EQ((widths[1][0] - 120) % 8, 0);
  uint32_t colour = 0;
  EXPECT_GT(widths[1][0], FontTextWidth(StyleFont("Button text", colour), longChoice) + 10 - 8);
  EXPECT_GT(widths[1][1], widths[0][1]);
}

TEST_F(QueryDialog, TheReviewsGroupButtonsFollowTheSlotsCtrlAndTheTab) {
  // On the desktop, as the game makes it: the desktop's end frees it.
  CreateDesktop();
  CreateReviewForm();
  TReview* r = ReviewForm();
  ASSERT_NE(r, nullptr);
  r->Panels[0]->Show();
  r->GroupSlots[3] = {5};
  auto shown = [r](int n) {
    std::string s;
    for (TDXImageButton* b : r->GroupButtons[n]) s += b->Visible ? "1" : "0";
    return s;
  };
  TDXEvent key;
  key.Kind = evKeyDown;
  key.Key = 16;
  r->HandleEvent(key);
  EXPECT_EQ(shown(3), "100");  // recall
  EXPECT_EQ(shown(4), "000");  // an empty group shows nothing without Ctrl
  key.Shift = ssCtrl;
  r->HandleEvent(key);
  EXPECT_EQ(shown(3), "010");  // store over
  EXPECT_EQ(shown(4), "001");  // store into empty
  EXPECT_EQ(r->GroupButtons[4][2]->CommandNumber, 909);
  EXPECT_EQ(r->GroupButtons[3][0]->CommandNumber, 918);
  // On the building tab no group button is left.
  r->ShowTab(3);
  r->UpdateGroupButtons();
  for (int n = 0; n < 10; ++n) EXPECT_EQ(shown(n), "000") << n;
}

TEST_F(QueryDialog, AReviewSortRowKeepsOneBoxChecked) {
  CreateDesktop();
  CreateReviewForm();
  TReview* r = ReviewForm();
  r->ChooseSort(true, 0);
  r->ChooseSort(false, 0);
  r->PeopleSortBoxes[2]->SetChecked(true);
  EXPECT_EQ(r->PeopleSortKey, 3);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r->PeopleSortBoxes[k]->Checked, k == 2) << k;
  // Unchecking the current key's box checks it again; the key stays.
  r->PeopleSortBoxes[2]->SetChecked(false);
  EXPECT_TRUE(r->PeopleSortBoxes[2]->Checked);
  EXPECT_EQ(r->PeopleSortKey, 3);
  r->VehicleSortBoxes[4]->SetChecked(true);
  EXPECT_EQ(r->VehicleSortKey, 5);
  EXPECT_FALSE(r->VehicleSortBoxes[0]->Checked);
  EXPECT_EQ(r->PeopleSortKey, 3);
}

TEST_F(QueryDialog, ADraggedFaceShowsItsPictureUnderTheMouseAndDropsOnThePartner) {
  // On the desktop, as the game makes them: the desktop's end frees the forms.
  CreateDesktop();
  CreateTeamForms();
  TTeamForm* form = TeamForm();
  form->SetBounds(100, 50, 600, 500);
  TFacePanel* from = form->Panel(3);
  TFacePanel* to = form->Panel(4);
  from->SetBounds(10, 10, 200, 200);
  to->SetBounds(300, 10, 200, 200);
  from->SetDragPartner(true, to);
  from->Entries = {TFaceEntry{7}};
  from->Entries[0].Cell = TRect{0, 0, 60, 80};
  int actions = 0;
  from->OnAction = [&actions](TDXControl*) { ++actions; };
  TDropFace* face = from->DropFace();
  ASSERT_EQ(face, form->DropFace);
  auto event = [](uint8_t kind, int32_t x, int32_t y) {
    TDXEvent e;
    e.Kind = kind;
    e.IsMouse = 1;
    e.X = x, e.Y = y;
    return e;
  };
  for (const bool ontoPartner : {false, true}) {
    from->HandleEvent(event(evLeftDown, 20, 20));
    from->HandleEvent(event(evMouseMove, 40, 40));  // within 25 pixels: no drag yet
    EXPECT_FALSE(face->Visible);
    const int32_t x = ontoPartner ? 320 : 150;
    from->HandleEvent(event(evMouseMove, x, 60));
    EXPECT_TRUE(face->Visible);
    EXPECT_EQ(face->Unit, 7);
    EXPECT_EQ(face->Left, 10 + x);  // the panel's place in the form plus the mouse
    EXPECT_EQ(face->Top, 10 + 60);
    from->HandleEvent(event(evLeftUp, x, 60));
    EXPECT_FALSE(face->Visible);
    EXPECT_EQ(actions, ontoPartner ? 1 : 0);
  }
}

// A form that keeps the commands its controls send.
class CommandsForm : public TDXForm {
 public:
  void Command(int32_t id) override { commands.push_back(id); }
  std::vector<int32_t> commands;
};

TEST_F(QueryDialog, APressOnASkillRowOfTheSheetChoosesThatSkillInSkillModeOnly) {
  ResetUnitTable();
  TCreationBlock block;
  pjednotka person = NewUnitRecord(block, kKindPerson, 0);
  ASSERT_TRUE(person);
  std::ifstream templates(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Interface/UIDlgAmer.txt", std::ios::binary);
  ReadDialogTemplates(std::string(std::istreambuf_iterator<char>(templates), {}));
  auto* form = TDXControl::Create<CommandsForm>(Desktop, 0, 0, 700, 300, u"sheet form");
  auto* sheet = TDXControl::Create<TUnitInfoSheet>(form, 0, 0, 616, 144, u"InfoPanelTest");
  sheet->Unit = person->id;
  TDXEvent press;
  press.Kind = evLeftDown;
  press.IsMouse = 1;
  // The skin's skill rows (800 x 600: "800_InfoHumanSkill"); a press near a row's top edge.
  auto pressRow = [&](int row, int dx) {
    press.X = sheet->Skill.X + dx;
    press.Y = sheet->Skill.Y + (row - 1) * sheet->Skill.Height + 2;
    sheet->HandleEvent(press);
  };
  sheet->Paint();
  pressRow(2, 5);  // engineering, outside skill mode
  EXPECT_TRUE(form->commands.empty());
  sheet->SkillMode = true;
  sheet->Refresh();
  sheet->LayoutStamp = -1;
  sheet->Paint();
  ASSERT_GT(sheet->Skill.Height, 0);
  pressRow(2, 5);
  sheet->ShowChosenSkill(2);  // a chosen skill's button is disabled: pressing its row again does nothing
  pressRow(2, 5);
  pressRow(4, 5);                    // science
  pressRow(4, sheet->Skill.Width);  // right of the rows
  EXPECT_EQ(form->commands, (std::vector<int32_t>{391, 393}));
  form->Free();
  ResetUnitTable();
}

// The form itself changes nothing of the world: a confirmed Cancel closes it (the mission ends by
// the order sent afterwards), a class button only chooses the class the screen shows and counts.
TEST_F(QueryDialog, TheTeamSelectionsCancelAndClassButtonsLeaveTheWorldAlone) {
  // Off the desktop (its question is answered without being shown): the test frees the forms.
  CreateTeamForms();
  TTeamForm* form = TeamForm();
  ASSERT_NE(form, nullptr);
  for (const auto& [answer, result] : {std::pair{2, 0}, std::pair{1, 486}}) {
    GameSession().missionEndCode = 0;
    form->ModalResult = 0;
    const int32_t a = answer;
    PendingModalIdleHook = [a](TDXForm* f) { f->ModalResult = a; };
    form->Command(486);
    EXPECT_EQ(GameSession().missionEndCode, 0) << answer;
    EXPECT_EQ(form->ModalResult, result) << answer;
  }
  PendingModalIdleHook = nullptr;
  ResetUnitTable();
  TCreationBlock block;
  pjednotka person = NewUnitRecord(block, kKindPerson, 0);
  ASSERT_TRUE(person);
  person->person.class_ = 1;
  form->Reset();
  form->AddEntry(3, person->id, true, true);
  form->Limits.classMin[2] = 1;  // at least one engineer
  form->SelectedUnit = person->id;
  form->CheckTeam();
  EXPECT_EQ(form->CheckTexts.size(), 1u);
  form->Command(999);  // the second class button: engineer
  EXPECT_EQ(person->person.class_, 1);
  EXPECT_EQ(form->ClassOf(person), 2);
  EXPECT_TRUE(form->CheckTexts.empty());
  EXPECT_EQ(form->Info->ShownClasses, &form->ChosenClasses);
  EXPECT_EQ(form->Info->ShownClass(person), 2);
  form->Reset();
  EXPECT_TRUE(form->ChosenClasses.empty());
  EXPECT_EQ(form->Info->ShownClass(person), 1);
  form->Free();
  SkillsUpForm()->Free();
  ResetUnitTable();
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
