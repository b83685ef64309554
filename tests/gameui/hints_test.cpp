// The game hints: chat kinds, placement at the panel's steps, expiry, and the hint definition file.
#include <gtest/gtest.h>

#include "engine/foundation/PLang.h"
#include "engine/gameui/UGameHints.h"
#include "engine/gameui/UHintPanel.h"
#include "engine/graphics/MainWindow.h"
#include "engine/ui/UDXControls.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace zk {
namespace {

// The clock the tests see, in milliseconds. It moves only when a test changes it, so slides and
// lifetimes can be checked to the exact millisecond. This and the two records below are globals,
// which lets the hooks reach them without capturing anything.
uint32_t FakeNow = 0;
std::vector<std::pair<std::u16string, int32_t>> Chat;
int Chimes = 0;

// Hints, hooks and the layout flag are shared by the whole process, so SetUp puts them in a known
// state and TearDown undoes it. A test that changes another global, such as TextOverrides or
// HoverControl, has to restore it itself.
struct HintFixture : ::testing::Test {
  int savedWidth = DisplaySettings.screenWidth;
  void SetUp() override {
    FakeNow = 100000;
    Chat.clear();
    Chimes = 0;
    GameHintHooks.nowMs = [] { return FakeNow; };
    GameHintHooks.chatLine = [](const std::u16string& t, int32_t c) { Chat.emplace_back(t, c); };
    ToolkitHooks.playInterfaceSound = [](const std::string& f) {
      if (f == "effects\\interface\\hint.wav") ++Chimes;
    };
    ClearHints();
    // New hints enter from this x: the first one starts its slide at 300 and ends at 0.
    GameHints().PanelWidth = 300;
    LayoutEditMode = false;
  }
  void TearDown() override {
    ClearHints();
    GameHintHooks = {};
    ToolkitHooks.playInterfaceSound = nullptr;
    DisplaySettings.screenWidth = savedWidth;
    LayoutEditMode = false;
  }
  static std::vector<int32_t> Positions() {
    std::vector<int32_t> out;
    for (const THint& h : GameHints().Hints) out.push_back(h.Position);
    return out;
  }
};

TEST_F(HintFixture, ChatKindsGoToTheChatLinesAndOthersJoinTheList) {
  // 19 and 29 lie just outside the chat kinds tried here and join the list, while 20, 24 and 28
  // become chat lines. The chime sounds for both sorts, hence five.
  for (int32_t kind : {19, 20, 24, 28, 29}) AddHint(u"k", 0, kind, -1, -1);
  EXPECT_EQ(Chimes, 5);
  ASSERT_EQ(Chat.size(), 3u);
  EXPECT_EQ(Chat[0].second, 20);
  EXPECT_EQ(Chat[2].second, 28);
  ASSERT_EQ(GameHints().Hints.size(), 2u);
  // A new hint is parked at 10000, far right of the panel, until the first ExpireHints places it.
  EXPECT_EQ(GameHints().Hints.front().Position, 10000);
  EXPECT_FALSE(GameHints().Hints.front().Opened);
}

TEST_F(HintFixture, KindsOutsideTheIconTableTakeSlotZero) {
  // Slots run from 0 to 255, so 255 keeps its own number and 256 is the first one too high.
  for (int32_t kind : {-1, 256, 100000}) AddHint(u"k", 0, kind, -1, -1);
  AddHint(u"k", 0, 255, -1, -1);
  std::vector<int32_t> kinds;
  for (const THint& h : GameHints().Hints) kinds.push_back(h.Kind);
  EXPECT_EQ(kinds, (std::vector<int32_t>{0, 0, 0, 255}));
}

TEST_F(HintFixture, HintsSlideInAndStopAtTheStepsOfTheScreenWidth) {
  struct Case {
    int width;
    std::vector<int32_t> ends;
  };
  for (const Case& c : {Case{1024, {0, 22, 44}}, Case{800, {0, 22, 44}}, Case{640, {0, 19, 38}}}) {
    SCOPED_TRACE(c.width);
    DisplaySettings.screenWidth = c.width;
    ClearHints();
    for (int i = 0; i < 3; ++i) AddHint(u"h", 0, 0, -1, -1);
    // With no time passed the hints stand at the panel width plus their end positions: 300, 322
    // and 344 at width 1024.
    ExpireHints();
    EXPECT_EQ(Positions(), (std::vector<int32_t>{300, 300 + c.ends[1], 300 + c.ends[2]}));
    FakeNow += 100;
    // The test clears Changed by hand, so a true value afterwards can only come from the next
    // ExpireHints.
    GameHints().Changed = false;
    ExpireHints();
    EXPECT_TRUE(GameHints().Changed);
    // The slide covers one pixel per millisecond: 100 ms takes the first hint from 300 to 200.
    EXPECT_EQ(Positions()[0], 200);
    FakeNow += 1000;
    ExpireHints();
    EXPECT_EQ(Positions(), c.ends);
    GameHints().Changed = false;
    FakeNow += 10;
    ExpireHints();
    EXPECT_FALSE(GameHints().Changed);  // nothing moved, nothing to redraw
    // Takes back the 100, 1000 and 10 ms of this pass, so each width starts from the same time.
    FakeNow -= 1110;
  }
}

TEST_F(HintFixture, LifeZeroStaysAndALivedHintGoesWithTheOthersClosingUp) {
  DisplaySettings.screenWidth = 1024;
  AddHint(u"stays", 0, 0, -1, -1);
  AddHint(u"goes", 10000, 2, -1, 7);
  AddHint(u"after", 0, 1, 3, 4);
  // Exactly the hint's life. Expiry needs the age to be greater, so it is still there now and
  // overdue one millisecond later.
  FakeNow += 10000;
  ExpireHints();
  EXPECT_EQ(GameHints().Hints.size(), 3u);  // not more than 10 s yet
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 22, 44}));
  LayoutEditMode = true;
  FakeNow += 1;
  ExpireHints();
  EXPECT_EQ(GameHints().Hints.size(), 3u);  // the layout is being edited
  LayoutEditMode = false;
  ExpireHints();
  ASSERT_EQ(GameHints().Hints.size(), 2u);
  EXPECT_EQ(GameHints().Hints.back().Text, u"after");
  // The last hint moves from 44 to 22 in the same call that removes the one before it; closing up
  // does not wait for a slide.
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 22}));
  FakeNow += 100000000;
  ExpireHints();
  EXPECT_EQ(GameHints().Hints.size(), 2u);
}

TEST_F(HintFixture, DefinitionFileFillsTheNamedSlots) {
  // Keywords match in either case, and the folder is put before each file name. Id 999 has no
  // slot: its entry is skipped without an error and the line after it is still read.
  LoadHintDefinitionsFrom(
      "FileFormat 1\n"
      "id 2 filename hint_unit.tga animcount 4 speed 8 loop 0\n"
      "ID 999 FILENAME far.tga ANIMCOUNT 1 SPEED 1 LOOP 1\n"
      "id 0 filename plain.tga animcount 0 speed 5 loop 1\n",
      "Amer\\1024\\GameScreen\\");
  const TGameHintState& s = GameHints();
  EXPECT_EQ(s.Icons[2].FileName, "Amer\\1024\\GameScreen\\hint_unit.tga");
  EXPECT_EQ(s.Icons[2].AnimCount, 4);
  EXPECT_TRUE(s.Icons[1].FileName.empty());
  // Back and forth over four frames at 8 per second; no frames count shows the first.
  std::vector<int32_t> frames;
  // One sample per frame, as 1000 / 8 = 125 ms. With loop 0 the cycle is twice the frame count, so
  // both end frames show twice: at 500 ms the step is 4, which gives frame 2 * 4 - 1 - 4 = 3.
  for (uint32_t ms = 0; ms < 1000; ms += 125) frames.push_back(HintIconFrame(s.Icons[2], ms));
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 3, 2, 1, 0}));
  EXPECT_EQ(HintIconFrame(s.Icons[0], 5000), 0);
}

TEST_F(HintFixture, AMissingIconPictureIsTriedOnceAndNoFramesCountAsOne) {
  LoadHintDefinitionsFrom("fileformat 1\nid 5 filename Hints\\none.tga animcount 0 speed 3 loop 1\n",
                          "Amer\\1024\\GameScreen\\");
  AddHint(u"k", 0, 5, -1, -1);
  // Created without a parent, so the test frees it itself.
  THintIcons* icons = TDXControl::Create<THintIcons>(nullptr, 0, 0, 300, 20, u"HintIcons");
  FakeNow += 400;  // slid in to the panel's left
  ExpireHints();
  // Painting is what tries to load the picture. On failure it empties the file name but still sets
  // SurfaceLoaded, which keeps later paints from trying again.
  icons->Paint();
  EXPECT_TRUE(GameHints().Icons[5].FileName.empty()) << "the default icon from now on";
  EXPECT_TRUE(GameHints().Icons[5].SurfaceLoaded);
  icons->Free();
  // The picture's height is divided by the frame count: 80 / 4 = 20. A count of 0 is taken as 1,
  // which avoids dividing by zero.
  EXPECT_EQ(HintFrameHeight(80, 4), 20);
  EXPECT_EQ(HintFrameHeight(80, 0), 80);
}

// The panel takes the mouse only over a hint's icon: elsewhere a move or a press (a right click's
// order) goes on to the view below.
TEST_F(HintFixture, ThePanelTakesTheMouseOnlyOverAnIcon) {
  AddHint(u"", 0, 2, -1, -1);  // no text: no tool tip to show
  THintIcons* icons = TDXControl::Create<THintIcons>(nullptr, 0, 0, 244, 180, u"HintIcons");
  FakeNow += 400;
  ExpireHints();
  ASSERT_EQ(GameHints().Hints.size(), 1u);
  // Two pixels inside the icon's left edge, so x + kHintIconSize below is two pixels past its
  // right edge.
  const int32_t x = GameHints().Hints.front().Position + 2;
  auto event = [](uint8_t kind, int32_t ex, int32_t ey) {
    TDXEvent e;
    e.Kind = kind;
    e.IsMouse = 1;
    e.X = ex, e.Y = ey;
    return e;
  };
  struct Case {
    uint8_t kind;
    int32_t x, y;
    bool taken;
  };
  // The misses at y 150 and x 200 are still inside the 244 by 180 control, so it is the icon's
  // area that decides, not the control's bounds.
  for (const Case& c : {Case{evMouseMove, x, 2, true}, Case{evMouseMove, x, kHintIconSize + 1, false},
                        Case{evMouseMove, x + kHintIconSize, 2, false}, Case{evRightDown, x, 150, false},
                        Case{evRightDown, 200, 2, false}, Case{evRightDown, x, 2, true}}) {
    EXPECT_EQ(icons->HandleEvent(event(c.kind, c.x, c.y)), c.taken) << int(c.kind) << " " << c.x << "," << c.y;
    if (c.kind == evMouseMove) {
      // A move off the icon must also give up the hover, not just return false.
      EXPECT_EQ(HoverControl == icons, c.taken);
    }
  }
  // HoverControl is global and must not keep pointing at the control freed next.
  HoverControl = nullptr;
  icons->Free();
}

