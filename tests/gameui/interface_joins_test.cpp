// The interface's answers to the world and the script: which units the info panel watches, what
// each notice of the ticks makes the next frame do, the local side changed by a script, the
// leader candidate, the chosen artefact, the portraits that follow a unit, and the script's timed
// message lines.
#include <gtest/gtest.h>

#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/gameui/UGameInputJoins.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/UGameOverlays.h"
#include "engine/gameui/UInfoPanel.h"
#include "engine/gameui/UInterfaceJoins.h"
#include "engine/gameui/UOrderBuilders.h"
#include "engine/gameui/USelection.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/U_textout.h"
#include "engine/render/UWorldFrame.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/script/SWorldVariables.h"
#include "engine/world/UDamage.h"
#include "engine/world/UWorkEvents.h"
#include "tests/gameui/commanding_fixture.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk {
namespace {

// Raises the hooks through which the world, the orders and the script reach the interface, then
// reads back what they left for the next frame. Refresh requests gather in shared marks until
// TakeInterfaceMarks hands them over and clears them, so a case has to take its marks before the
// next one raises anything. The second fixture needs no world: it builds the overlay layers under
// a bare window and checks how script messages and subtitles share the left lines. Marks, hooks,
// selection and overlays are globals, which is why both fixtures reset the joins before and after
// a test.
class InterfaceJoinsTest : public testcommand::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ResetInfoPanelData();
    ResetInterfaceJoins();
    // A refresh still pending from an earlier test would fail the first check that an unwatched
    // unit leaves this flag down.
    InfoRefreshPending = InfoRefreshFull = false;
    InstallInterfaceJoins();
  }
  void TearDown() override {
    ResetInterfaceJoins();
    ResetInfoPanelData();
    InfoRefreshPending = InfoRefreshFull = false;
    CommandTest::TearDown();
  }
};

TEST_F(InterfaceJoinsTest, OnlyTheLeaderAndTheDescribedUnitAskForAnInfoRefresh) {
  pjednotka leader = Soldier(5, 5), described = Soldier(7, 7), other = Soldier(9, 9);
  SetUnitSelected(leader, true);
  SetSelectionLeader(leader);
  // The described unit is not selected; it counts as watched only through the number held in the
  // panel's data.
  InfoPanelData().unitNumber = described->id;

  // Even a full refresh is dropped when the unit is neither the leader nor the described one.
  RequestUnitInfoRefresh(other, true);
  EXPECT_FALSE(InfoRefreshPending);
  EXPECT_FALSE(TakeInterfaceMarks().now);

  RequestUnitInfoRefresh(described, false);
  EXPECT_TRUE(InfoRefreshPending);
  // The partial request before and this full one merge into a single refresh, which comes out with
  // full set.
  RequestUnitInfoRefresh(leader, true);
  const TPanelRefresh r = TakeInterfaceMarks();
  EXPECT_TRUE(r.now);
  EXPECT_TRUE(r.full);
  // Taken once: the next frame has nothing to do.
  EXPECT_FALSE(InfoRefreshPending);
  EXPECT_FALSE(TakeInterfaceMarks().now);

  // A number whose unit is gone is not watched through another record.
  InfoPanelData().unitNumber = kMaxUnits;
  EXPECT_FALSE(IsUnitWatched(other));
}

