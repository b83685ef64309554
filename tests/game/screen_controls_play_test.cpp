// The game screen at every size the game offers, with the player's factory selected: no control
// that is shown covers another (the view under the panels, the panels' backgrounds and the nation's
// strip of picture over their top edge take no clicks of their own), and a click on the arrow of each of the factory's
// part boxes opens that box's list, not the message log; each box's part name shows whole, and so
// do the names of a vehicle queued in the factory.
#include "engine/graphics/PngFiles.h"
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace zk {
namespace {

struct ShownControl {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;  // on the screen
  std::vector<std::string> ancestors;
};

// The controls of a tree dump that are shown (they and all their parents visible), with their
// rectangles on the screen.
std::vector<ShownControl> ShownControls(const std::filesystem::path& path) {
  struct Level {
    std::string name;
    int x, y;
    bool shown;
  };
  std::vector<Level> stack;
  std::vector<ShownControl> out;
  static const std::regex line(R"(^( *)(.*?) \[\w+\] \((-?\d+),(-?\d+),(\d+),(\d+)\) (visible|hidden))");
  std::ifstream in(path);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (!std::regex_search(text, m, line)) continue;
    stack.resize(std::min(stack.size(), size_t(m[1].length()) / 2));
    const Level parent = stack.empty() ? Level{"", 0, 0, true} : stack.back();
    const Level self{m[2], parent.x + std::stoi(m[3]), parent.y + std::stoi(m[4]), parent.shown && m[7] == "visible"};
    const int w = std::stoi(m[5]), h = std::stoi(m[6]);
    if (self.shown && w > 0 && h > 0) {
      ShownControl c{self.name, self.x, self.y, w, h, {}};
      for (const Level& l : stack) c.ancestors.push_back(l.name);
      out.push_back(c);
    }
    stack.push_back(self);
  }
  return out;
}

bool Under(const ShownControl& c, const std::string& name) {
  return c.name == name || std::find(c.ancestors.begin(), c.ancestors.end(), name) != c.ancestors.end();
}

bool Inside(const ShownControl& c, const ShownControl& other) {
  return std::find(c.ancestors.begin(), c.ancestors.end(), other.name) != c.ancestors.end();
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ScreenSize {
  int width, height;
  int factoryY;  // the sample factory's place on the screen, below the tool bar of that size
  // Where the factory's page writes the names of the queued vehicle's parts, in the info panel
  // (none at 1280, which has the 1024 page).
  int namesX = 0, namesY = 0, namesW = 0, namesH = 0;
};

// The column furthest right in the rectangle that a letter (a light pixel) reaches, or -1.
int LastLetterColumn(const TRgbaImage& shot, int x0, int y0, int w, int h) {
  int last = -1;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const uint8_t* px = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
      if (std::min({px[0], px[1], px[2]}) > 0xA0) last = std::max(last, x);
    }
  return last;
}

TEST(ZkToolPlay, NoControlOfTheGameScreenCoversAnotherAndEachPartBoxsArrowOpensItsList) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("zk_play_screen_controls_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string d = dir.string() + "/";
  // The factory, unit 2, at map pixel (518, 662) with the view at (200, 450).
  const std::string opening =
      "open MainMenu\nwait 100\nstart SampleWorld\nwait 200\nkey escape\nwait 50\nview 200 450\nwait 100\n";
  for (const ScreenSize& size : {ScreenSize{1024, 768, 244, 80, 95, 150, 56}, ScreenSize{800, 600, 240, 63, 75, 119, 40},
                                 ScreenSize{640, 480, 236, 50, 58, 95, 40}, ScreenSize{1280, 1024, 244}}) {
    const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(tag);
    const std::string options = " --game " + std::string(test::kSampleGamePath) + " --game-size " + tag;
    std::ofstream(d + tag + ".play") << opening << "click 318 " << size.factoryY << "\nwait 200\ntree " << d << tag
                                     << ".txt\nshot " << ZK_BINARY_DIR << "/play_screen_controls_" << tag << ".png\n";
    int code = 0;
    std::string out = test::RunZkTool("play " + d + tag + ".play" + options, code);
    ASSERT_EQ(code, 0) << out;
    // The controls on the game screen and on its panels (the parts a control is drawn from, such
    // as a scroll bar's slider, belong to it); a panel that holds controls is their background,
    // which others may lie on.
    std::vector<ShownControl> all, shown;
    const std::vector<ShownControl> every = ShownControls(d + tag + ".txt");
    for (const ShownControl& c : every)
      if (Under(c, "GameScreen") && c.ancestors.size() <= 3) all.push_back(c);
    for (const ShownControl& c : all)
      if (std::none_of(all.begin(), all.end(), [&](const ShownControl& o) { return Inside(o, c); })) shown.push_back(c);
    std::vector<ShownControl> boxes;
    for (const ShownControl& c : shown)
      if (c.name.find("_Factory combobox:combobox|") != std::string::npos && c.name.find("caption") == std::string::npos)
        boxes.push_back(c);
    ASSERT_EQ(boxes.size(), 4u) << "the factory's four part boxes are shown";
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const ShownControl &a = shown[i], &b = shown[j];
        if (Under(a, "GameWindow") || Under(b, "GameWindow")) continue;
        if (Under(a, "USPanel1") || Under(b, "USPanel1")) continue;
        const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
        EXPECT_FALSE(overlap) << a.name << " (" << a.x << "," << a.y << "," << a.w << "," << a.h << ") and " << b.name
                              << " (" << b.x << "," << b.y << "," << b.w << "," << b.h << ")";
      }
    // In the shot, the last column of each box's caption that the name's letters reach lies clear
    // of the caption's right end: a name cut there reaches it.
    TRgbaImage shot;
    std::string why;
    ASSERT_TRUE(ReadPngFile(std::string(ZK_BINARY_DIR) + "/play_screen_controls_" + tag + ".png", shot, why)) << why;
    int captions = 0;
    for (const ShownControl& c : every) {
      if (c.name.find("_Factory combobox:combobox|") == std::string::npos || c.name.find(" Combo caption") == std::string::npos)
        continue;
      ++captions;
      const int last = LastLetterColumn(shot, c.x, c.y + 2, c.w, c.h - 4);
      EXPECT_GT(last, c.x) << c.name << ": no name shown";
      EXPECT_LT(last, c.x + c.w - 3) << c.name << ": the name is cut at the caption's end";
    }
    EXPECT_EQ(captions, 4);
    // A vehicle ordered with the panel's button: its part names ("Light wheeled, Combustion engine",
    // "Manual control", "Machine gun") on the factory's page stop before the end of their lines.
    if (size.namesW > 0) {
      const auto control = [&](const std::string& name) {
        const auto it = std::find_if(every.begin(), every.end(), [&](const ShownControl& c) { return c.name == name; });
        return it == every.end() ? ShownControl{} : *it;
      };
      const ShownControl button = control("CommBtn_ConstructVehicle"), panel = control("InfoPanel");
      ASSERT_GT(button.w, 0);
      ASSERT_GT(panel.w, 0);
      const std::string shotFile = std::string(ZK_BINARY_DIR) + "/play_screen_controls_queued_" + tag + ".png";
      std::ofstream(d + tag + "_queued.play") << opening << "click 318 " << size.factoryY << "\nwait 200\nclick "
                                               << button.x + button.w / 2 << " " << button.y + button.h / 2
                                               << "\nwait 300\nshot " << shotFile << "\n";
      out = test::RunZkTool("play " + d + tag + "_queued.play" + options, code);
      ASSERT_EQ(code, 0) << out;
      TRgbaImage queued;
      ASSERT_TRUE(ReadPngFile(shotFile, queued, why)) << why;
      const int x = panel.x + size.namesX;
      const int last = LastLetterColumn(queued, x, panel.y + size.namesY, size.namesW, size.namesH);
      EXPECT_GT(last, x + size.namesW / 2) << "the queued vehicle's names are shown";
      // A line cut short to its room stops less than a wide letter (10 pixels) before the end.
      EXPECT_LT(last, x + size.namesW - 10) << "a part name is cut at the end of its line";
    }
    // Each box's arrow, at its right end, clicked: that box's list drops down, the log stays shut.
    std::ofstream clicks(d + tag + "_arrows.play");
    clicks << opening << "click 318 " << size.factoryY << "\nwait 200\n";
    for (size_t i = 0; i < boxes.size(); ++i) {
      const ShownControl& b = boxes[i];
      const int x = b.x + b.w - b.h / 2, y = b.y + b.h / 2;
      clicks << "click " << x << " " << y << "\nwait 200\ntree " << d << tag << "_arrow" << i << ".txt\n"
             << "click " << x << " " << y << "\nwait 200\n";
    }
    clicks.close();
    out = test::RunZkTool("play " + d + tag + "_arrows.play" + options, code);
    ASSERT_EQ(code, 0) << out;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const std::string tree = ReadFile(d + tag + "_arrow" + std::to_string(i) + ".txt");
      EXPECT_NE(tree.find("DropForm of " + boxes[i].name + " [TDXDropForm] (0,0," + std::to_string(size.width) + "," +
                          std::to_string(size.height) + ") visible"),
                std::string::npos)
          << boxes[i].name;
      const size_t log = tree.find("[TLogForm]");
      ASSERT_NE(log, std::string::npos);
      EXPECT_NE(tree.substr(log, tree.find('\n', log) - log).find(") hidden"), std::string::npos)
          << "the message log opened instead of " << boxes[i].name;
    }
  }
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk
