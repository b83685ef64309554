// Game mode plays the mission on the game's own screen: the designer selects units and gives
// orders with the mouse, Ctrl+E goes back to editing; the orders sent, replayed by zktool sim on
// the saved mission at the same ticks, give the check values the editor's game run gave.
#include "tests/editor/EditorPlay.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace zk::test {
namespace {

class GameScreenPlay : public TEditorPlayTest {};

// The "tick T check V" lines of a run's output, by tick.
std::map<int, std::string> CheckLines(const std::string& out) {
  std::map<int, std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    int tick = 0;
    char value[32] = {};
    if (std::sscanf(line.c_str(), "tick %d check %31s", &tick, value) == 2) lines[tick] = value;
  }
  return lines;
}

#ifdef ZK_TOOL_PATH
TEST_F(GameScreenPlay, TheDesignerOrdersUnitsWithTheMouseAndTheRunReplaysAlike) {
  namespace sfs = std::filesystem;
  int code = 0;
  // The west base's people come into the view by a click on the minimap; a frame drawn with the
  // mouse selects them, a right click sends them off, the attack button and a click on the east
  // base's building attack it.
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Playing\nset DirEdit playing\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish]\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Played\nclick ButOk\nawait-text FEdMain _test\\Played]\n"
      "orders orders.txt\nchecks on\n"
      "menu Mode|Go to Game Mode\nawait-ticks 40\n"
      "click GameDisplay 860 680\nawait-ticks 80\n"
      "drag GameDisplay 230 230 300 300\nawait-ticks 100\n"
      "rclick GameDisplay 600 420\nawait-ticks 140\n"
      "shot moved.png GameDisplay\n"
      "click GameDisplay 942 680\nawait-ticks 180\n"
      "click GameDisplay 374 621\nawait-ticks 190\nclick GameDisplay 576 236\nawait-ticks 260\n"
      "shot attack.png GameDisplay\ntree game.txt\n"
      "show GameDisplay\nkey ctrl+e\nawait-gone GameDisplay\ntree edit.txt\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(Read("game.txt").find("GameDisplay"), std::string::npos);
  EXPECT_EQ(Read("edit.txt").find("GameDisplay"), std::string::npos);
  EXPECT_NE(Read("edit.txt").find("Go to Gam"), std::string::npos);
  // The mouse gave a selection, a move and an attack, each as the local player's order.
  const std::string orders = Read("orders.txt");
  std::istringstream lines(orders);
  int sent = 0, moves = 0, attacks = 0;
  for (std::string line; std::getline(lines, line);) {
    int tick = 0, player = 0;
    char text[300] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %299[^\n]", &tick, &player, text), 3) << line;
    EXPECT_EQ(player, 1) << line;
    const std::string t = text;
    ++sent;
    // The order's letter follows its six-digit tick stamp and the ">" of a player's order: M a
    // move, a (a place), A (a unit) and | (what stands on a hex) attacks.
    if (t.size() > 7 && t[6] == '>') {
      moves += t[7] == 'M';
      attacks += t[7] == 'a' || t[7] == 'A' || t[7] == '|';
    }
  }
  EXPECT_GE(sent, 3) << orders;
  EXPECT_GE(moves, 1) << orders;
  EXPECT_GE(attacks, 1) << orders;
  const sfs::path kept = sfs::path(ZK_BINARY_DIR) / "editor_shots";
  sfs::create_directories(kept);
  for (const char* name : {"moved.png", "attack.png"}) {
    ASSERT_TRUE(sfs::exists(dir_ / name)) << name;
    sfs::copy_file(dir_ / name, kept / (std::string("game_screen_") + name), sfs::copy_options::overwrite_existing);
  }

  // The saved mission played by zktool sim with the same orders at the same ticks.
  const std::map<int, std::string> editor = CheckLines(out);
  ASSERT_GE(editor.size(), 10u) << out;
  const sfs::path packed = dir_ / "packed";
  sfs::create_directories(packed / "Missions" / "_test");
  sfs::copy(game_ / "mods" / "playing" / "Missions" / "_test" / "Played", packed / "Missions" / "_test" / "Played");
  sfs::remove(game_ / "data5.zkp");
  const std::string pack = RunShellCommand(std::string(ZK_TOOL_PATH) + " pak build " + packed.string() + " " +
                                               (game_ / "data5.zkp").string() + " 2>&1",
                                           code);
  ASSERT_EQ(code, 0) << pack;
  const std::string sim = RunShellCommand(std::string(ZK_TOOL_PATH) + " sim '_test\\Played' --game " + game_.string() +
                                              " --ticks " + std::to_string(editor.rbegin()->first) + " --orders " +
                                              (dir_ / "orders.txt").string() + " 2>&1",
                                          code);
  ASSERT_EQ(code, 0) << sim;
  const std::map<int, std::string> replayed = CheckLines(sim);
  for (const auto& [tick, value] : editor) {
    ASSERT_TRUE(replayed.count(tick)) << "tick " << tick << "\n" << sim;
    EXPECT_EQ(replayed.at(tick), value) << "tick " << tick;
  }
}
#endif

