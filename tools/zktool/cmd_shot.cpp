// zktool shot MISSION [--game G] [--ticks N] [--view X,Y] [--size WxH] [--full-redraw]
//            [--scroll DX,DY,K] [--sweep FROM,EVERY] [--pace FROM] [--out FILE.png] [--answers LIST]:
// runs the mission (a folder on disk stands for the mission of its name, as with sim) headless for N ticks (0 by default) with the frame work of every tick (as
// `sim --frame`) on a view of W x H pixels (1024 x 768 by default), printing "tick T check V"
// every 20 ticks as `sim` does; then puts the view's origin at X,Y (the map's top left when not
// given), scrolls K frames by DX,DY pixels, draws the frame with the world frame driver and
// writes the picture the game window shows (the world layer copied through the change list) as a
// PNG (shot.png by default). It prints "shot FILE WxH view X,Y hash H" with a hash of the
// picture's pixels. --full-redraw redraws the whole view every frame instead of what changed.
// --answers LIST answers the mission's questions and end dialogs as with sim; a mission that ends
// within the ticks stops the run there and prints "result R tick T" after the shot.
// --sweep FROM,EVERY also draws, at every tick from FROM that EVERY divides, the K scroll frames
// (the view moving on from where the last ones left it) and prints "frame T hash H objects R area
// A": the picture's hash and the object layer's rectangles and area redrawn in that tick's last
// frame. --pace FROM runs the ticks from FROM on at the game's normal speed in real time (35 a
// second, as in the game's window) rather than as fast as they go.
// The run's clock is the game's: it stands still but for the ticks, each 1/35 s as at the normal
// speed, so that what is shown for a while (the marks of an enemy just hit, the click markers)
// follows the ticks and not how fast the run goes.
#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/PngFiles.h"
#include "engine/graphics/UGr.h"
#include "engine/graphics/USyncLog.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWater.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameSession.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/foundation/PZerkInit.h"
#include "platform/clock/Clock.h"
#include "tools/zktool/zktool.h"

#include <charconv>
#include <chrono>
#include <thread>
#include <deque>
#include <cstdio>
#include <exception>
#include <string>

namespace zktool_shot {

struct TShotOptions {
  std::string mission, game, out = "shot.png";
  std::deque<int32_t> answers;
  int64_t ticks = 0;
  bool hasView = false;
  int32_t viewX = 0, viewY = 0;
  int32_t width = 1024, height = 768;
  bool fullRedraw = false;
  int32_t scrollX = 0, scrollY = 0, scrollFrames = 0;
  int32_t sweepFrom = 0, sweepEvery = 0;
  int64_t paceFrom = -1;
};

// Numbers separated by `sep`, exactly `count` of them.
bool ParseList(const std::string& text, char sep, int count, int32_t* values) {
  const char* p = text.data();
  const char* end = p + text.size();
  for (int i = 0; i < count; ++i) {
    const auto [next, ec] = std::from_chars(p, end, values[i]);
    if (ec != std::errc()) return false;
    p = next;
    if (i + 1 < count) {
      if (p == end || *p != sep) return false;
      ++p;
    }
  }
  return p == end;
}

bool ParseArgs(const zktool::Args& args, TShotOptions& o) {
  if (args.empty() || args[0].rfind("--", 0) == 0) return false;
  o.mission = zktool::MissionArgFromHere(args[0]);
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--full-redraw") {
      o.fullRedraw = true;
      continue;
    }
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[++i];
    int32_t n[3] = {0, 0, 0};
    if (a == "--game") {
      o.game = v;
    } else if (a == "--out") {
      o.out = v;
    } else if (a == "--answers") {
      if (!zktool::ParseAnswerList(v, o.answers)) return false;
    } else if (a == "--ticks" && ParseList(v, ',', 1, n) && n[0] >= 0) {
      o.ticks = n[0];
    } else if (a == "--view" && ParseList(v, ',', 2, n)) {
      o.hasView = true;
      o.viewX = n[0];
      o.viewY = n[1];
    } else if (a == "--size" && ParseList(v, 'x', 2, n) && n[0] >= 16 && n[1] >= 16 && n[0] <= 4096 && n[1] <= 4096) {
      o.width = n[0] & ~1;
      o.height = n[1] & ~1;
    } else if (a == "--scroll" && ParseList(v, ',', 3, n) && n[2] >= 0) {
      o.scrollX = n[0];
      o.scrollY = n[1];
      o.scrollFrames = n[2];
    } else if (a == "--sweep" && ParseList(v, ',', 2, n) && n[0] >= 0 && n[1] > 0) {
      o.sweepFrom = n[0];
      o.sweepEvery = n[1];
    } else if (a == "--pace" && ParseList(v, ',', 1, n) && n[0] >= 0) {
      o.paceFrom = n[0];
    } else {
      std::fprintf(stderr, "zktool shot: bad option %s %s\n", a.c_str(), v.c_str());
      return false;
    }
  }
  return true;
}

// The time of the run: 1 s before the first tick (a stamp of 0 means none), then the ticks' time.
zk::TTestClock ShotClock{1000};

void FollowTicks(int64_t ticks) { ShotClock.Set(1000 + uint64_t(ticks) * 1000 / 35); }

// FNV-1a over the pixels as 8-bit red, green and blue.
uint64_t PictureHash(const zk::TRgbaImage& image) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < image.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    h = (h ^ image.rgba[i]) * 1099511628211ull;
  }
  return h;
}

// The picture the game window shows.
zk::TRgbaImage ScreenImage(zk::TLayer* screen) {
  zk::TRgbaImage image;
  image.width = screen->width;
  image.height = screen->height;
  image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
      zk::Color16ToRGB(zk::LayerRow(screen, y)[x], p[0], p[1], p[2]);
      p[3] = 255;
    }
  return image;
}