TEST_F(InterfaceJoinsTest, EveryNoticeOfTheTicksTellsTheFrameWhatToDo) {
  pjednotka leader = Soldier(5, 5), other = Soldier(9, 9);
  SetUnitSelected(leader, true);
  SetSelectionLeader(leader);
  struct Case {
    const char* notice;
    // A plain function pointer, so the lambdas in the table cannot capture; the two units reach
    // them as arguments.
    void (*raise)(pjednotka leader, pjednotka other);
    bool now, full, redraw;
  };
  // The flags are independent: most notices set only now, those that touch both panels add full,
  // and the script refresh alone adds redraw. A unit nobody watches leaves all three down.
  const Case cases[] = {
      {"unit data", [](pjednotka, pjednotka) { DamageHooks.unitDataChanged(); }, true, false, false},
      {"work data", [](pjednotka, pjednotka) { WorkEventHooks.markUnitDataChanged(); }, true, false, false},
      {"building", [](pjednotka, pjednotka) { WorkEventHooks.markBuildingRefresh(); }, true, false, false},
      {"selection info", [](pjednotka, pjednotka) { UnitLoopHooks.selectionInfoChanged(); }, true, false, false},
      {"one panel", [](pjednotka, pjednotka) { OrderHooks.panelRefresh(false); }, true, false, false},
      {"both panels", [](pjednotka, pjednotka) { OrderHooks.panelRefresh(true); }, true, true, false},
      {"watched unit down", [](pjednotka l, pjednotka) { DamageHooks.unitWentDown(l); }, true, true, false},
      {"other unit down", [](pjednotka, pjednotka o) { DamageHooks.unitWentDown(o); }, false, false, false},
      {"class of the leader", [](pjednotka l, pjednotka) { TaskInterpreterHooks.personClassChanged(l); }, true, true,
       false},
      {"script refresh", [](pjednotka, pjednotka) { WorldBuiltinHooks().markInterfaceRefresh(); }, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    c.raise(leader, other);
    // Taking the marks also empties them for the next case. Without that, the now and full of
    // "watched unit down" would still stand when "other unit down" expects nothing.
    const TPanelRefresh r = TakeInterfaceMarks();
    EXPECT_EQ(r.now, c.now);
    EXPECT_EQ(r.full, c.full);
    EXPECT_EQ(r.redraw, c.redraw);
  }
}

TEST_F(InterfaceJoinsTest, AScriptThatChangesTheLocalSideLeavesNothingSelected) {
  pjednotka a = Soldier(5, 5), b = Soldier(7, 7);
  SetUnitSelected(a, true);
  SetUnitSelected(b, true);
  SetSelectionLeader(a);
  // The second argument comes back below as the view mode, 2.
  GameVariableHooks().localSideChanged(0, 2);
  EXPECT_FALSE(a->selected);
  EXPECT_FALSE(b->selected);
  EXPECT_EQ(Selection().leader, nullptr);
  EXPECT_EQ(InterfaceMarks().viewMode, 2);
  const TPanelRefresh r = TakeInterfaceMarks();
  EXPECT_TRUE(r.redraw);
  EXPECT_TRUE(r.full);
  // The view mode outlives the frame's marks.
  EXPECT_EQ(InterfaceMarks().viewMode, 2);
}

TEST_F(InterfaceJoinsTest, TheArtefactButtonChoosesTheSlotThePendingOrderUses) {
  // The hook table is global, so it is copied here and put back at the end; otherwise what this
  // test installs would reach later tests.
  const auto queries = WorldQueryHooks;
  InstallGameInputJoins();
  GameMouse().chosenArtifact = 0;
  EXPECT_EQ(ChosenArtifactSlot(), 0);
  pjednotka a = Soldier(5, 5);
  SetUnitSelected(a, true);
  SetSelectionLeader(a);
  // Slots count from 1 and equal the action number less 218: 223 gives slot 5, and 233 below gives
  // slot 15.
  RunButtonAction(219 + 4, 0);  // the fifth artefact
  EXPECT_EQ(ChosenArtifactSlot(), 5);
  RunButtonAction(233, 0);
  EXPECT_EQ(ChosenArtifactSlot(), 15);
  WorldQueryHooks = queries;
}

// A new selection leader reaches the script as an order: every machine raises event 31 with the
// leader's number in the same tick; the same leader again sends nothing.
TEST_F(InterfaceJoinsTest, ANewSelectionLeaderRaisesTheScriptsEventByAnOrder) {
  InstallGameInputJoins();
  // Static so that the captureless lambda below can use it. It outlives a run of the test, hence
  // the clear that follows.
  static std::vector<std::pair<int32_t, int32_t>> raised;
  raised.clear();
  // The first argument is read only when there is one; -1 stands for an event raised without
  // arguments.
  OrderHooks.raiseScriptEvent = [](int32_t event, const int32_t* args, int32_t count) {
    raised.emplace_back(event, count > 0 ? args[0] : -1);
  };
  pjednotka a = Soldier(5, 5), b = Soldier(7, 7);
  SelectLeaderFirst({a});
  PushSelectionHistory();
  // An assertion, not an expectation, because the next check indexes the first sent command.
  ASSERT_EQ(testcommand::Sent().size(), 1u);
  // The first six characters of the command are skipped; the rest must match exactly, ending in
  // the leader's padded number.
  EXPECT_EQ(testcommand::Sent()[0].substr(6), std::string(">") + char(157) + "0001:" + ZeroPad4(a->id));
  EXPECT_TRUE(raised.empty()) << "nothing before the order is carried out";
  // Selecting a second unit does not change the leader, so the push that follows must leave the
  // count of sent commands at 1.
  SetUnitSelected(b, true);
  PushSelectionHistory();
  EXPECT_EQ(testcommand::Sent().size(), 1u);
  // Carrying out the sent text is what raises the event; sending it alone left the list empty.
  for (const std::string& text : testcommand::Sent()) ExecuteCommandString(text, 1);
  EXPECT_EQ(raised, (std::vector<std::pair<int32_t, int32_t>>{{31, a->id}}));
  // Unhooked so that later tests do not add to this list.
  OrderHooks.raiseScriptEvent = nullptr;
}

TEST_F(InterfaceJoinsTest, APortraitFollowsItsUnitToItsNewNumber) {
  // The width serves as a marker: 40 must turn up in set 30, while set 12 falls back to 0, which
  // shows a move and not a copy.
  UnitFaceSet(12).width = 40;
  OrderHooks.movePortrait(12, 30);
  EXPECT_EQ(UnitFaceSet(30).width, 40);
  EXPECT_EQ(UnitFaceSet(12).width, 0);
  // The sets are global, so the moved one is freed here and not left for later tests.
  FreeUnitFaceSet(UnitFaceSet(30));
}

TEST_F(InterfaceJoinsTest, TheSessionStartForgetsTheClickMarkersAndTheSelectedAtTicks) {
  pjednotka a = Soldier(5, 5);
  DrawAt(a, 100, 100);
  ASSERT_TRUE(AddClickMarker(0, 0, 5, 5, a, 3));
  SetUnitSelected(a, true);
  SetSelectionLeader(a);
  // The tick must be nonzero beforehand, or the zero expected at the end would prove nothing.
  ASSERT_NE(Selection().selectedAt[size_t(a->id)], 0);
  SessionHooks().clearMarkedPlaces();
  SessionHooks().clearSelectionCounters();
  EXPECT_EQ(ClickMarkers().top, 0);
  EXPECT_EQ(Selection().selectedAt[size_t(a->id)], 0);
}

TEST_F(InterfaceJoinsTest, EachWorldFrameStartsASampleOfTheDrawingAndPresentationMeters) {
  // The presentation meter takes the time the control tree took to draw the frame before.
  TMeter& shown = PresentationMeter();
  TMeter& drawing = DrawingMeter();
  // The meters are shared and may already hold samples, so the checks compare against these counts
  // and not against fixed numbers.
  const int32_t shownSamples = shown.Samples(), drawingSamples = drawing.Samples();
  const uint32_t saved = DisplayState.drawTime;
  DisplayState.drawTime = 7;
  WorldLayerHooks.meterNextSample();
  WorldLayerHooks.meterSet(2, 4);
  DisplayState.drawTime = saved;
  EXPECT_EQ(shown.Samples(), shownSamples + 1);
  // The newest sample sits at the right end of the history, index width - 1, which is 149 for a
  // width of 150.
  EXPECT_EQ(shown.History(1, shown.width() - 1), 7);
  EXPECT_EQ(drawing.Samples(), drawingSamples + 1);
  EXPECT_EQ(drawing.History(2, drawing.width() - 1), 4);
  EXPECT_EQ(shown.width(), 150);
  EXPECT_EQ(drawing.width(), 150);
}

struct ScriptLinesTest : ::testing::Test {
  std::unique_ptr<TDXFont> font = test::SyntheticFont();
  TDXControl* window = nullptr;
  // Initialised when the fixture is constructed, before SetUp replaces the global font, so it
  // holds the font to put back.
  const TDXFont* savedFont = ScreenTextFont;
  void SetUp() override {
    ScreenTextFont = font.get();
    window = TDXControl::Create<TDXControl>(nullptr, 0, 0, 800, 600, u"game window");
    CreateGameOverlayLayers(window);
    ResetInterfaceJoins();
  }
  void TearDown() override {
    ResetInterfaceJoins();
    window->Free();
    // The overlay table still points at layers created under the window just freed; a fresh value
    // drops those pointers.
    GameOverlays() = TGameOverlays{};
    // The global must let go of the synthetic font before the fixture, which owns it, is
    // destroyed.
    ScreenTextFont = savedFont;
  }
};

TEST_F(ScriptLinesTest, ASlotShowsItsLineForItsTicksAndOtherLinesStayHidden) {
  ScriptMessageSlots()[1] = {u"Hold on", 2, {}};
  GameOverlays().leftLines[3]->SetText(u"left over");
  for (int tick = 0; tick < 2; ++tick) {
    UpdateScriptMessageLines();
    EXPECT_TRUE(GameOverlays().leftLines[2]->Visible);
    EXPECT_EQ(GameOverlays().leftLines[2]->text, u"^FFFFFFHold on");
    EXPECT_FALSE(GameOverlays().leftLines[3]->Visible);
  }
  UpdateScriptMessageLines();
  EXPECT_FALSE(GameOverlays().leftLines[2]->Visible);
  EXPECT_EQ(ScriptMessageSlots()[1].ticks, 0);
}

// The texts of the left lines that show, in order, and the number of the last one shown.
std::vector<std::u16string> ShownLeftLines(int& last) {
  std::vector<std::u16string> shown;
  last = 0;
  for (int n = 1; n <= 7; ++n)
    if (GameOverlays().leftLines[size_t(n)]->Visible) {
      shown.push_back(GameOverlays().leftLines[size_t(n)]->text);
      last = n;
    }
  return shown;
}

TEST_F(ScriptLinesTest, SubtitlesAreWrappedIntoTheLeftLinesFromTheFirstOn) {
  // Forty words of five letters: each line keeps as many as fit in 550 pixels.
  std::u16string said;
  for (int i = 0; i < 40; ++i) said += (i ? u" " : u"") + std::u16string(u"word") + char16_t(u'a' + i % 26);
  ShowSubtitles(u"^FF0000John:", said);
  int last = 0;
  const std::vector<std::u16string> shown = ShownLeftLines(last);
  // The speaker's row and at least two wrapped rows, so that the next-word check in the loop runs
  // at least once.
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(last, int(shown.size())) << "no gap between the lines";
  EXPECT_EQ(shown[0], u"^FF0000John:");
  std::u16string joined;
  for (size_t i = 1; i < shown.size(); ++i) {
    const TRect r = MeasureScreenText(0, 0, shown[i]);
    EXPECT_LE(r.Right - r.Left, kSubtitleWrapWidth) << "line " << i + 1;
    // The last row is exempt, as no word follows it. Each earlier row must be full: adding the
    // first word of the row below has to exceed the wrap width.
    if (i + 1 < shown.size()) {
      // The next word would not have fitted.
      const std::u16string next = shown[i + 1].substr(0, shown[i + 1].find(u' '));
      const TRect longer = MeasureScreenText(0, 0, shown[i] + u" " + next);
      EXPECT_GT(longer.Right - longer.Left, kSubtitleWrapWidth) << "line " << i + 1;
    }
    // Rows are joined again with the single space dropped at each break, so a lost, repeated or
    // split word would show up as a difference from the source text.
    joined += (i > 1 ? u" " : u"") + shown[i];
  }
  EXPECT_EQ(joined, said);

  // A text longer than the seven lines is cut at the seventh; a shorter one hides the rest.
  ShowSubtitles(u"^FF0000John:", said + u" " + said + u" " + said);
  EXPECT_EQ(ShownLeftLines(last).size(), 7u);
  // An empty text adds no blank row; only the speaker's line stays.
  ShowSubtitles(u"^FF0000John", u"");
  EXPECT_EQ(ShownLeftLines(last), std::vector<std::u16string>{u"^FF0000John"});
  ShowSubtitles(u"", u"");
  EXPECT_TRUE(ShownLeftLines(last).empty());
}

TEST_F(ScriptLinesTest, TheScriptsLinesShowWhereTheSubtitlesLeaveRoom) {
  ScriptMessageSlots()[0] = {u"Top", 5, {}};
  ScriptMessageSlots()[2] = {u"Third", 5, {}};
  UpdateScriptMessageLines();
  int last = 0;
  EXPECT_EQ(ShownLeftLines(last), (std::vector<std::u16string>{u"^FFFFFFTop", u"^FFFFFFThird"}));
  // Two subtitle lines take the first two lines; the third still shows the script's line.
  ShowSubtitles(u"^FF0000John:", u"Over here");
  EXPECT_EQ(ShownLeftLines(last),
            (std::vector<std::u16string>{u"^FF0000John:", u"Over here", u"^FFFFFFThird"}));
  // Clearing the subtitles brings the covered line back at once, without another update: "Top"
  // started with 5 ticks and has used only one.
  ShowSubtitles(u"", u"");
  EXPECT_EQ(ShownLeftLines(last), (std::vector<std::u16string>{u"^FFFFFFTop", u"^FFFFFFThird"}));
}

}  // namespace
}  // namespace zk
