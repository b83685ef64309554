#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/USyncLog.h"
#include "engine/session/UGameSession.h"
#include "engine/session/USessionState.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionLife.h"
#include "platform/display/Display.h"
#include "engine/ui/UMainMenu.h"
#include "engine/ui/UPlainControls.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PLang.h"
#include "engine/render/UFogView.h"
#include "server/ServerMainMenu.h"
#include "server/ServerWatch.h"
#include "tests/common/InProcessGame.h"

namespace zk {
namespace {

std::vector<uint16_t> Presented(TServerWatch& watch) {
  std::vector<uint16_t> pixels;
  int w = 0, h = 0;
  EXPECT_TRUE(watch.Device().ReadPresentedFrame(pixels, w, h));
  return pixels;
}

size_t Lit(const std::vector<uint16_t>& pixels) {
  size_t n = 0;
  for (uint16_t p : pixels) n += p != 0;
  return n;
}

// The check values of a mission after each of `ticks` ticks, with the debug window drawing a
// frame after every tick or without it.
std::vector<uint32_t> Checks(TServerWatch* watch, const char* mission, int ticks) {
  StartMission(mission);
  std::vector<uint32_t> checks;
  for (int i = 0; i < ticks && GameSession().missionEndCode == 0; ++i) {
    GameTick();
    if (watch) { EXPECT_TRUE(watch->Frame(1)); }
    checks.push_back(SyncCheckValue());
  }
  CloseGameSession();
  return checks;
}

// Between games the window shows the menu's picture and version line; during a game the whole
// map, fog or none, which the arrow keys move; the game runs the same with the window as without it; closing the
// window ends its frames.
TEST(ServerWatch, ShowsTheMenuOrTheGameAndNeverChangesTheGame) {
  const bool ran = test::RunInProcessGame("server_watch", [] {
    TServerWatch watch(std::make_unique<display::HeadlessDevice>());
    std::string why;
    ASSERT_TRUE(watch.Open(320, 240, why)) << why;
    ASSERT_TRUE(watch.Frame(0));
    const std::vector<uint16_t> menu = Presented(watch);
    EXPECT_GT(Lit(menu), menu.size() / 2);

    // The skirmish's scouts fight in the fog, which the window shows.
    for (const auto& [mission, ticks] : {std::pair{"SampleWorld", 400}, std::pair{"Skirmish", 2500}}) {
      const std::vector<uint32_t> without = Checks(nullptr, mission, ticks);
      const std::vector<uint32_t> with = Checks(&watch, mission, ticks);
      EXPECT_EQ(with, without) << mission;
    }

    // The sample world plays under the fog of war, which hides nearly all of it from side 1; the
    // server plays no side and its window shows the whole map, while the world keeps its fog.
    StartMission("SampleWorld");
    ASSERT_TRUE(FogIsOn());
    ASSERT_TRUE(watch.Frame(2));
    const std::vector<uint16_t> world = Presented(watch);
    EXPECT_NE(world, menu);
    EXPECT_GT(Lit(world), world.size() * 9 / 10);
    EXPECT_TRUE(FogIsOn());
    const int32_t x = ViewOrigin.x;
    watch.Device().PostMessage({display::WM_KEYDOWN, display::VK_RIGHT, 0});
    ASSERT_TRUE(watch.Frame(2));
    EXPECT_EQ(ViewOrigin.x, x + TServerWatch::kScrollStep);
    EXPECT_NE(Presented(watch), world);
    CloseGameSession();

    // Between games, and for the game's own screen once the window is gone, the fog is drawn.
    ASSERT_TRUE(watch.Frame(0));
    EXPECT_FALSE(WholeMapView);
    watch.Device().PostMessage({display::WM_CLOSE, 0, 0});
    EXPECT_FALSE(watch.Frame(0));
    EXPECT_FALSE(watch.Frame(0));
  });
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// The server's menu form: the version line, button 1's caption for the user "SERVER", only the
// commands 485 and 589 (the latter ends the program first), and the debug window shows it.
TEST(ServerMainMenu, ItsLabelItsCaptionAndItsTwoCommands) {
  const bool ran = test::RunInProcessGame("server_menu", [] {
    TServerMainMenu* menu = CreateServerMainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CreateServerMainMenu(), menu) << "one form";
    EXPECT_FALSE(menu->Visible);
    bool quit = false;
    menu->quit = [&] { quit = true; };
    menu->Show();
    EXPECT_EQ(menu->VersionLabel->Text, MainMenuVersionCaption(GetText(1024), ModActive, ModVer));
    EXPECT_EQ(static_cast<TDXImageButton*>(menu->Frames[1])->Text, GetText(494) + u": SERVER");
    for (int32_t ignored : {582, 585, 1018, 502}) {
      menu->Command(ignored);
      EXPECT_EQ(menu->CommandResult, 0) << ignored;
    }
    menu->Command(485);
    EXPECT_EQ(menu->CommandResult, 485);
    EXPECT_FALSE(quit);
    menu->Command(589);
    EXPECT_TRUE(quit);
    EXPECT_EQ(menu->CommandResult, 589);
    // Shortening: the name loses its end while the caption is too wide, and stops when it can no more.
    const std::u16string shortened = ServerUserCaption(
        u"SERVERNAME", 10, [](const std::u16string& t) { return static_cast<int32_t>(t.size()); },
        [](const std::u16string& n) { return n.size() > 2 ? n.substr(0, n.size() - 1) : n; });
    EXPECT_EQ(shortened, GetText(494) + u": SE");
    menu->Hide();
  });
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace zk