int Shoot(TShotOptions& o) {
  // The dialogs of the mission's end and the script's questions take the answers given, as with
  // sim, and the last choice (or the first option) past them.
  zktool::InstallMissionAnswers(o.answers);
  zk::InitGameSessionData();
  zk::LoadGameSpriteSets();
  zk::ViewSize = {uint16_t(o.width), uint16_t(o.height)};
  // A mission folder on disk stands for the mission of its name, as with sim.
  std::filesystem::path onDisk;
  zk::StartMission(zktool::OverlayMissionFolder(o.mission, onDisk));
  zk::ViewSize = {uint16_t(o.width), uint16_t(o.height)};
  zk::WorldFrame().alwaysFullRedraw = o.fullRedraw;
  zk::TLayer* screen = zk::NewLayer(o.width, o.height);
  // The counts before the last frame drawn.
  zk::TRedrawCounts lastFrom;
  auto frame = [screen, &lastFrom] {
    lastFrom = zk::RedrawCounts();
    zk::GameFrameUpdate();
    zk::PresentWorldLayer(screen);
  };
  // The view starts at the map's top left, or where the mission put it.
  zk::ClampViewport();
  frame();
  auto& session = zk::GameSession();
  const auto scroll = [&] {
    for (int32_t k = 0; k < o.scrollFrames; ++k) {
      zk::ViewOrigin.x += o.scrollX;
      zk::ViewOrigin.y += o.scrollY;
      frame();
    }
  };
  std::chrono::steady_clock::time_point paced = std::chrono::steady_clock::now();
  for (int64_t n = 1; n <= o.ticks && session.missionEndCode == 0; ++n) {
    FollowTicks(n);
    zk::GameTick();
    frame();
    if (n == o.paceFrom) paced = std::chrono::steady_clock::now();
    if (o.paceFrom >= 0 && n > o.paceFrom)
      std::this_thread::sleep_until(paced + std::chrono::milliseconds((n - o.paceFrom) * 1000 / 35));
    if (n % 20 == 0) std::printf("tick %d check %u\n", zk::GameTickCounter(), zk::SyncCheckValue());
    if (o.sweepEvery == 0 || n < o.sweepFrom || n % o.sweepEvery != 0) continue;
    scroll();
    std::printf("frame %lld hash %016llx objects %lld area %lld\n", static_cast<long long>(n),
                static_cast<unsigned long long>(PictureHash(ScreenImage(screen))),
                static_cast<long long>(zk::RedrawCounts().objectRects - lastFrom.objectRects),
                static_cast<long long>(zk::RedrawCounts().objectArea - lastFrom.objectArea));
  }
  if (o.hasView) {
    zk::ViewOrigin = {o.viewX, o.viewY};
    zk::ClampViewport();
  }
  frame();
  scroll();
  const zk::TRgbaImage image = ScreenImage(screen);
  zk::FreeLayer(screen);
  std::string why;
  if (!zk::WritePngFile(o.out, image, why)) {
    std::fprintf(stderr, "zktool shot: %s\n", why.c_str());
    return 1;
  }
  int shown = 0;
  for (int32_t i = 1; i <= zk::Water().running; ++i)
    if (!zk::IsEmptyMarkerRect(zk::GetWaveletRect(i, zk::GetWorldLayer()))) ++shown;
  std::printf("ground %s water paths %d wavelets %d shown %d\n",
              zk::HasTerrainSections() ? zk::TerrainSectionsFile().c_str() : "image", int(zk::Water().paths.size()),
              zk::Water().running, shown);
  if (!zk::TerrainSectionsError().empty()) std::printf("%s\n", zk::TerrainSectionsError().c_str());
  std::printf("shot %s %dx%d view %d,%d hash %016llx\n", o.out.c_str(), o.width, o.height, zk::ViewOrigin.x,
              zk::ViewOrigin.y, static_cast<unsigned long long>(PictureHash(image)));
  if (session.missionEndCode != 0) std::printf("result %d tick %d\n", session.missionEndCode, zk::GameTickCounter());
  std::fflush(stdout);
  zk::CloseGameSession();
  return 0;
}

int Run(const zktool::Args& args) {
  TShotOptions o;
  if (!ParseArgs(args, o)) {
    std::fprintf(stderr,
                 "usage: zktool shot MISSION [--game G] [--ticks N] [--view X,Y] [--size WxH] [--full-redraw] "
                 "[--scroll DX,DY,K] [--sweep FROM,EVERY] [--pace FROM] [--out FILE.png] [--answers LIST]\n");
    return 1;
  }
  o.out = zktool::UserPath(o.out);
  const std::string game = o.game.empty() ? zktool::DefaultGameFolder() : o.game;
  zktool::ProtectGameFolder(game);
  if (const std::string why = zktool::OutputPlaceProblem(o.out); !why.empty()) {
    std::fprintf(stderr, "zktool shot: cannot write %s: %s\n", o.out.c_str(), why.c_str());
    return 1;
  }
  zk::SetClock(&ShotClock);
  zk::DisplayClock.counter = [] { return int64_t(ShotClock.NowMs()) * 1000000; };
  if (!zktool::StartHeadlessGame(game)) return 1;
  int rc = 1;
  try {
    rc = Shoot(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zktool shot: %s\n", e.what());
    rc = 1;
  }
  zk::FinishGameModules();
  return rc;
}

zktool::ZkToolCommand reg("shot",
                          "shot MISSION [--game G] [--ticks N] [--view X,Y] [--size WxH] [--full-redraw] "
                          "[--scroll DX,DY,K] [--sweep FROM,EVERY] [--pace FROM] [--out FILE.png] [--answers LIST]",
                          Run);

}  // namespace zktool_shot
