// The panels on a running mission: zktool play starts the sample world, clicks the player's
// factory and presses ConstructVehicle; the order carries the factory's chosen parts and the
// factory starts building.
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zk {
namespace {

std::vector<std::string> FileLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The dump line's words of one unit (kind side x y lives action drawX drawY seen); empty if none.
std::vector<std::string> UnitLine(const std::filesystem::path& path, const std::string& id) {
  for (const std::string& line : FileLines(path)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.size() == 10 && w[0] == id) return {w.begin() + 1, w.end()};
  }
  return {};
}

TEST(ZkToolPlay, TheFactoryBuildsTheVehicleItsChoicesName) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("zk_play_panels_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string d = dir.string() + "/";
  const std::string shot = std::string(ZK_BINARY_DIR) + "/play_factory.png";
  {
    std::ofstream script(d + "panels.play");
    // The factory, unit 2, is drawn at map pixel (518, 662): on the screen at (318, 244).
    script << "open MainMenu\nwait 100\nstart SampleWorld\nwait 200\n# the objectives window\nkey escape\nwait 50\nview 200 450\nwait 100\n"
           << "orders " << d << "orders.txt\nclick 318 244\nwait 200\n"
           << "# ConstructVehicle\nbutton 47\nwait 3000\nunits " << d << "units.txt\nshot " << shot << "\n";
  }
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "panels.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  std::vector<std::string> combine;
  for (const std::string& line : FileLines(d + "orders.txt"))
    if (line.find(">j0003:0002,") != std::string::npos) combine.push_back(line.substr(line.find('>')));
  // The factory's two mechanics inside are selected with it; the first offered parts are chosen.
  EXPECT_EQ(combine, (std::vector<std::string>{">j0003:0002,0007,0008 comb:0001 0001 0001 0002 "}));
  const std::vector<std::string> factory = UnitLine(d + "units.txt", "2");
  ASSERT_EQ(factory.size(), 9u);
  EXPECT_EQ(factory[5], "23") << "the factory builds";
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk
