// The game window's overlays: the table of overlays, the text lines' measuring, hiding and
// right alignment, and their layout after a change of screen width.
#include <gtest/gtest.h>

#include "engine/gameui/UGameOverlays.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/U_textout.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk {
namespace {

struct OverlayFixture : ::testing::Test {
  std::unique_ptr<TDXFont> font = test::SyntheticFont();
  TDXControl* window = nullptr;
  int savedWidth = DisplaySettings.screenWidth;
  const TDXFont* savedFont = ScreenTextFont;
  void SetUp() override {
    ScreenTextFont = font.get();
    DisplaySettings.screenWidth = 800;
    window = TDXControl::Create<TDXControl>(nullptr, 0, 0, 800, 600, u"game window");
    CreateGameOverlayLayers(window);
  }
  void TearDown() override {
    window->Free();
    GameOverlays() = TGameOverlays{};
    DisplaySettings.screenWidth = savedWidth;
    ScreenTextFont = savedFont;
  }
};

TEST_F(OverlayFixture, TheOverlaysAreMadeInTheirOrderAndPlaces) {
  // Hidden overlays leave placeholders beside them: the overlays themselves, in order.
  std::vector<TDXControl*> made;
  for (TDXControl* c : window->Children)
    if (dynamic_cast<TTopLayer*>(c)) made.push_back(c);
  ASSERT_EQ(made.size(), 1u + 3 + 7 + 15);
  EXPECT_EQ(made[0]->Name, u"Xicht");
  EXPECT_TRUE(made[0]->Visible);
  EXPECT_EQ(made[3]->Name, u"Meter cislo 3");
  EXPECT_EQ(made[3]->Left, 320);
  EXPECT_FALSE(made[3]->Visible);
  EXPECT_EQ(made[4]->Name, u"LTextLayer 1");
  EXPECT_EQ(made[4]->Top, 165);
  EXPECT_EQ(made[25]->Name, u"RTextLayer 15");
  EXPECT_EQ(made[25]->Top, 275);
}

TEST_F(OverlayFixture, TextLinesShowMeasuredTextAndHideWhenEmpty) {
  TTextLayer* line = GameOverlays().rightLines[2];
  line->SetText(u"Power low");
  ASSERT_TRUE(line->Visible);
  const int width = line->Width;
  EXPECT_EQ(width, (line->measured.Right - line->measured.Left) + 10);
  EXPECT_EQ(line->Left, 800 - width - 10);
  // The same text again changes nothing, even after the line was moved.
  line->Left = 3;
  line->SetText(u"Power low");
  EXPECT_EQ(line->Left, 3);
  line->SetText(u"");
  EXPECT_FALSE(line->Visible);
}

TEST_F(OverlayFixture, AChangedScreenWidthRealignsEveryRightLine) {
  TTextLayer* line = GameOverlays().rightLines[5];
  line->SetText(u"Base under attack");
  LayoutStatusTextLines(0);
  EXPECT_EQ(line->Top, 15 * 5 - 5);
  DisplaySettings.screenWidth = 1024;
  window->Width = 1024;
  LayoutStatusTextLines(40);
  EXPECT_EQ(line->Top, 15 * 5 + 40 - 5);
  EXPECT_EQ(line->Left, 1024 - line->Width - 10);
  EXPECT_TRUE(line->Visible);
  EXPECT_FALSE(GameOverlays().rightLines[6]->Visible);
}

}  // namespace
}  // namespace zk
