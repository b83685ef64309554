// An idle frame of the game screen at 1024 x 768: the sample skirmish started from the main menu
// on the game's own start-up (headless display, settings in memory), paused so that no tick runs,
// and then frames of the screen's work: its Tick (the frame update that composes the world
// picture) and the paint of the whole screen, the world view and every panel, into the back
// surface. The presenting of the frame is left out. Prints the median and the 99th percentile of
// a frame over 2000 frames, beside a memcpy of the 1024 x 768 frame buffer in the same run.
// Aim: the 99th percentile under 2 ms. The game folder is the first argument (default: the
// sample game folder of the build).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/PZerkInit.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDXControls.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UMainMenu.h"
#include "platform/display/Display.h"
#include "platform/fs/FileSystem.h"
#include "platform/settings/settings.h"
#include "programs/game/GameStartup.h"

namespace {

constexpr int kFrames = 2000;

struct TQuantiles {
  double p50, p99;
};
TQuantiles Quantiles(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)]};
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void RunFrames() {
  using clock = std::chrono::steady_clock;
  zk::MainMenu()->Show();
  zk::StartGameFromMenu(zk::kStartMission, "Skirmish");
  zk::TGameScreen* screen = zk::GameScreen();
  if (!screen || !screen->Running()) {
    std::fprintf(stderr, "The skirmish did not start\n");
    return;
  }
  zk::GameSession().gamePaused = true;
  for (int i = 0; i < 20; ++i) {
    zk::UpdateForms();
    zk::Desktop->Draw();
  }
  std::vector<double> frame, copy;
  std::vector<uint16_t> from(size_t(1024) * 768, 0x1234), to(from.size());
  for (int i = 0; i < kFrames; ++i) {
    const auto t0 = clock::now();
    zk::UpdateForms();
    zk::Desktop->Draw();
    const auto t1 = clock::now();
    std::memcpy(to.data(), from.data(), from.size() * 2);
    const auto t2 = clock::now();
    frame.push_back(Ms(t1 - t0));
    copy.push_back(Ms(t2 - t1));
    from[size_t(i) % from.size()] = uint16_t(to[size_t(i * 7) % to.size()] + 1);
  }
  const TQuantiles f = Quantiles(frame), c = Quantiles(copy);
  std::printf("game screen %dx%d idle frame: p50 %.3f ms, p99 %.3f ms (aim: p99 under 2 ms)\n", zk::ScreenWidth(),
              zk::ScreenHeight(), f.p50, f.p99);
  std::printf("memcpy of the 1024x768 frame:  p50 %.3f ms, p99 %.3f ms\n", c.p50, c.p99);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : std::string(ZK_BINARY_DIR) + "/game";
  folder = std::filesystem::absolute(folder).string();
  if (folder.back() != '/') folder += '/';
  if (!zk::fs::FileExists(folder + "Data1.zkp")) {
    std::fprintf(stderr, "No game archive in %s\n", folder.c_str());
    return 1;
  }
  zk::settings::SetStore(std::make_unique<zk::settings::MemoryStore>());
  zk::fs::SetGameFolder(folder);
  zk::InstallGameHooks([] { return std::make_unique<zk::display::HeadlessDevice>(); });
  // The frames are measured in place of the main loop, once everything is made.
  zk::RunProgramHooks().runMainLoop = RunFrames;
  zk::StartGameModules({"SKIP"});
  zk::RunProgram({"SKIP"});
  zk::FinishGameModules();
  return 0;
}
