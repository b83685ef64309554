// Commanding a running mission with the mouse: zktool play starts the sample world from the main
// menu on the game screen, drags a rectangle round three soldiers, right-clicks a hex across the
// river and then an enemy building; the player's order texts are exactly the expected ones, and
// the soldiers walk there and fire.
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zk {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Unit number -> its dump line's words (kind side x y lives action drawX drawY seen).
std::map<int, std::vector<std::string>> Units(const std::filesystem::path& path) {
  std::map<int, std::vector<std::string>> units;
  for (const std::string& line : Lines(path)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.size() == 10 && w[0] != "view") units[std::stoi(w[0])] = {w.begin() + 1, w.end()};
  }
  return units;
}

// An empty folder of the test's own.
std::filesystem::path FreshFolder(const std::string& prefix) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / (prefix + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(ZkToolPlay, ADragSelectsAndRightClicksMoveAndAttack) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = FreshFolder("zk_play_command_");
  const std::string d = dir.string() + "/";
  const std::string shot = std::string(ZK_BINARY_DIR) + "/play_commanding.png";
  {
    std::ofstream script(d + "command.play");
    // The game screen's map view lies at (0, 32): a map pixel is shown at itself minus the view's
    // origin plus (0, 32).
    script << "open MainMenu\nwait 100\nstart SampleWorld\nwait 200\n# the objectives window\nkey escape\nwait 50\n"
           << "# the fastest game speed\nkey add\nkey add\nkey add\n"
           << "view 200 450\nwait 100\norders " << d << "orders.txt\nunits " << d << "start.txt\n"
           << "# soldiers 14, 16 and 17 are drawn at (336, 676), (364, 676) and (392, 676)\n"
           << "drag 100 212 240 312\nwait 100\n"
           << "# a hex beyond the ford\nview 800 450\nrclick 700 282\nwait 9000\n"
           << "# hex (77, 39) of the enemy's building 27, seen by now\nview 1202 450\nwait 50\nrclick 408 232\n"
           << "wait 6000\nunits " << d << "end.txt\nview 1100 450\nwait 50\nshot " << shot << "\n";
  }
  int code = 0;
  const std::string out =
      test::RunZkTool("play " + d + "command.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  // The mission's own orders go to the file too; the player's are those of the three soldiers.
  std::vector<std::string> player;
  for (const std::string& line : Lines(d + "orders.txt"))
    if (line.find("0003:0014,0016,0017") != std::string::npos) player.push_back(line);
  EXPECT_EQ(player, (std::vector<std::string>{"000029>M0003:0014,0016,0017 to:0074,0041 ",
                                              "000933>A0003:0014,0016,0017 unit:0027 "}));
  const auto start = Units(d + "start.txt"), end = Units(d + "end.txt");
  // Soldiers may fall in the fight; those left walked east across the ford.
  int walked = 0;
  for (int id : {14, 16, 17}) {
    ASSERT_TRUE(start.count(id)) << id;
    EXPECT_LE(std::stoi(start.at(id)[2]), 33) << id;
    if (end.count(id) && std::stoi(end.at(id)[2]) >= 66) ++walked;
  }
  EXPECT_GE(walked, 2);
  ASSERT_TRUE(end.count(27));
  EXPECT_LT(std::stoi(end.at(27)[4]), 1000) << "the building was fired at";
  EXPECT_TRUE(std::filesystem::exists(shot));
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// A new player's first building: the engineer in the depot is picked from the depot's faces, the
// armoury's placement shows its preview, a site in the forest is refused with its reason and no
// order, and a site on open ground sends the one build order; the engineer goes there and the site
// is begun while a soldier walks where he was sent. The shots stay in the build folder
// (play_build_*.png).
TEST(ZkToolPlay, ANewPlayerPlacesABuildingAndARefusedSiteSendsNothing) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = FreshFolder("zk_play_build_");
  const std::string d = dir.string() + "/";
  const std::string shots = std::string(ZK_BINARY_DIR) + "/play_build_";
  {
    std::ofstream script(d + "build.play");
    // The view at (0, 400): a map pixel is shown at itself minus (0, 400) plus (0, 32).
    script << "open MainMenu\nwait 100\nstart SampleWorld\nwait 200\nkey escape\nwait 50\n"
           << "view 0 400\nwait 50\norders " << d << "orders.txt\n"
           << "# soldier 15, drawn at (308, 784): selected by a click and sent west\n"
           << "click 308 408\nwait 100\nrclick 250 330\nwait 300\n"
           << "# the depot, then the face of its engineer (unit 13)\n"
           << "click 364 330\nwait 100\nclick 568 718\nwait 100\nshot " << shots << "selected.png\n"
           << "# an armoury, over the edge of the forest\nbutton 59\nmove 330 470\nwait 200\nshot " << shots
           << "refused.png\nclick 330 470\nwait 100\ntree " << d << "refused.txt\n"
           << "# open ground east of the lab: hex (43, 42)\nmove 620 390\nwait 200\nshot " << shots
           << "fits.png\nclick 620 390\nwait 100\nmove 900 200\nwait 20000\nunits " << d << "end.txt\nshot " << shots
           << "site.png\n";
  }
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "build.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  // The player's orders: the soldier's move and the one build order of the engineer (the depot
  // selected with him); the forest's site sent none.
  std::vector<std::string> player;
  for (const std::string& line : Lines(d + "orders.txt")) {
    const std::string order = line.substr(line.find('>') + 1);
    if (order.rfind("M0001:0015 ", 0) == 0 || order.find(":0013") != std::string::npos) player.push_back(order);
  }
  ASSERT_EQ(player.size(), 2u) << testing::PrintToString(player);
  EXPECT_EQ(player[0], "M0001:0015 to:0028,0039 ");
  EXPECT_EQ(player[1].rfind("B0002:0013,0001 to:0043,0042 unitcr:0005,", 0), 0u) << player[1];
  // The refusal was said.
  const std::vector<std::string> tree = Lines(d + "refused.txt");
  bool said = false;
  for (const std::string& line : tree) said = said || line.find("\"This ground is too steep or unfit for building.\"") != std::string::npos;
  EXPECT_TRUE(said);
  // The game went on: a building of side 1 stands begun at the site.
  bool begun = false;
  for (const auto& [id, w] : Units(d + "end.txt"))
    begun = begun || (w[0] == "3" && w[1] == "1" && w[2] == "43" && w[3] == "42" && w[5] == "18");
  EXPECT_TRUE(begun);
  for (const char* name : {"selected", "refused", "fits", "site"})
    EXPECT_TRUE(std::filesystem::exists(shots + name + ".png")) << name;
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// A group kept under a digit: three soldiers dragged round and stored with Ctrl+1, another
// soldier clicked, and 1 brings the three back for the next order. The log opens by its key and
// by its button (it lies in the face panel while it shows, Esc closes it), the help by its tool
// button in place of the screen; each closes again and the game screen is back.
// The shots stay in the build folder (play_group_*.png).
TEST(ZkToolPlay, AStoredGroupIsRecalledAndTheLogAndHelpOpenByKeyAndButton) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = FreshFolder("zk_play_group_");
  const std::string d = dir.string() + "/";
  const std::string shots = std::string(ZK_BINARY_DIR) + "/play_group_";
  {
    std::ofstream script(d + "group.play");
    // At 1024 x 768 the log button lies at (246, 640) and the help tool button at (366, 4).
    script << "open MainMenu\nwait 100\nstart SampleWorld\nwait 200\nkey escape\nwait 50\n"
           << "view 200 450\nwait 100\norders " << d << "orders.txt\n"
           << "drag 100 212 240 312\nwait 100\nkey ctrl+1\nwait 50\n"
           << "# soldier 15 alone, then the group back\nclick 108 366\nwait 100\nkey 1\nwait 100\n"
           << "view 800 450\nrclick 700 282\nwait 200\n"
           << "key l\nwait 100\ntree " << d << "log_key.txt\nshot " << shots << "log.png\n"
           << "key escape\nwait 100\ntree " << d << "log_closed.txt\n"
           << "click 257 651\nwait 100\ntree " << d << "log_button.txt\nkey escape\nwait 100\n"
           << "click 408 16\nwait 200\ntree " << d << "help.txt\nshot " << shots << "help.png\n"
           << "key escape\nwait 200\ntree " << d << "back.txt\nshot " << shots << "back.png\n";
  }
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "group.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  std::vector<std::string> moves;
  for (const std::string& line : Lines(d + "orders.txt"))
    if (line.find(">M") != std::string::npos) moves.push_back(line.substr(line.find('>')));
  EXPECT_EQ(moves, (std::vector<std::string>{">M0003:0014,0016,0017 to:0074,0041 "}));
  // Each form's state in each tree: the log by its key, closed, and opened by its button; the help
  // over a hidden game screen, then gone again.
  const struct {
    const char* file;
    const char* form;
    bool visible;
  } states[] = {{"log_key.txt", "LogFrom [TLogForm] ", true},      {"log_closed.txt", "LogFrom [TLogForm] ", false},
                {"log_button.txt", "LogFrom [TLogForm] ", true},   {"help.txt", "HelpForm [THelpForm] ", true},
                {"help.txt", "GameScreen [TGameScreen] ", false}, {"back.txt", "HelpForm [THelpForm] ", false},
                {"back.txt", "GameScreen [TGameScreen] ", true}};
  for (const auto& k : states) {
    std::string state = "absent";
    for (const std::string& line : Lines(d + k.file))
      if (line.find(k.form) != std::string::npos) state = line.find(") visible") != std::string::npos ? "visible" : "hidden";
    EXPECT_EQ(state, k.visible ? "visible" : "hidden") << k.file << ": " << k.form;
  }
  // The log form was made at the menu's width: at 1024 x 768 its rows are those of that width's
  // template, as wide as the lines it wraps to.
  bool wideRows = false;
  for (const std::string& line : Lines(d + "log_key.txt"))
    wideRows = wideRows || (line.find("Loglistbox") != std::string::npos &&
                            line.find("TDXImageTEXT [TDXImageText] (6,6,298,") != std::string::npos);
  EXPECT_TRUE(wideRows) << "the log's rows are not those of the 1024 template";
  for (const char* name : {"log", "help", "back"})
    EXPECT_TRUE(std::filesystem::exists(shots + name + ".png")) << name;
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk
