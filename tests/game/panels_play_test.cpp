// The panels on a running mission: zktool play starts the sample world, clicks the player's
// factory and presses ConstructVehicle on the command panel; the order carries the factory's chosen
// parts, the factory starts building and its info page shows the queue (the base has power: the
// vehicle is then built); a person clicked then gets
// the person's buttons and page. In the first campaign mission the script's hint comes into the
// hint panel, stays there with its first line as tool tip, and a click opens it in the query
// dialog and takes it away. A factory's extension orders the vehicle from its factory. Scientists sent to an unknown oil source find it: its hint comes and,
// its time up, goes.
#include "engine/graphics/PngFiles.h"
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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

std::string PanelsReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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

// The orders of the file that hold the text, without their tick.
std::vector<std::string> OrdersWith(const std::filesystem::path& path, const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : FileLines(path))
    if (line.find(text) != std::string::npos) out.push_back(line.substr(6));
  return out;
}

// The sample world started from the main menu, its objectives window closed (Esc) and the view on
// the west base.
constexpr const char* kSampleWorldOpening =
    "open MainMenu\nwait 100\nstart SampleWorld\nwait 200\nkey escape\nwait 50\nview 200 450\nwait 100\n";

// An empty folder of the test's own.
std::filesystem::path FreshPanelsDir(const std::string& prefix) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / (prefix + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(ZkToolPlay, TheFactoryBuildsTheVehicleItsChoicesName) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = FreshPanelsDir("zk_play_panels_");
  const std::string d = dir.string() + "/";
  const std::string shot = std::string(ZK_BINARY_DIR) + "/play_factory.png";
  {
    std::ofstream script(d + "panels.play");
    // The factory, unit 2, is drawn at map pixel (518, 662): on the screen at (318, 244).
    script << kSampleWorldOpening
           << "orders " << d << "orders.txt\nclick 318 244\nwait 200\ntree " << d << "factory.txt\n"
           << "# ConstructVehicle on the command panel (240, 600) at (60, 6): its tool tip, then a click\n"
           << "move 315 621\nwait 1000\ntree " << d << "tip.txt\nshot " << ZK_BINARY_DIR << "/play_tip.png\n"
           << "click 315 621\nwait 3000\n"
           << "units " << d << "units.txt\nshot " << shot << "\n"
           << "# The first face of the people's box (the face panel at (440, 618))\nclick 468 651\nwait 300\n"
           << "tree " << d << "person.txt\n"
           << "shot " << ZK_BINARY_DIR << "/play_person.png\n";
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
  const std::string panel = PanelsReadAll(d + "factory.txt");
  EXPECT_NE(panel.find("CommBtn_ConstructVehicle [TCommButton] (60,6,30,30) visible"), std::string::npos) << panel;
  EXPECT_NE(panel.find("CommBtn_Walk [TCommButton] (60,96,30,30) hidden"), std::string::npos) << panel;
  // The factory's parts in its combo boxes, the chosen ones shown.
  EXPECT_NE(panel.find("1024_Factory combobox:combobox|0 [TDXImageComboBox] (56,114,136,17) visible enabled \"Light wheeled\""),
            std::string::npos);
  EXPECT_NE(panel.find("1024_Factory combobox:combobox|3 [TDXImageComboBox] (56,96,136,17) visible enabled \"Machine gun\""),
            std::string::npos);
  EXPECT_NE(panel.find("1024_Factory combobox:combobox|4 [TDXImageComboBox] (56,150,136,17) hidden"), std::string::npos);
  // Resting on the button shows its hint and, on a line of its own, the cost of the chosen parts
  // as the tool tip.
  const std::string tip = PanelsReadAll(d + "tip.txt");
  EXPECT_NE(tip.find("[TDXHint]"), std::string::npos) << tip;
  EXPECT_NE(tip.find(" visible enabled \"|Construct a vehicle with the chosen parts\rCost: "), std::string::npos) << tip;
  const std::string person = PanelsReadAll(d + "person.txt");
  EXPECT_NE(person.find("CommBtn_Walk [TCommButton] (60,96,30,30) visible"), std::string::npos) << person;
  EXPECT_NE(person.find("CommBtn_ConstructVehicle [TCommButton] (60,6,30,30) hidden"), std::string::npos);
  EXPECT_NE(person.find("1024_Factory combobox:combobox|0 [TDXImageComboBox] (56,114,136,17) hidden"), std::string::npos);
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// The bar beside the command icons sets the game's speed, and resting on it says so in its tool
// tip (it is no scroll bar of the panel).
TEST(ZkToolPlay, TheSpeedBarBesideTheCommandIconsHasItsToolTip) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = FreshPanelsDir("zk_play_speed_tip_");
  const std::string d = dir.string() + "/";
  // The command panel at (240, 600) holds the bar at (176, 8), 16 x 64.
  std::ofstream(d + "speed.play") << kSampleWorldOpening << "click 318 244\nwait 200\nmove 424 640\nwait 1000\ntree " << d
                                  << "tip.txt\nshot " << ZK_BINARY_DIR << "/play_speed_tip.png\n";
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "speed.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  const std::string tip = PanelsReadAll(d + "tip.txt");
  EXPECT_NE(tip.find("FloatingHint of Speed:scroll|1 [TDXHint] "), std::string::npos) << tip;
  EXPECT_NE(tip.find(" visible enabled \"Game speed\""), std::string::npos) << tip;
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// The pointer jumping straight from one of the factory's part boxes to the next gets the next
// one's tool tip (the first one's tip, still up as it comes, gives way).
TEST(ZkToolPlay, APartBoxReachedStraightFromAnotherShowsItsToolTip) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = FreshPanelsDir("zk_play_box_tips_");
  const std::string d = dir.string() + "/";
  // The weapon box at (296, 696) of the screen, the chassis box right below it.
  std::ofstream(d + "boxes.play") << kSampleWorldOpening << "click 318 244\nwait 200\nmove 350 704\nwait 1000\ntree " << d
                                  << "weapon.txt\nmove 350 722\nwait 1000\ntree " << d << "chassis.txt\n";
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "boxes.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(PanelsReadAll(d + "weapon.txt").find("FloatingHint of 1024_Factory combobox:combobox|3 [TDXHint] "),
            std::string::npos);
  const std::string chassis = PanelsReadAll(d + "chassis.txt");
  EXPECT_NE(chassis.find("FloatingHint of 1024_Factory combobox:combobox|0 [TDXHint] "), std::string::npos) << chassis;
  EXPECT_EQ(chassis.find("FloatingHint of 1024_Factory combobox:combobox|3 [TDXHint] "), std::string::npos);
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// The sample world's west base has its power plant: the vehicle ordered from the panel is queued
// (its picture and names on the factory's page), built, and leaves the idle factory.
TEST(ZkToolPlay, APoweredFactoryBuildsTheOrderedVehicle) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = FreshPanelsDir("zk_play_yard_");
  const std::string d = dir.string() + "/", shots = std::string(ZK_BINARY_DIR) + "/play_factory_";
  std::ofstream(d + "yard.play") << kSampleWorldOpening
                                 << "units " << d << "before.txt\nclick 318 244\nwait 200\nclick 315 621\nwait 300\n"
                                 << "units " << d << "queued.txt\nshot " << shots << "queued.png\n"
                                 << "wait 115000\nunits " << d << "built.txt\nshot " << shots << "built.png\n";
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "yard.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  const auto vehicles = [](const std::filesystem::path& file) {
    std::vector<std::string> ids;
    for (const std::string& line : FileLines(file)) {
      std::istringstream words(line);
      std::string id, kind, side;
      if (words >> id >> kind >> side && kind == "2" && side == "1") ids.push_back(id);
    }
    return ids;
  };
  ASSERT_EQ(UnitLine(d + "queued.txt", "2").size(), 9u);
  EXPECT_EQ(UnitLine(d + "queued.txt", "2")[5], "23") << "the factory builds";
  EXPECT_EQ(vehicles(d + "queued.txt"), vehicles(d + "before.txt"));
  const std::vector<std::string> built = vehicles(d + "built.txt");
  EXPECT_EQ(built.size(), vehicles(d + "before.txt").size() + 1) << "one vehicle more";
  EXPECT_EQ(UnitLine(d + "built.txt", "2")[5], "0") << "the factory is idle again";
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// FactoryYard's factory has a track extension east of it: the extension clicked shows its
// own page with the factory's buttons and parts, and ConstructVehicle orders the vehicle from the
// factory by name; the factory builds.
TEST(ZkToolPlay, AnExtensionOrdersTheVehicleFromItsFactory) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = FreshPanelsDir("zk_play_extension_");
  const std::string d = dir.string() + "/";
  // The extension stands at hex (41, 37), drawn at map pixel (630, 662): on the screen at (430, 244).
  std::ofstream(d + "extension.play") << "open MainMenu\nwait 100\nstart FactoryYard\nwait 200\nkey escape\nwait 50\n"
                                      << "view 200 450\nwait 100\norders " << d << "orders.txt\nclick 430 240\nwait 200\n"
                                      << "tree " << d << "panel.txt\nshot " << ZK_BINARY_DIR << "/play_extension.png\n"
                                      << "click 315 621\nwait 300\nunits " << d << "units.txt\n";
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "extension.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(OrdersWith(d + "orders.txt", "j0"), (std::vector<std::string>{">j0001:0002 comb:0001 0001 0001 0002 "}));
  const std::vector<std::string> factory = UnitLine(d + "units.txt", "2");
  ASSERT_EQ(factory.size(), 9u);
  EXPECT_EQ(factory[5], "23") << "the factory builds";
  const std::string panel = PanelsReadAll(d + "panel.txt");
  EXPECT_NE(panel.find("CommBtn_ConstructVehicle [TCommButton] (60,6,30,30) visible"), std::string::npos) << panel;
  EXPECT_NE(panel.find("1024_Factory combobox:combobox|0 [TDXImageComboBox] (56,114,136,17) visible enabled \"Light wheeled\""),
            std::string::npos);
  EXPECT_NE(panel.find("1024_Factory combobox:combobox|3 [TDXImageComboBox] (56,96,136,17) visible enabled \"Machine gun\""),
            std::string::npos);
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// With Shift held the selected soldier's queued moves are drawn on the map as its route: white
// lines from the soldier through the three hexes it was sent to; once Shift is up they are gone.
TEST(ZkToolPlay, ShiftShowsTheActingUnitsQueuedRoute) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = FreshPanelsDir("zk_play_route_");
  const std::string d = dir.string() + "/", shots = std::string(ZK_BINARY_DIR) + "/play_route";
  // Soldier 14 is drawn at map pixel (336, 676): on the screen at (136, 258).
  std::ofstream(d + "route.play") << kSampleWorldOpening << "orders " << d << "orders.txt\nclick 136 258\nwait 100\n"
                                  << "hold shift\nwait 50\nrclick 520 140\nwait 50\nrclick 660 330\nwait 50\n"
                                  << "rclick 560 460\nwait 300\nshot " << shots << ".png\n"
                                  << "release shift\nwait 300\nshot " << shots << "_gone.png\n";
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "route.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  // After the tick, "+" marks a queued order.
  EXPECT_EQ(OrdersWith(d + "orders.txt", "M0001:0014 "), (std::vector<std::string>{"+M0001:0014 to:0041,0031 ", "+M0001:0014 to:0052,0042 ",
                                             "+M0001:0014 to:0052,0049 "}));
  // The route's white pixels in the map view (the panels below it left out).
  const auto white = [](const std::string& file) {
    TRgbaImage image;
    std::string why;
    EXPECT_TRUE(ReadPngFile(file, image, why)) << why;
    int n = 0;
    for (int y = 32; y < std::min(image.height, 600); ++y)
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = &image.rgba[size_t(y * image.width + x) * 4];
        n += p[0] >= 248 && p[1] >= 248 && p[2] >= 248;
      }
    return n;
  };
  EXPECT_GT(white(shots + ".png"), 400) << "the route is drawn";
  EXPECT_LT(white(shots + "_gone.png"), 20) << "and gone with Shift";
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// The sample world's oil source north of the west base is known to nobody: the laboratory's two
// scientists, sent there, find it. Its sighting hint (kind 1, thirty seconds, about the source's
// hex) enters the hint panel and leaves it on its own once its time is up.
TEST(ZkToolPlay, AFoundDepositsHintComesAndExpires) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = FreshPanelsDir("zk_play_deposit_");
  const std::string d = dir.string() + "/", shots = std::string(ZK_BINARY_DIR) + "/play_deposit_";
  // The laboratory, unit 3, is drawn at map pixel (434, 770): on the screen at (234, 352); the
  // scientists go to hex (41, 23), four rows short of the source at (44, 28).
  std::ofstream(d + "deposit.play") << kSampleWorldOpening << "orders " << d << "orders.txt\nclick 234 352\nwait 200\n"
                                    << "hints " << d << "before.txt\nview 400 150\nwait 100\nrclick 412 270\n"
                                    << "wait 15000\nhints " << d << "found.txt\nshot " << shots << "found.png\n"
                                    << "wait 10000\nhints " << d << "later.txt\n"
                                    << "wait 25000\nhints " << d << "expired.txt\nshot " << shots << "expired.png\n";
  int code = 0;
  const std::string out = test::RunZkTool("play " + d + "deposit.play --game " + test::kSampleGamePath, code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(OrdersWith(d + "orders.txt", "M0003:"), (std::vector<std::string>{">M0003:0003,0009,0010 to:0041,0023 "}));
  EXPECT_TRUE(FileLines(d + "before.txt").empty()) << "nobody knows of the source at first";
  const std::vector<std::string> found{"1 30000 0 44 28 new A deposit has been found here."};
  EXPECT_EQ(FileLines(d + "found.txt"), found);
  EXPECT_EQ(FileLines(d + "later.txt"), found) << "twenty-five seconds on it is still there";
  EXPECT_TRUE(FileLines(d + "expired.txt").empty()) << "past its thirty seconds it is gone";
  // The icon's cell at the hint panel's left (the panel stands at (780, 400)) is drawn, and
  // once the hint is gone the map shows through there again.
  TRgbaImage shown, gone;
  std::string why;
  ASSERT_TRUE(ReadPngFile(shots + "found.png", shown, why)) << why;
  ASSERT_TRUE(ReadPngFile(shots + "expired.png", gone, why)) << why;
  int changed = 0;
  for (int y = 400; y < 422; ++y)
    for (int x = 780; x < 802; ++x) {
      const size_t at = size_t(y * shown.width + x) * 4;
      changed += !std::equal(&shown.rgba[at], &shown.rgba[at] + 3, &gone.rgba[at]);
    }
  EXPECT_GT(changed, 50) << "the hint's icon stands in the panel";
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

TEST(ZkToolPlay, TheCampaignHintIsShownStaysAndLeavesWhenOpened) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = FreshPanelsDir("zk_play_hint_");
  const std::string d = dir.string() + "/";
  test::CopyGameFolder(test::kSampleGamePath, d + "game");
  const std::string shots = std::string(ZK_BINARY_DIR) + "/play_hint_";
  {
    std::ofstream script(d + "hint.play");
    // The first mission's script says its hint once the scout has spoken; the hint panel stands at
    // (610, 300) on the 800 x 600 screen. End cuts the sequence before the mission short, Esc
    // closes its objectives window.
    script << "open CampForm\nwait 100\nclick 650 512\nwait 300\nkey end\nwait 500\nkey escape\nwait 100\n"
           << "wait 8000\nhints " << d << "shown.txt\n"
           << "wait 20000\nhints " << d << "later.txt\nshot " << shots << "shown.png\n"
           << "# Over the hint its first line is the tool tip; a click opens it in the query dialog.\n"
           << "move 620 310\nwait 1000\nshot " << shots << "tip.png\n"
           << "click 620 310\nwait 300\nhints " << d << "opened.txt\ntree " << d << "opened_tree.txt\n"
           << "shot " << shots << "opened.png\nkey escape\nwait 300\ntree " << d << "closed_tree.txt\n";
  }
  int code = 0;
  const std::string out =
      test::RunZkTool("play " + d + "hint.play --game " + d + "game --size 800x600 --game-size 800x600", code);
  ASSERT_EQ(code, 0) << out;
  // Kind 0, life 0 (it never expires), at the panel's left, about no place.
  EXPECT_EQ(FileLines(d + "shown.txt"), (std::vector<std::string>{"0 0 0 -1 -1 new The ford"}));
  EXPECT_EQ(FileLines(d + "later.txt"), FileLines(d + "shown.txt"));
  EXPECT_TRUE(FileLines(d + "opened.txt").empty());
  const std::string opened = PanelsReadAll(d + "opened_tree.txt");
  EXPECT_NE(opened.find("DialogLabelQ [TDXLabel] (16,16,280,78) visible enabled \"\rThe ford\r\rSelect Mara Venn"),
            std::string::npos)
      << opened;
  EXPECT_NE(opened.find("Query:|OK$0 [TDXImageButton]"), std::string::npos) << "a hint about no place: OK only";
  EXPECT_EQ(PanelsReadAll(d + "closed_tree.txt").find("DialogLabelQ"), std::string::npos);
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk
