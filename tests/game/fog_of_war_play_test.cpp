// The fog of war as the player meets it: zktool play starts the sample world (its map keeps the fog
// on) from the main menu; the game screen shows the unexplored ground black, the enemy's units are
// hidden from the player's side, and the minimap shows the player's own units but no dot of the
// enemy's beyond the player's sight.
#include "engine/graphics/PngFiles.h"
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace zk {
namespace {

struct TScreenBox {
  int x = 0, y = 0, w = 0, h = 0;
};

// The bounds of the control of that name in a control-tree dump.
TScreenBox ControlBounds(const std::string& treeFile, const std::string& name) {
  std::ifstream in(treeFile);
  TScreenBox r;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first != name) continue;
    const size_t open = line.find("] (");
    if (open != std::string::npos && std::sscanf(line.c_str() + open + 3, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) == 4) return r;
  }
  return r;
}

// Pixels of the rectangle of exactly that colour.
int CountColour(const TRgbaImage& image, const TScreenBox& r, uint8_t red, uint8_t green, uint8_t blue) {
  int n = 0;
  for (int y = r.y; y < r.y + r.h && y < image.height; ++y)
    for (int x = r.x; x < r.x + r.w && x < image.width; ++x) {
      const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
      if (p[0] == red && p[1] == green && p[2] == blue) ++n;
    }
  return n;
}

TEST(FogOfWarPlay, TheMapsFogHidesTheEnemyOnTheScreenAndTheMinimap) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("zk_play_fog_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string d = dir.string() + "/";
  const std::string shot = std::string(ZK_BINARY_DIR) + "/play_fog_of_war.png";
  std::ofstream(d + "fog.play") << "open MainMenu\nwait 100\nstart SampleWorld\nwait 200\n# the objectives window\n"
                                << "key escape\nwait 350\nshot " << shot << "\ntree " << d << "tree.txt\nunits " << d
                                << "units.txt\n";
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "fog.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;

  // Every unit of the east (side 2) is hidden from the west; the west sees its own.
  int eastHidden = 0, east = 0, westSeen = 0;
  {
    std::ifstream in(d + "units.txt");
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string id, kind, side, x, y, lives, action, drawX, drawY, seen;
      if (!(words >> id >> kind >> side >> x >> y >> lives >> action >> drawX >> drawY >> seen) || id == "view") continue;
      if (side == "2") ++east, eastHidden += seen == "hidden";
      if (side == "1") westSeen += seen == "seen";
    }
  }
  EXPECT_GT(east, 10);
  EXPECT_EQ(eastHidden, east);
  EXPECT_GT(westSeen, 10);

  TRgbaImage image;
  std::string why;
  ASSERT_TRUE(ReadPngFile(shot, image, why)) << why;
  // The map view between the top bar and the panels: most of the map is not explored yet.
  const TScreenBox view{0, 32, image.width, 540};
  EXPECT_GT(CountColour(image, view, 0, 0, 0), view.w * view.h / 4);
  // The minimap: the west's units in its colour (240, 216, 0), none in the east's (224, 32, 32).
  const TScreenBox mini = ControlBounds(d + "tree.txt", "MiniMap");
  ASSERT_GT(mini.w, 0) << "no minimap in the tree";
  EXPECT_GT(CountColour(image, mini, 240, 216, 0), 10);
  EXPECT_EQ(CountColour(image, mini, 224, 32, 32), 0);
}

}  // namespace
}  // namespace zk
