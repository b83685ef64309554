// The game window's overlays: the table of overlays, the text lines' measuring, hiding and
// right alignment, and their layout after a change of screen width.
#include <gtest/gtest.h>

#include "engine/gameui/UGameOverlays.h"
#include "engine/gameui/UInterfaceJoins.h"
#include "engine/graphics/Colors.h"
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

TEST_F(OverlayFixture, MessageLinesAreWhiteAndWrappedIntoTheRightLinesInOrder) {
  std::u16string longText;
  for (int i = 0; i < 30; ++i) longText += (i ? u" " : u"") + std::u16string(u"enemy") + char16_t(u'a' + i % 26);
  const std::vector<std::u16string> texts = {u"Base under attack", longText, u"^0000FFRed side"};
  ShowMessageLines(texts);
  std::vector<std::u16string> shown;
  for (int n = 1; n <= 15; ++n) {
    TTextLayer* line = GameOverlays().rightLines[size_t(n)];
    if (!line->Visible) continue;
    EXPECT_EQ(int(shown.size()), n - 1) << "no gap between the lines";
    EXPECT_EQ(line->Left, 800 - line->Width - 10) << "line " << n;
    const TRect r = MeasureScreenText(0, 0, line->text);
    EXPECT_LE(r.Right - r.Left, kMessageWrapWidth) << "line " << n;
    shown.push_back(line->text);
  }
  // The long text takes several lines: its first in white, the rest as they were cut.
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown.front(), u"^FFFFFFBase under attack");
  EXPECT_EQ(shown.back(), u"^FFFFFF^0000FFRed side");
  std::u16string joined = shown[1].substr(7);
  for (size_t i = 2; i + 1 < shown.size(); ++i) joined += u" " + shown[i];
  EXPECT_EQ(joined, longText);
  // Fewer lines hide the ones left over; fifteen long texts stop at the fifteenth line.
  ShowMessageLines(std::vector<std::u16string>{u"Done"});
  EXPECT_TRUE(GameOverlays().rightLines[1]->Visible);
  for (int n = 2; n <= 15; ++n) EXPECT_FALSE(GameOverlays().rightLines[size_t(n)]->Visible) << n;
  ShowMessageLines(std::vector<std::u16string>(15, longText));
  for (int n = 1; n <= 15; ++n) EXPECT_TRUE(GameOverlays().rightLines[size_t(n)]->Visible) << n;
  ShowMessageLines({});
  for (int n = 1; n <= 15; ++n) EXPECT_FALSE(GameOverlays().rightLines[size_t(n)]->Visible) << n;
}

TEST_F(OverlayFixture, TheMetersShowTheirGraphsWhileThePerformanceDisplayIsOn) {
  const auto& meters = GameOverlays().meters;
  EXPECT_EQ(meters[0]->meter, &DrawingMeter());
  EXPECT_EQ(meters[1]->meter, &GameTickMeter());
  EXPECT_EQ(meters[2]->meter, &PresentationMeter());
  ShowPerformanceMeters(true);
  for (const TMeterLayer* m : meters) EXPECT_TRUE(m->Visible);
  // The newest sample of the game tick's meter stands at the right, white from the bottom up.
  for (int i = 0; i < 150; ++i) GameTickMeter().NextSample();
  GameTickMeter().AddValue(10, 0);
  TLayer* target = NewLayer(160, 50);
  ClearLayer(target, 0);
  meters[1]->PaintLayer(target);
  EXPECT_EQ(LayerGetPixel(target, 149, 49), RGBToColor16(255, 255, 255));
  EXPECT_EQ(LayerGetPixel(target, 149, 40), RGBToColor16(255, 255, 255));
  EXPECT_EQ(LayerGetPixel(target, 149, 39), 0);
  FreeLayer(target);
  GameTickMeter().NextSample();
  ShowPerformanceMeters(false);
  for (const TMeterLayer* m : meters) EXPECT_FALSE(m->Visible);
}

}  // namespace
}  // namespace zk