// A frame drawn right after a click on the minimap selects what the same frame selects once the
// view has settled: the people the frame holds on the screen the click brought, as the mouse
// would (the driver's drag goes frame by frame, as a hand's).
TEST_F(GameScreenPlay, AFrameRightAfterAMinimapClickSelectsWhatTheMouseWould) {
  std::string selections[2];
  for (int settled = 0; settled < 2; ++settled) {
    std::filesystem::remove_all(game_ / "mods");
    int code = 0;
    const std::string out = Play(
        "await ModNameEdit\nset ModNameEdit Playing\nset DirEdit playing\nclick Button1\nawait LaunchButton\n"
        "click LaunchButton\nawait-text FEdMain Skirmish]\norders orders.txt\n"
        "menu Mode|Go to Game Mode\nawait-ticks 40\nclick GameDisplay 860 680\n" +
            std::string(settled ? "await-ticks 80\n" : "") + "drag GameDisplay 230 230 300 300\nawait-ticks 120\n",
        code, "MAP=Skirmish");
    ASSERT_EQ(code, 0) << out;
    // The orders without their ticks: the selection's text after the tick stamp.
    std::istringstream lines(Read("orders.txt"));
    for (std::string line; std::getline(lines, line);)
      if (const size_t stamp = line.find('>'); stamp != std::string::npos) selections[settled] += line.substr(stamp + 1) + "\n";
  }
  EXPECT_FALSE(selections[1].empty()) << "the settled frame selects";
  EXPECT_EQ(selections[0], selections[1]);
}

// The warning about open fog comes when the mission is saved with its fog off, not while the
// mission's own fog is on (whatever the editor shows while editing).
TEST_F(GameScreenPlay, OnlyASaveWithTheFogOffWarnsOfOpenFog) {
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Playing\nset DirEdit playing\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish]\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Foggy\nclick ButOk\nawait-text FEdMain _test\\Foggy]\ntree fog_on.txt\n"
      "menu Files|Map  Preferences\nawait ButAccept\nset RGFog Off\nclick ButAccept\nawait-gone ButAccept\n"
      "menu Files|Save\nawait FogWarning\ntree fog_off.txt\nanswer OK\nawait-gone FogWarning\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(Read("fog_on.txt").find("Saved with open fog!"), std::string::npos);
  EXPECT_NE(Read("fog_off.txt").find("Warning! Saved with open fog!"), std::string::npos);
}

// The wind graph draws a point after each game step of game mode: one column a step, from the
// graph's left edge on, as many as the steps run (a graph drawn once a second would have a tenth).
TEST_F(GameScreenPlay, TheWindGraphFollowsTheGameSteps) {
  namespace sfs = std::filesystem;
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Playing\nset DirEdit playing\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish]\nshow FWind\nawait FWind\nshot before.png ImGraph\n"
      "menu Mode|Go to Game Mode\nawait-ticks 300\nshot graph.png ImGraph\nshot wind.png FWind\n"
      "show GameDisplay\nkey ctrl+e\nawait-gone GameDisplay\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  ASSERT_TRUE(sfs::exists(dir_ / "wind.png")) << out;
  // The columns that hold a point of the wind (red, or white on the steps where it changes).
  const auto windColumns = [this](const char* name) {
    TRgbaImage image;
    std::string why;
    std::vector<bool> columns;
    if (!ReadPngFile((dir_ / name).string(), image, why)) return columns;
    columns.assign(size_t(image.width), false);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
        if (p[0] == 255 && (p[1] == 0 || p[1] == 255) && p[2] == p[1]) columns[size_t(x)] = true;
      }
    return columns;
  };
  const std::vector<bool> before = windColumns("before.png"), graph = windColumns("graph.png");
  ASSERT_EQ(graph.size(), 665u) << out;
  EXPECT_EQ(std::count(before.begin(), before.end(), true), 0);
  const long points = std::count(graph.begin(), graph.end(), true);
  EXPECT_GE(points, 290) << "a point for each of the 300 steps";
  EXPECT_LE(points, 400);
  // No step is left out: the points stand in one run of columns from the left edge.
  const long firstGap = std::find(graph.begin() + 1, graph.end(), false) - graph.begin();
  EXPECT_EQ(firstGap, points + (graph[0] ? 0 : 1)) << "the first column without a point";
  const sfs::path kept = sfs::path(ZK_BINARY_DIR) / "editor_shots";
  sfs::create_directories(kept);
  sfs::copy_file(dir_ / "wind.png", kept / "game_screen_wind.png", sfs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace zk::test