TEST_F(HintFixture, TheToolTipIsTheFirstLineWithTheSinglePlayTexts) {
  TextOverrides.items = {{713, u"Hint:"}, {714, u"Click to read"}};
  struct Case {
    const char16_t* text;
    int32_t kind;
    bool single, campaign;
    const char16_t* tip;
  };
  // Leading line breaks are skipped and the tip ends at the next one. Text 713 goes before a hint
  // of kind 0, and 300 counts as 0 because it is outside the table. Text 714 is added only when
  // both flags are set.
  for (const Case& c : {Case{u"\rThe ford\r\rSelect Mara", 3, false, false, u"The ford"},
                        Case{u"\r\n\rLow power\r", 3, false, true, u"Low power"},
                        Case{u"One line", 0, true, false, u"Hint: One line"},
                        Case{u"One line", 2, true, true, u"One line\rClick to read"},
                        Case{u"One line", 300, true, true, u"Hint: One line\rClick to read"},
                        Case{u"", 1, false, false, u""}}) {
    THint h;
    h.Text = c.text;
    h.Kind = c.kind;
    EXPECT_EQ(HintToolTipText(h, c.single, c.campaign), c.tip) << int(c.kind) << c.single << c.campaign;
  }
  TextOverrides.items.clear();
}

TEST_F(HintFixture, TheSampleDefinitionsNameAnAnimatedIconForEachKind) {
  std::ifstream in(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Interface/HintDefAmer.txt", std::ios::binary);
  // An unreadable file would arrive here as empty text, which the loader rejects by throwing, so
  // the test cannot pass without the sample.
  LoadHintDefinitionsFrom(std::string(std::istreambuf_iterator<char>(in), {}), "Amer\\1024\\GameScreen\\");
  for (int32_t slot = 0; slot <= 3; ++slot) {
    // rfind with position 0 returns 0 only when the name begins with this folder.
    EXPECT_EQ(GameHints().Icons[slot].FileName.rfind("Amer\\1024\\GameScreen\\Hints\\", 0), 0u) << slot;
    EXPECT_EQ(GameHints().Icons[slot].AnimCount, 4) << slot;
  }
}

TEST_F(HintFixture, DefinitionFileErrorsNameTheExpectedWord) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{"", "\"fileformat\" expected, but \"\" found at line 1"},
                        Case{"fileformat 1\nid 2 animcount 4 filename x speed 1 loop 1",
                             "\"filename\" expected, but \"animcount\" found at line 2"},
                        Case{"fileformat 1\nfilename x", "\"id\" expected, but \"filename\" found at line 2"}}) {
    try {
      LoadHintDefinitionsFrom(c.text, "");
      // Reached only when the loader accepts the bad text; without it a missing error would pass
      // unnoticed.
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// While the player cannot read the hints their time stands still: a halted stretch of 600 ms
// lengthens a hint's life by 600 ms; steps closer than 101 ms apart count with the next step.
TEST_F(HintFixture, HintsDoNotExpireWhileTheScreenIsCovered) {
  FakeNow = 5000000;
  FreezeHintTimers(false);  // the clock of the steps starts here
  AddHint(u"read me", 1000, 0, -1, -1);
  FakeNow += 50;
  FreezeHintTimers(true);  // too soon: nothing moves yet
  EXPECT_EQ(GameHints().Hints.front().Life, 1000u);
  FakeNow += 550;
  // The 50 ms skipped above were not lost: this step counts 50 + 550 = 600 and raises the life
  // from 1000 to 1600.
  FreezeHintTimers(true);
  EXPECT_EQ(GameHints().Hints.front().Life, 1600u);
  FakeNow += 900;  // 1500 ms after the hint came, 900 of them readable
  // A step with false adds nothing to the life, so the hint may reach an age of 1600. It is 1500
  // old here and 1601 after the next 101 ms, when it goes.
  FreezeHintTimers(false);
  ExpireHints();
  EXPECT_EQ(GameHints().Hints.size(), 1u);
  FakeNow += 101;
  ExpireHints();
  EXPECT_TRUE(GameHints().Hints.empty());
}

}  // namespace
}  // namespace zk
