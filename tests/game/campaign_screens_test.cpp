// The campaign screen's films and tree on the game's own start-up (a copy of the sample game
// folder, headless): the three sequence forms and their looks, End and Escape on a sequence, the
// American campaign's question before mission 11, a sequence without a follow-up, the AVI form
// with its film and without it, the demo menu's films, font list and campaign map, and the tree's
// scroll bars.
#include "engine/foundation/Global.h"
#include "engine/foundation/URegTree.h"
#include "engine/gameui/UCampForm.h"
#include "engine/gameui/UEndScreens.h"
#include "engine/ui/ULoadingForm.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/ui/UDemoMenu.h"
#include "engine/ui/UDesktopImg.h"
#include "platform/fs/FileSystem.h"
#include "programs/game/GameFilmForms.h"
#include "tests/common/InProcessGame.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TDXEvent FilmKey(int32_t key) {
  TDXEvent e;
  e.Kind = evKeyDown;
  e.Key = key;
  return e;
}

void FilmFrames(int n) {
  for (int i = 0; i < n; ++i) {
    UpdateForms();
    Desktop->Draw();
  }
}

void CheckTheSequenceForms() {
  for (int screen = 1; screen <= 3; ++screen) ASSERT_TRUE(SequenceForm(screen)) << screen;
  TKelSeqForm* plain = SequenceForm(1);
  EXPECT_TRUE(plain->PlainLook);
  EXPECT_EQ(plain->ScreenMode, 2);
  EXPECT_EQ(plain->Background, nullptr);
  EXPECT_EQ((TRect{plain->SequenceArea->Left, plain->SequenceArea->Top, plain->SequenceArea->Width,
                   plain->SequenceArea->Height}),
            (TRect{0, 0, 640, 480}));
  TKelSeqForm* email = SequenceForm(3);
  EXPECT_TRUE(email->EmailLook);
  EXPECT_EQ(email->ScreenMode, 1);
  ASSERT_TRUE(email->Background && SequenceForm(2)->Background);
  EXPECT_TRUE(email->Background->Picture && email->Background->Picture->Activate());
  // The other looks take their picture area from the layout.
  EXPECT_EQ((TRect{email->SequenceArea->Left, email->SequenceArea->Top, email->SequenceArea->Width,
                   email->SequenceArea->Height}),
            (TRect{80, 60, 640, 480}));

  // End finishes at once although the script has an escape entry.
  int after = 0;
  PlaySequenceForm(1, "Videos\\AM\\HMV1.seq", false, [&after] { ++after; });
  ASSERT_TRUE(plain->Visible);
  ASSERT_EQ(plain->Sequence.Lines.size(), 5u);
  FilmFrames(3);
  EXPECT_TRUE(plain->HandleEvent(FilmKey(35)));
  EXPECT_FALSE(plain->Visible);
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(plain->After);

  // Escape goes through the script's escape entry; the script then ends and the form finishes.
  PlaySequenceForm(2, "Videos\\AM\\HMV1.seq", false, [&after] { ++after; });
  TKelSeqForm* receiver = SequenceForm(2);
  FilmFrames(3);
  EXPECT_TRUE(receiver->HandleEvent(FilmKey(27)));
  EXPECT_TRUE(receiver->Visible);
  EXPECT_EQ(after, 1);
  FilmFrames(10);
  EXPECT_FALSE(receiver->Visible);
  EXPECT_EQ(after, 2);
  // Clicks are taken and do nothing; other keys are left to others.
  PlaySequenceForm(1, "Videos\\AM\\HMV1.seq", false, nullptr);
  TDXEvent click;
  click.Kind = evLeftDown;
  click.IsMouse = 1;
  EXPECT_TRUE(plain->HandleEvent(click));
  EXPECT_FALSE(plain->HandleEvent(FilmKey('A')));
  EXPECT_TRUE(plain->Visible);
  // Without a follow-up the form only hides.
  plain->HandleEvent(FilmKey(35));
  EXPECT_FALSE(plain->Visible);
  EXPECT_FALSE(CampaignForm()->Visible);
  EXPECT_FALSE(DesktopImg()->Visible);

  // The question of the American campaign before mission 11, answered with the second choice;
  // any other node starts without it.
  tcampsave node;
  node.mission = 11;
  int asked = 0;
  PendingModalIdleHook = [&asked](TDXForm* f) {
    ++asked;
    f->ModalResult = 2;
  };
  struct TCase {
    std::string name;
    int32_t mission;
    bool startsMission;
    int expectAsked, expectResult;
  } cases[] = {{"am10-0$N", 11, true, 1, 2}, {"AM10-0$N", 11, true, 1, 2}, {"Am10-0$N", 10, true, 0, 0},
               {"Ru10-0$N", 11, true, 0, 0}, {"am10-0$N", 11, false, 0, 0}};
  for (const TCase& c : cases) {
    node.name = c.name;
    node.mission = c.mission;
    CampaignScreen().selected = &node;
    asked = 0;
    int started = 0;
    PlaySequenceForm(1, "Videos\\AM\\HMV1.seq", c.startsMission, [&started] { ++started; });
    plain->HandleEvent(FilmKey(35));
    EXPECT_EQ(asked, c.expectAsked) << c.name << " " << c.mission;
    EXPECT_EQ(SequenceResult, c.expectResult) << c.name;
    EXPECT_EQ(started, 1);
    PendingModalIdleHook = [&asked](TDXForm* f) {
      ++asked;
      f->ModalResult = 2;
    };
  }
  PendingModalIdleHook = nullptr;
  CampaignScreen().selected = nullptr;
}

