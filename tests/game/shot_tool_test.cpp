// zktool shot draws the sample missions with the real frame driver: the check values of its run
// are those of `sim --frame` (drawing changes nothing the simulation reads), a frame drawn from
// what changed is the frame redrawn from nothing, and a few shots keep their golden hashes.
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"
#include "engine/graphics/PngFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>

namespace zk {
namespace {

std::string RunShotTool(const std::string& args, int& code) {
  return test::RunZkTool(args + " --game " + std::string(test::kSampleGamePath), code);
}

std::string Lines(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out += line + "\n";
  return out;
}

std::string Hash(const std::string& text) {
  const size_t at = text.find(" hash ");
  return at == std::string::npos ? std::string() : text.substr(at + 6, 16);
}

TEST(ZkToolShot, DrawingLeavesTheCheckValuesOfTheRunAsTheyAre) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  // Every sample mission, its units drawn every tick (moving, entering buildings, dying), against
  // the run that draws nothing.
  for (const char* mission : {"Skirmish", "SampleWorld", "SkirmishBattle", "VeskSample", "Meadow", "Menagerie"}) {
    int code = 0;
    const std::string drawn = RunShotTool(std::string("shot ") + mission + " --ticks 600 --size 640x480 --out " +
                                              testing::TempDir() + "checks.png",
                                          code);
    ASSERT_EQ(code, 0) << drawn;
    const std::string plain = RunShotTool(std::string("sim ") + mission + " --ticks 600", code);
    ASSERT_EQ(code, 0) << plain;
    EXPECT_NE(Lines(drawn, "tick 600 check"), "") << mission;
    EXPECT_EQ(Lines(drawn, "tick "), Lines(plain, "tick ")) << mission;
  }
}

// A mission that ends within the ticks, with its defeat's question, ends the run there (the
// campaign's first mission, left alone, is lost at tick 3150): the question takes the answers given,
// as with sim, else the last choice, and the shot says the result.
TEST(ZkToolShot, AMissionEndingWithAQuestionEndsTheRun) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string run = "shot '__Am\\01' --ticks 3200 --size 64x48 --out " + testing::TempDir() + "ended.png";
  int code = 0;
  std::string shot = RunShotTool(run, code);
  ASSERT_EQ(code, 0) << shot;
  EXPECT_NE(shot.find("\nresult -4 tick 3150\n"), std::string::npos) << shot;
  shot = RunShotTool(run + " --answers 0", code);
  ASSERT_EQ(code, 0) << shot;
  EXPECT_NE(shot.find("query answer 0\n"), std::string::npos) << shot;
  EXPECT_NE(shot.find("\nresult -1 tick 3150\n"), std::string::npos) << shot;
}

// The share of a shot's pixels that are black (unexplored ground under the fog of war).
double BlackShare(const std::string& png) {
  TRgbaImage image;
  std::string why;
  if (!ReadPngFile(png, image, why)) return -1;
  size_t black = 0;
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
    if (image.rgba[i] == 0 && image.rgba[i + 1] == 0 && image.rgba[i + 2] == 0) ++black;
  return double(black) / double(size_t(image.width) * size_t(image.height));
}

TEST(ZkToolShot, TheMapsFogOfWarIsDrawnAndLeavesTheCheckValuesAsTheyAre) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  // The sample battle's map keeps its fog of war on; a copy whose script turns it off at the start
  // shows everything.
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "SampleWorld";
  std::filesystem::remove_all(folder);
  std::filesystem::copy(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Missions/SampleWorld", folder);
  {
    std::ifstream in(folder / "main.src");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("starting\nbegin\n");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + 15, "  FogOff(1);\n");
    std::ofstream(folder / "main.src") << text;
  }
  // Drawn every tick (the minimap's fog and units among it), against the run that draws nothing.
  int code = 0;
  const std::string drawn = RunShotTool("shot SampleWorld --ticks 400 --size 640x480 --out " + testing::TempDir() + "fog.png",
                                        code);
  ASSERT_EQ(code, 0) << drawn;
  const std::string plain = RunShotTool("sim SampleWorld --ticks 400", code);
  ASSERT_EQ(code, 0) << plain;
  EXPECT_NE(Lines(drawn, "tick 400 check"), "");
  EXPECT_EQ(Lines(drawn, "tick "), Lines(plain, "tick "));
  // South of the west base the unexplored ground is black; without the fog it is not.
  const std::string fogPng = testing::TempDir() + "fog_south.png", clearPng = testing::TempDir() + "clear_south.png";
  const std::string fogged = RunShotTool("shot SampleWorld --ticks 100 --view 200,600 --size 640x480 --out " + fogPng, code);
  ASSERT_EQ(code, 0) << fogged;
  const std::string clear =
      RunShotTool("shot " + folder.string() + " --ticks 100 --view 200,600 --size 640x480 --out " + clearPng, code);
  ASSERT_EQ(code, 0) << clear;
  EXPECT_NE(Hash(Lines(fogged, "shot ")), Hash(Lines(clear, "shot ")));
  EXPECT_GT(BlackShare(fogPng), 0.25);
  EXPECT_LT(BlackShare(clearPng), 0.01);
  // Every tick draws a frame while the units walk and the fog follows them (the remembered
  // buildings among it), then the view scrolls: what changed, drawn frame by frame, is the frame
  // redrawn from nothing every time.
  std::string hashes[2];
  for (int full = 0; full < 2; ++full) {
    const std::string out = RunShotTool("shot SampleWorld --ticks 300 --size 640x480 --scroll 8,-6,12" +
                                            std::string(full ? " --full-redraw" : "") + " --out " + testing::TempDir() + "fog.png",
                                        code);
    ASSERT_EQ(code, 0) << out;
    hashes[full] = Hash(Lines(out, "shot "));
  }
  EXPECT_NE(hashes[0], "");
  EXPECT_EQ(hashes[0], hashes[1]);
}

TEST(ZkToolShot, ScrolledFramesEqualFullRedrawsAndShotsKeepTheirHashes) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string dir = testing::TempDir();
  struct Case {
    const char* args;
    const char* hash;
  } cases[] = {
      // The skirmish's ford, which its player has not explored yet: black under the fog of war.
      {"shot Skirmish --view 600,500", "909c75bdfb6ab79f"},
      // Scrolled twelve times after sixty ticks, drawn from what changed and from nothing.
      {"shot Skirmish --view 600,500 --ticks 60 --scroll 8,-6,12", "3a87bacd8bf17707"},
      {"shot Skirmish --view 600,500 --ticks 60 --scroll 8,-6,12 --full-redraw", "3a87bacd8bf17707"},
      // The sample mission has no sections: its ground image, with its people and a building.
      {"shot SampleWorld --size 640x480 --view 300,200", "f7703613d27a6dcf"},
      // The grass tufts of Meadow's ground cover, still and scrolled.
      {"shot Meadow --size 640x480", "0621f8fcd8db4f8f"},
      {"shot Meadow --size 640x480 --ticks 40 --scroll -6,8,10", "a6765b1c822759b7"},
      {"shot Meadow --size 640x480 --ticks 40 --scroll -6,8,10 --full-redraw", "a6765b1c822759b7"},
      // A ridden mastodont, a behemoth with the turrets of its parts and a body in its pool.
      {"shot Menagerie --size 640x400 --ticks 300", "a3daf4bdc337dec7"},
  };
  int n = 0;
  for (const Case& c : cases) {
    int code = 0;
    // The skirmish's ground, Meadow's tufts and Menagerie's beasts are kept in the build folder to be
    // looked at.
    const std::string file = n == 0   ? std::string(ZK_BINARY_DIR) + "/skirmish_ground.png"
                             : n == 4 ? std::string(ZK_BINARY_DIR) + "/meadow_tufts.png"
                             : n == 7 ? std::string(ZK_BINARY_DIR) + "/menagerie.png"
                                      : dir + "golden" + std::to_string(n) + ".png";
    ++n;
    const std::string out = RunShotTool(std::string(c.args) + " --out " + file, code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(Hash(out), c.hash) << c.args << "\n" << out;
    // Beside its hash, what the picture must be: the size asked for (1024 x 768 by default) and a
    // world drawn in it, not a blank or a flat screen.
    zk::TRgbaImage picture;
    std::string why;
    ASSERT_TRUE(zk::ReadPngFile(file, picture, why)) << why;
    const std::string args = c.args;
    const size_t size = args.find("--size ");
    const std::string wanted = size == std::string::npos ? "1024x768" : args.substr(size + 7, args.find(' ', size + 7) - size - 7);
    EXPECT_EQ(std::to_string(picture.width) + "x" + std::to_string(picture.height), wanted) << c.args;
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < picture.rgba.size() && colours.size() < 64; i += 4)
      colours.insert(uint32_t(picture.rgba[i]) << 16 | uint32_t(picture.rgba[i + 1]) << 8 | picture.rgba[i + 2]);
    EXPECT_GE(colours.size(), 64u) << c.args;
  }
  int code = 0;
  EXPECT_NE(RunShotTool("shot Skirmish --size 10", code).find("usage"), std::string::npos);
  EXPECT_EQ(code, 1);
}

// The sample skirmish at several ticks and scrolls: the frame drawn from what changed equals the
// frame redrawn from nothing, the people behind a building's edge among it (shaded or hidden as the
// whole of each decides, not the part a changed rectangle holds).
TEST(ZkToolShot, TheIncrementalFrameEqualsTheFullRedrawOnTheSampleSkirmish) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  for (const char* args : {"--ticks 600 --scroll 8,5,30", "--ticks 3000 --scroll 8,5,30", "--ticks 1200 --scroll -6,4,20",
                           "--ticks 3000 --view 400,300 --scroll 3,-7,25", "--ticks 900 --view 0,0"}) {
    std::string hashes[2];
    for (int full = 0; full < 2; ++full) {
      int code = 0;
      const std::string out = RunShotTool(std::string("shot Skirmish ") + args + (full ? " --full-redraw" : "") +
                                              " --out " + testing::TempDir() + "skirmish_frame.png",
                                          code);
      ASSERT_EQ(code, 0) << out;
      hashes[full] = Hash(out);
    }
    EXPECT_NE(hashes[0], "") << args;
    EXPECT_EQ(hashes[0], hashes[1]) << args;
  }
}

// The shot follows the ticks, not how fast the run goes: the skirmish's last 150 ticks run at the
// game's speed in real time give the picture of the run at full tilt, drawn from what changed or
// redrawn whole (an enemy hit a while before keeps its marks for two seconds of the game's time).
TEST(ZkToolShot, TheShotIsTheSameAtAnySpeedOfTheRun) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  std::string hashes[3];
  for (int k = 0; k < 3; ++k) {
    int code = 0;
    const std::string out = RunShotTool(std::string("shot Skirmish --ticks 3000 --scroll 8,5,30") +
                                            (k == 1 ? " --pace 2850" : k == 2 ? " --pace 2850 --full-redraw" : "") +
                                            " --out " + testing::TempDir() + "skirmish_paced.png",
                                        code);
    ASSERT_EQ(code, 0) << out;
    hashes[k] = Hash(out);
  }
  EXPECT_NE(hashes[0], "");
  EXPECT_EQ(hashes[0], hashes[1]) << "paced";
  EXPECT_EQ(hashes[0], hashes[2]) << "paced, full redraw";
}

// Every 50th tick from 600 to 3000 of the sample skirmish, standing and scrolling: the frame drawn
// from what changed equals the frame redrawn from nothing at each of them, and the full redraw
// does redraw the whole view of each frame (one rectangle of the view's area) where the other
// draws less.
TEST(ZkToolShot, TheIncrementalFrameEqualsTheFullRedrawAtEveryTickOfASweep) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  struct TFrameLine {
    std::string tick, hash;
    long long rects = 0, area = 0;
  };
  const auto frames = [](const std::string& out) {
    std::vector<TFrameLine> lines;
    std::istringstream in(out);
    for (std::string word; in >> word;) {
      if (word != "frame") continue;
      TFrameLine f;
      std::string hash, objects, area;
      in >> f.tick >> hash >> f.hash >> objects >> f.rects >> area >> f.area;
      lines.push_back(f);
    }
    return lines;
  };
  constexpr long long kViewArea = 1024 * 768;
  for (const char* scroll : {"", " --scroll -4,6,35", " --scroll 8,5,30"}) {
    SCOPED_TRACE(scroll);
    std::vector<TFrameLine> runs[2];
    for (int full = 0; full < 2; ++full) {
      int code = 0;
      const std::string out = RunShotTool(std::string("shot Skirmish --ticks 3000 --sweep 600,50") + scroll +
                                              (full ? " --full-redraw" : "") + " --out " + testing::TempDir() +
                                              "skirmish_sweep.png",
                                          code);
      ASSERT_EQ(code, 0) << out;
      runs[full] = frames(out);
      ASSERT_EQ(runs[full].size(), 49u) << out;
    }
    long long smallest = kViewArea;
    for (size_t k = 0; k < runs[0].size(); ++k) {
      const TFrameLine &part = runs[0][k], &whole = runs[1][k];
      EXPECT_EQ(part.tick, std::to_string(600 + 50 * k));
      EXPECT_EQ(part.hash, whole.hash) << "tick " << part.tick;
      EXPECT_EQ(whole.rects, 1) << "tick " << whole.tick;
      EXPECT_EQ(whole.area, kViewArea) << "tick " << whole.tick;
      smallest = std::min(smallest, part.area);
    }
    EXPECT_LT(smallest, kViewArea / 4) << "the frame drawn from what changed redrew the whole view";
  }
}

}  // namespace
}  // namespace zk