void CheckTheAviForm() {
  TAVI_ALL* form = AviForm();
  ASSERT_TRUE(form);
  // A film missing from the folder goes straight to what follows.
  int after = 0;
  PlayAviForm("Videos\\Missing.avi", [&after] { ++after; });
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(form->Visible);
  // The sample's film plays until Escape ends it.
  PlayAviForm("Videos\\Am02.avi", [&after] { ++after; });
  EXPECT_TRUE(form->Visible);
  EXPECT_TRUE(form->AviControl.IsOpen());
  FilmFrames(5);
  EXPECT_EQ(after, 1);
  form->KeyDown(27, 0);
  EXPECT_EQ(after, 2);
  EXPECT_FALSE(form->Visible);
  EXPECT_FALSE(form->AviControl.IsOpen());
  // A mod without the film leaves it to the game's folder.
  ModActive = true;
  ModDir = "WithoutFilms";
  PlayAviForm("Videos\\Am02.avi", [&after] { ++after; });
  EXPECT_TRUE(form->AviControl.IsOpen());
  form->KeyDown(27, 0);
  EXPECT_EQ(after, 3);
  ModActive = false;
  ModDir.clear();
  // Without a follow-up the end shows the desktop picture.
  PlayAviForm("Videos\\Missing.avi", nullptr);
  EXPECT_TRUE(DesktopImg()->Visible);
  ShowDesktopImg(false);
}

void CheckTheDemoMenuFilms() {
  ASSERT_TRUE(DemoMenu());
  DemoMenu()->Show();
  DemoMenu()->Command(983);
  EXPECT_FALSE(DemoMenu()->Visible);
  ASSERT_TRUE(SequenceForm(1)->Visible);
  EXPECT_EQ(SequenceForm(1)->Sequence.Lines.size(), 5u);
  SequenceForm(1)->Finish();
  DemoMenu()->Show();
  DemoMenu()->Command(976);
  ASSERT_TRUE(SequenceForm(2)->Visible);
  SequenceForm(2)->Finish();
  // The fonts the templates use, listed into the game folder.
  DemoMenu()->Command(986);
  EXPECT_TRUE(fs::FileExists(fs::GameFolder() + "Pouzite fonty.txt"));
  // The campaign map comes back to the demo menu.
  DemoMenu()->Show();
  DemoMenu()->Command(954);
  ASSERT_TRUE(CampaignForm()->Visible);
  EXPECT_EQ(CampaignForm()->ReturnForm, DemoMenu());
  CampaignForm()->Command(486);
  EXPECT_TRUE(DemoMenu()->Visible);
}

void CheckTheTreeScrollBars() {
  TCampForm* form = CampaignForm();
  form->Show();
  TCampTree* tree = form->Tree;
  ASSERT_TRUE(tree->HBar && tree->VBar);
  // The sample tree fits: no bars.
  EXPECT_FALSE(tree->HBar->Visible);
  EXPECT_FALSE(tree->VBar->Visible);
  // Twelve branches under the root are wider than the tree's place.
  CampaignScreen().selected = CampaignScreen().placeholder = nullptr;
  tcampsave* root = CampaignTreeRoot();
  ASSERT_TRUE(root);
  FreeCampaignTreeNode(root);
  for (int i = 0; i < 12; ++i) AddCampaignTreeChild(root);
  LayoutCampaignTree(root, 0);
  form->DrawTree();
  ASSERT_TRUE(tree->HBar->Visible);
  EXPECT_FALSE(tree->VBar->Visible);
  EXPECT_EQ(tree->HBar->Max, form->LastDrawing.width - tree->Width);
  tree->HBar->SetPosition(40);
  EXPECT_EQ(form->ScrollX, 40);
  // The mouse at the right edge scrolls on by 10 and the bar follows.
  DesktopMousePosX = form->Width - 1;
  DesktopMousePosY = 300;
  form->Tick();
  EXPECT_EQ(form->ScrollX, 50);
  EXPECT_EQ(tree->HBar->Position, 50);
  DesktopMousePosX = 0;
  for (int i = 0; i < 10; ++i) form->Tick();
  EXPECT_EQ(form->ScrollX, 0);
  EXPECT_EQ(tree->HBar->Position, 0);
  DesktopMousePosX = 300;
  FreeCampaignTreeNode(root);
  form->Hide();
}

TEST(CampaignScreens, SequencesAndFilmsPlayOnTheirFormsAndTheTreeScrolls) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  EXPECT_TRUE(test::RunInProcessGame("campaign_screens", [] {
    CheckTheSequenceForms();
    CheckTheAviForm();
    CheckTheDemoMenuFilms();
    CheckTheTreeScrollBars();
  }));
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// The loading form names the mission it loads on the debriefing's mission label, and a mission
// loaded without a name leaves the label empty.
TEST(DebriefMissionLabel, TheLoadingFormNamesTheMissionOnTheDebriefing) {
  const bool ran = test::RunInProcessGame("debrief_label", [] {
    ASSERT_NE(LoadingForm(), nullptr);
    ASSERT_NE(DebriefForm(), nullptr);
    LoadingForm()->SetMissionTexts(u"The ford", u"12 34", u"Cross it.");
    EXPECT_EQ(DebriefForm()->Camp->Text, u"The ford");
    LoadingForm()->SetMissionTexts(u"", u"", u"");
    EXPECT_EQ(DebriefForm()->Camp->Text, u"");
  });
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// A row total written at the right end of a graph keeps all its digits: it moves left to fit the
// picture instead of being cut at its edge.
TEST(DebriefGraphs, ATotalAtTheRightEndKeepsAllItsDigits) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  EXPECT_TRUE(test::RunInProcessGame("debrief_digits", [] {
    auto* graf = TDXControl::Create<TGraf>(Desktop, 0, 0, 0, 0, u"DigitsGraf");
    graf->SetSize(80, 24);
    TGraphItem total;
    total.kind = TGraphItem::kText;
    total.x = 70;
    total.y = 4;
    total.text = u"1818";
    total.colour = 0xFFFFFF;
    total.font = 1;
    graf->PaintItems({total}, "Debriefing");
    TSurf* s = graf->Picture;
    ASSERT_TRUE(s->Lock());
    int left = s->width, right = -1;
    for (int y = 0; y < s->height; ++y)
      for (int x = 0; x < s->width; ++x) {
        const uint16_t p = reinterpret_cast<const uint16_t*>(s->lockPointer + y * s->pitch)[x];
        if (p == 0xFFFF) left = std::min(left, x), right = std::max(right, x);
      }
    s->Unlock();
    // Four digits take far more than the ten pixels from 70 to the edge.
    EXPECT_LT(left, 56) << "the digits start where the picture cuts them";
    EXPECT_GT(right, left + 15);
    graf->Free();
  }));
}

}  // namespace
}  // namespace zk
