// zktool sim runs the sample mission headless through the real session: two runs print the same
// lines, and so do a run that does the frame work after every tick and a run loaded from a save.
#include "engine/foundation/PPak.h"
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace zk {
namespace {

// A file or folder in the temporary folder of this process's own: the test programs of several
// builds may run at once.
std::string TempPath(const std::string& name) { return testing::TempDir() + std::to_string(getpid()) + "_" + name; }

int RunSim(const std::string& arguments, std::string& output) {
  int code = 0;
  output = test::RunZkTool("sim " + arguments, code);
  return code;
}

std::string SimOrdersFile() {
  const std::string path = TempPath("sim_orders.txt");
  std::ofstream out(path);
  out << "# the people of side 1 go for a person of side 2\n"
      << "0 0 000000>A0005:0014,0015,0016,0017,0018 unit:0035 \n"
      << "\n"
      << "30 1 000030>M0001:0019 to:0040,0040 \n";
  return path;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy of the sample game of this test's own: saving works in the game folder, which other tests
// read (and copy) at the same time.
std::string PrivateGame(const char* name) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / (std::string(name) + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  test::CopyGameFolder(test::kSampleGamePath, folder);
  return folder.string();
}

TEST(ZkToolSim, TwoRunsAndARunWithTheFrameWorkPrintTheSameLines) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string args = "SampleWorld --game " + std::string(test::kSampleGamePath) + " --ticks 400 --orders " +
                           SimOrdersFile() + " --answers 1,0";
  std::string first, second, framed;
  ASSERT_EQ(RunSim(args, first), 0) << first;
  ASSERT_EQ(RunSim(args, second), 0) << second;
  ASSERT_EQ(RunSim(args + " --frame", framed), 0) << framed;
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, framed);
  EXPECT_NE(first.find("tick 20 check "), std::string::npos) << first;
  EXPECT_NE(first.find("tick 400 check "), std::string::npos) << first;
  EXPECT_EQ(first.find("tick 410 check "), std::string::npos) << first;
  // The map's units, the four soldiers the mission's script adds to each side and the west's power
  // plant.
  EXPECT_NE(first.find("\nunits 1:26 2:26\nresult 0 tick 400\n"), std::string::npos) << first;

  // A mission folder on disk stands for the mission of that name.
  std::string disk;
  const std::string folder = std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Missions/SampleWorld";
  ASSERT_EQ(RunSim(folder + " --game " + test::kSampleGamePath + " --ticks 400 --orders " + SimOrdersFile() +
                       " --answers 1,0",
                   disk),
            0)
      << disk;
  EXPECT_EQ(disk, first);
  // So does a folder named from the current folder.
  int code = 0;
  const std::string relative = test::RunShellCommand(
      "cd " + std::string(ZK_SOURCE_DIR) + "/data/sample/Data1 && " + test::kZkToolPath + " sim Missions/SampleWorld --game " +
          test::kSampleGamePath + " --ticks 400 --orders " + SimOrdersFile() + " --answers 1,0 2>&1",
      code);
  ASSERT_EQ(code, 0) << relative;
  EXPECT_EQ(relative, first);
}

// The east side's computer commanders work in the sample mission: by tick 1000 its base commander
// has put up a building.
TEST(ZkToolSim, TheSampleMissionsBaseCommanderBuilds) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  std::string output;
  ASSERT_EQ(RunSim("SampleWorld --game " + std::string(test::kSampleGamePath) + " --ticks 1000", output), 0) << output;
  EXPECT_NE(output.find("\nunits 1:26 2:27\nresult 0 tick 1000\n"), std::string::npos) << output;
}

// A run loaded from a save taken at tick 500 prints, after 500, the lines of the run that was
// never interrupted; taking the save changes nothing of the run that takes it.
TEST(ZkToolSim, ARunLoadedFromASaveGoesOnAsTheUninterruptedRun) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string folder = PrivateGame("sim_save_game");
  const std::string game = " --game " + folder;
  const std::string orders = " --orders " + SimOrdersFile() + " --answers 1,0";
  const std::string save = TempPath("sim_save_500.zkp");
  std::remove(save.c_str());
  std::string whole, saving, loaded;
  ASSERT_EQ(RunSim("SampleWorld" + game + " --ticks 1500" + orders, whole), 0) << whole;
  ASSERT_EQ(RunSim("SampleWorld" + game + " --ticks 1500" + orders + " --save-at 500 " + save, saving), 0) << saving;
  // The run that saves says where it saved, and prints nothing else than the run that does not.
  const std::string mark = "saved at tick 500\n";
  const size_t at = saving.find(mark);
  ASSERT_NE(at, std::string::npos) << saving;
  EXPECT_EQ(saving.substr(0, at) + saving.substr(at + mark.size()), whole);
  ASSERT_EQ(RunSim("--load " + save + game + " --ticks 1000 --answers 1,0", loaded), 0) << loaded;
  EXPECT_EQ(loaded, saving.substr(at + mark.size()));
  EXPECT_NE(loaded.find("\nresult 0 tick 1500\n"), std::string::npos) << loaded;
  std::remove(save.c_str());
  std::filesystem::remove_all(folder);
}

// What a run printed after its save at tick T ("saved at tick T"), or the whole run when T is
// -1, without the lines of its saves; when U is 0 or more only up to the check line of tick U.
std::string PrintedAfter(const std::string& run, int64_t t, int64_t u) {
  std::istringstream lines(run);
  std::string out;
  bool after = t < 0;
  const std::string mark = "saved at tick " + std::to_string(t);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("saved at tick ", 0) == 0) {
      if (line == mark) after = true;
      continue;
    }
    if (!after) continue;
    out += line + "\n";
    if (u >= 0 && line.rfind("tick " + std::to_string(u) + " check ", 0) == 0) break;
  }
  return out;
}

// The entries of a save archive by name, the description left out (it says that the game was
// loaded).
std::map<std::string, std::string> SaveEntries(const std::string& archive) {
  TPak pak("SaveEntries", "", "|" + archive.substr(0, archive.size() - 4));
  std::map<std::string, std::string> entries;
  for (size_t i = 0; i < pak.EntryCount(); ++i) {
    const std::string name = pak.EntryAt(i).Name;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(pak.ReadFile(name, bytes)) << archive << " " << name;
    if (name != "description.txt") entries[name] = std::string(bytes.begin(), bytes.end());
  }
  return entries;
}

// A mission of this test's own in a folder standing for SampleWorld: soldiers come and go all
// the time, so that units are made after any save. The newest soldier goes every 20 ticks (the
// highest identifier handed out then belongs to no unit of the map state), and every 30 ticks
// two new ones come and walk to the ford.
std::string ComingAndGoingMission() {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / ("coming_" + std::to_string(getpid())) / "SampleWorld";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Missions/SampleWorld/description.txt",
                             folder / "description.txt", std::filesystem::copy_options::overwrite_existing);
  std::ofstream(folder / "sources.txt") << "SOURCE_CODES\nENABLED main\nEND_OF_SOURCE_CODES\n";
  std::ofstream(folder / "main.src") << R"(var made;

function Soldier(side, area);
var un;
begin
  result := 0;
  InitUc;
  uc_side := side;
  uc_nation := side;
  InitHc;
  PrepareSoldier(0, 3);
  un := CreateHuman;
  if un > 0 then
    if PlaceUnitArea(un, area, false) then
      result := un;
end;

starting
begin
  made := [Soldier(1, WestBase), Soldier(2, EastBase), Soldier(1, WestBase)];
end;

every 20 do
var last, un;
begin
  last := made[1];
  for un in made do
    if un > last then
      last := un;
  DestroyUnit(last);
  enable;
end;

every 30 do
var fresh;
begin
  fresh := [Soldier(1, WestBase), Soldier(2, EastBase)];
  made := made ^ fresh;
  ComMoveToArea(fresh, Ford);
  enable;
end;
)";
  return folder.string();
}

// A game saved at any tick and loaded goes on exactly as the game that was never saved: the run
// loaded from the save taken at T prints everything the uninterrupted run printed after T (check
// lines, messages, speech, hints, questions and the end), and a game loaded and saved again at once
// writes the same entries. Every sample mission and the campaign's first mission are saved at
// chosen ticks: the sample mission at most of its first twenty ticks (its script, commanders and
// people start their work then), while its radio lines are waited for and later, when its people
// ask each other to step aside; a mission of the test's own that makes units all the time; a long
// skirmish, whose commanders build, fight and gather crates until its end; the campaign's mission
// while its speeches run and as it is won (scripts/save-sweep takes many more ticks). Each mission
// is a test of its own, so that they run side by side.
struct TSweepSave {
  int64_t tick;
  int64_t run;  // ticks the loaded game runs (to the next check line after them), -1 to the end
  bool saveAgain;
};
struct TSweep {
  std::string label;
  std::string mission;  // of the run; "" for the test's own mission that makes units all the time
  int64_t ticks;
  std::vector<TSweepSave> saves;
  std::string extra;    // arguments of every run; "<orders>" stands for the sample orders file
  bool runUnsaved;      // also run without saves: taking them changes nothing of the run
};

std::vector<TSweep> Sweeps() {
  std::vector<TSweepSave> first;
  for (int64_t t : {0, 1, 2, 3, 4, 5, 6, 7, 11, 15, 19}) first.push_back({t, 60, t == 0 || t == 1 || t == 7 || t == 19});
  first.insert(first.end(), {{33, 100, true}, {99, 100, true},
                             {137, -1, true}, {700, -1, false}, {1000, -1, true}});
  const std::string toTheFord = " --answers 2 --orders " + std::string(ZK_SOURCE_DIR) + "/tests/game/orders/am01_to_the_ford.txt";
  return {
      {"SampleWorld", "SampleWorld", 1500, first, " --orders <orders> --answers 1,0", true},
      {"Coming", "", 300, {{25, -1, true}, {45, -1, false}, {161, -1, true}}, "", false},
      {"Skirmish", "Skirmish", 20000,
       {{2000, 1000, false}, {14250, 1000, false}, {19000, -1, false}, {19999, -1, true}},
       "", false},
      {"SkirmishBattle", "SkirmishBattle", 2000, {{10, 200, false}, {333, 300, true}, {1500, -1, true}}, "", false},
      {"Meadow", "Meadow", 2000, {{10, 200, false}, {333, 300, true}, {1500, -1, true}}, "", false},
      {"Menagerie", "Menagerie", 1000, {{219, 300, false}, {221, 300, true}, {500, -1, true}}, "", false},
      {"ArabOutpost", "ArabOutpost", 1000, {{300, -1, true}}, "", false},
      {"FactoryYard", "FactoryYard", 1000, {{300, -1, true}}, "", false},
      {"VeskSample", "VeskSample", 200, {{100, -1, true}}, "", false},
      {"Am01Won", "__Am\\01", 800, {{10, -1, true}, {781, -1, false}, {785, -1, true}, {789, -1, false}},
       toTheFord, false},
      {"Am01Lost", "__Am\\01", 3200, {{785, 300, true}, {3100, -1, true}}, "", false},
  };
}

// A sweep is named by its label in the test list.
void PrintTo(const TSweep& sweep, std::ostream* out) { *out << sweep.label; }

class ZkToolSimSweep : public testing::TestWithParam<TSweep> {};

TEST_P(ZkToolSimSweep, ARunLoadedAtAnyTickGoesOnAsTheRunNeverSaved) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const TSweep& sweep = GetParam();
  const std::string folder = PrivateGame(("sim_sweep_game_" + sweep.label).c_str());
  const std::string game = " --game " + folder;
  const std::string mission = sweep.mission.empty() ? ComingAndGoingMission() : sweep.mission;
  std::string extra = sweep.extra;
  if (const size_t at = extra.find("<orders>"); at != std::string::npos) extra.replace(at, 8, SimOrdersFile());
  // The saves lie beside the game folder (never among its files), one folder a test process.
  const std::string saves = folder + "_saves";
  std::filesystem::create_directories(saves);
  std::string whole, saving;
  std::string saveArgs;
  auto saveFile = [&](int64_t t) { return saves + "/sweep_" + sweep.label + "_" + std::to_string(t) + ".zkp"; };
  for (const TSweepSave& save : sweep.saves) saveArgs += " --save-at " + std::to_string(save.tick) + " " + saveFile(save.tick);
  const std::string run = "'" + mission + "'" + game + " --ticks " + std::to_string(sweep.ticks) + extra;
  const std::string loadMission = std::filesystem::is_directory(mission) ? mission + " " : "";
  ASSERT_EQ(RunSim(run + saveArgs, saving), 0) << saving;
  if (sweep.runUnsaved) {
    ASSERT_EQ(RunSim(run, whole), 0) << whole;
    EXPECT_EQ(PrintedAfter(saving, -1, -1), whole) << sweep.label;
  }
  for (const TSweepSave& save : sweep.saves) {
    const int64_t t = save.tick;
    // A run of its own length goes on to the next check line, where the whole run is cut.
    const int64_t until = save.run < 0 ? -1 : (t + save.run + 19) / 20 * 20;
    const int64_t ticks = save.run < 0 ? sweep.ticks - t : until - t;
    // Saved again at once, as the run starts.
    const std::string again = saveFile(t) + ".again.zkp";
    const std::string saveAgain = save.saveAgain ? " --save-at " + std::to_string(t) + " " + again : "";
    std::string loaded;
    ASSERT_EQ(RunSim(loadMission + "--load " + saveFile(t) + game + " --ticks " + std::to_string(ticks) + saveAgain + extra, loaded), 0)
        << loaded;
    const std::string expected = PrintedAfter(saving, t, until);
    EXPECT_NE(expected, "") << sweep.label << " saved at " << t;
    EXPECT_EQ(PrintedAfter(loaded, -1, until), expected) << sweep.label << " saved at " << t;
    if (!save.saveAgain) continue;
    const auto before = SaveEntries(saveFile(t)), after = SaveEntries(again);
    EXPECT_GE(before.size(), 6u);
    for (const auto& [name, bytes] : before) {
      ASSERT_TRUE(after.count(name)) << name;
      EXPECT_TRUE(after.at(name) == bytes) << sweep.label << " saved at " << t << ": " << name << " differs";
    }
    EXPECT_EQ(after.size(), before.size());
    std::remove(again.c_str());
  }
  for (const TSweepSave& save : sweep.saves) std::remove(saveFile(save.tick).c_str());
  std::filesystem::remove_all(saves);
  std::filesystem::remove_all(folder);
  if (sweep.mission.empty()) std::filesystem::remove_all(std::filesystem::path(mission).parent_path());
}

INSTANTIATE_TEST_SUITE_P(Missions, ZkToolSimSweep, testing::ValuesIn(Sweeps()),
                         [](const testing::TestParamInfo<TSweep>& info) { return info.param.label; });

// A save of an older version, without the run state, loads and plays: a person saved in the
// middle of its step finishes it, and closing the game reads no freed unit (the sanitizer build
// sees that).
TEST(ZkToolSim, ASaveWithoutRunStateLoadsPlaysAndCloses) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string folder = PrivateGame("sim_old_save_game");
  const std::string save = TempPath("sim_old_save.zkp");
  std::string out;
  ASSERT_EQ(RunSim("SampleWorld --game " + folder + " --ticks 1000 --save-at 1000 " + save, out), 0) << out;
  const std::filesystem::path dir = std::filesystem::path(TempPath("sim_old_save"));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (auto [name, bytes] : SaveEntries(save)) {
    if (name == "run_state.txt") continue;
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::ofstream(dir / "description.txt") << "SAVE\n  MISSION SampleWorld\n  UNIT_IDENTIFIERS unit_idents.txt\n  MAP map.txt\n"
                                         << "  VESK vesk.txt\n  DIALOGS dialogs.bin\nEND_OF_SAVE\n";
  const std::string old = TempPath("sim_old_save_packed.zkp");
  std::remove(old.c_str());
  int code = 0;
  out = test::RunZkTool("pak build " + dir.string() + " " + old + " --label savepak", code);
  ASSERT_EQ(code, 0) << out;
  ASSERT_EQ(RunSim("--load " + old + " --game " + folder + " --ticks 60", out), 0) << out;
  EXPECT_NE(out.find("\nresult 0 tick 1060\n"), std::string::npos) << out;
  std::filesystem::remove_all(dir);
  std::remove(save.c_str());
  std::remove(old.c_str());
  std::filesystem::remove_all(folder);
}

// The map tool reads a saved game's map state, commanders' records and all, and writes it again
// as it was.
TEST(ZkToolSim, TheMapToolReadsASavedGamesMap) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string folder = PrivateGame("sim_map_tool_game");
  const std::string save = TempPath("sim_map_tool.zkp");
  std::string out;
  ASSERT_EQ(RunSim("SampleWorld --game " + folder + " --ticks 100 --save-at 100 " + save, out), 0) << out;
  const std::filesystem::path dir = std::filesystem::path(TempPath("sim_map_tool"));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "text");
  for (const char* name : {"map.bin", "nodes.bin"}) {
    const auto entries = SaveEntries(save);
    ASSERT_TRUE(entries.count(name)) << name;
    std::ofstream(dir / name, std::ios::binary) << entries.at(name);
  }
  int code = 0;
  out = test::RunZkTool("map info " + (dir / "map.bin").string() + " --game " + folder, code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("MC_COMMANDS"), std::string::npos) << out;
  std::filesystem::create_directories(dir / "again");
  const std::string text = (dir / "text" / "map.txt").string(), binary = (dir / "again" / "map.bin").string();
  out = test::RunZkTool("map convert " + (dir / "map.bin").string() + " " + text + " --game " + folder, code);
  EXPECT_EQ(code, 0) << out;
  out = test::RunZkTool("map convert " + text + " " + binary + " --game " + folder, code);
  EXPECT_EQ(code, 0) << out;
  std::filesystem::create_directories(dir / "third");
  const std::string again = (dir / "third" / "map.txt").string();
  out = test::RunZkTool("map convert " + binary + " " + again + " --game " + folder, code);
  EXPECT_EQ(code, 0) << out;
  std::ifstream a(text, std::ios::binary), b(again, std::ios::binary);
  const std::string first = std::string(std::istreambuf_iterator<char>(a), {});
  EXPECT_TRUE(first == std::string(std::istreambuf_iterator<char>(b), {}));
  // The people keep the colours and colour codes the game gave them (the tool makes no portraits).
  EXPECT_NE(first.find("\n        COLORS "), std::string::npos);
  EXPECT_EQ(first.find(" COLORS 0 0\n"), std::string::npos);
  EXPECT_EQ(first.find(" COLOR_CODE \"\"\n"), std::string::npos);
  EXPECT_EQ(first.find(" COLOR_CODE \n"), std::string::npos);
  // An empty or cut map names itself in its error.
  std::filesystem::create_directories(dir / "empty");
  std::ofstream(dir / "empty" / "map.bin").close();
  out = test::RunZkTool("map info " + (dir / "empty" / "map.bin").string() + " --game " + folder, code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("Unexpected end of file at position 0 of " + (dir / "empty" / "map.bin").string()), std::string::npos) << out;
  std::filesystem::remove_all(dir);
  std::remove(save.c_str());
  std::filesystem::remove_all(folder);
}

// A dead person in the unit table is no unit of its side: by tick 1000 of the skirmish side 1 has
// such a record (it appears at tick 815 without lives), which the units line leaves out.
TEST(ZkToolSim, TheDeadCountAsLostNotAsUnits) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  std::string output;
  ASSERT_EQ(RunSim("Skirmish --game " + std::string(test::kSampleGamePath) + " --ticks 1000 --tally", output), 0) << output;
  EXPECT_NE(output.find("\nlost 2:1\nunits 1:23 2:22\n"), std::string::npos) << output;
}

// Orders the game refuses leave a count at the end: a text that is no order, and an order of the
// player for a unit of the other side (the game itself, player 0, may order any side).
TEST(ZkToolSim, TheRefusedOrdersAreCounted) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string orders = TempPath("sim_refused_orders.txt");
  std::ofstream(orders) << "10 1 000010>M0001:0035 to:0040,0040 \n"
                        << "12 1 garbage\n"
                        << "14 0 000014>M0001:0035 to:0040,0040 \n";
  std::string output;
  ASSERT_EQ(RunSim("SampleWorld --game " + std::string(test::kSampleGamePath) + " --ticks 30 --orders " + orders, output), 0)
      << output;
  EXPECT_NE(output.find("\nresult 0 tick 30\norders refused 2\n"), std::string::npos) << output;
}

// A folder of the current folder is a mission only when it holds one: a folder that holds none is
// passed by, the name is the game's mission, and when the game has none of that name either, the
// error says what was looked for where.
TEST(ZkToolSim, AFolderThatHoldsNoMissionIsNotTakenForOne) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path here = TempPath("sim_here");
  std::filesystem::create_directories(here / "Skirmish");
  std::filesystem::create_directories(here / "Nowhere");
  const std::string sim = "cd " + here.string() + " && " + test::kZkToolPath + " sim ";
  const std::string game = std::string(" --game ") + test::kSampleGamePath + " --ticks 20 2>&1";
  int code = 0;
  const std::string skirmish = test::RunShellCommand(sim + "Skirmish" + game, code);
  EXPECT_EQ(code, 0) << skirmish;
  EXPECT_NE(skirmish.find("result 0 tick 20"), std::string::npos) << skirmish;
  const std::string nowhere = test::RunShellCommand(sim + "Nowhere" + game, code);
  EXPECT_EQ(code, 1) << nowhere;
  EXPECT_NE(nowhere.find("Missions\\Nowhere\\description.txt is empty or doesn`t exist"), std::string::npos) << nowhere;
  EXPECT_NE(nowhere.find("the folder " + (here / "Nowhere").string() + " holds no mission (no description.txt)"),
            std::string::npos)
      << nowhere;
  EXPECT_EQ(nowhere.find("leaves the game folder"), std::string::npos) << nowhere;
  std::filesystem::remove_all(here);
}

TEST(ZkToolSim, RefusesWhatItCannotRun) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string folder = PrivateGame("sim_refusal_game");
  const std::string game = " --game " + folder;
  const std::string bad = TempPath("sim_bad_orders.txt");
  std::ofstream(bad) << "ten 0 000000>M0001:0014 to:0040,0040 \n";
  // A mission folder on disk named as a mission of the archives: its own map.txt is read, not the
  // archives' map.bin.
  const std::string own = folder + "_own/SampleWorld";
  std::filesystem::create_directories(own);
  std::filesystem::copy(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Missions/SampleWorld", own,
                        std::filesystem::copy_options::overwrite_existing);
  std::ofstream(own + "/description.txt") << "MISSION\nMAP \"map.txt\"\nSOURCES \"sources.txt\"\nEND_OF_MISSION\n";
  std::ofstream(own + "/map.txt") << "this is no map\n";
  // The same scripts in a mission whose description names no map.
  const std::string noMap = folder + "_nomap/SampleWorld";
  std::filesystem::create_directories(noMap);
  std::filesystem::copy(own, noMap, std::filesystem::copy_options::overwrite_existing);
  std::ofstream(noMap + "/description.txt") << "MISSION\nSOURCES \"sources.txt\"\nEND_OF_MISSION\n";
  const std::pair<std::string, std::string> cases[] = {
      {"Nowhere" + game, "Missions\\Nowhere\\description.txt is empty or doesn`t exist"},
      {own + game, "Unknown keyword found at line 1"},
      {noMap + game, "undefined identifier 'WestBase'! (Missions\\SampleWorld\\description.txt names no MAP"},
      {"..\\\\Secret" + game, "Mission name '..\\Secret' leaves the game folder"},
      {"SampleWorld" + game + " --ticks many", "--ticks needs a number of ticks"},
      {"SampleWorld" + game + " --answers 1,x", "--answers needs comma-separated numbers"},
      {"SampleWorld" + game + " --orders " + bad, "line 1: expected TICK PLAYER TEXT"},
      {"SampleWorld --game /nonexistent", "No game archive in /nonexistent/"},
      {"SampleWorld" + game + " --save-at 5", "--save-at needs a tick and a file"},
      {"SampleWorld" + game + " --save-at five x.zkp", "--save-at needs a tick and a file"},
      {"SampleWorld" + game + " --save-at 5 \"\"", "--save-at needs a tick and a file"},
      {"SampleWorld" + game + " --ticks 10 --save-at 5 /nonexistent/x.zkp",
       "cannot save the game into /nonexistent/x.zkp: the folder /nonexistent does not exist"},
      {"SampleWorld" + game + " --ticks 10 --save-at 5 " + folder + "/Data1.zkp/x.zkp", folder + "/Data1.zkp is not a folder"},
      {"SampleWorld" + game + " --ticks 10 --save-at 5 " + folder, "it is a folder"},
      // The game's own files and the run's inputs are never outputs.
      {"SampleWorld" + game + " --ticks 10 --save-at 5 " + folder + "/Data1.zkp", "it lies among the game's own files"},
      {"SampleWorld" + game + " --ticks 10 --save-at 5 " + folder + "/new.zkp", "it lies among the game's own files"},
      {"SampleWorld" + game + " --ticks 10 --orders " + bad + " --save-at 5 " + bad, "it is also an input"},
      {"SampleWorld" + game + " --ticks 10 --sounds " + folder + "/Data1.zkp",
       "cannot write the sounds into " + folder + "/Data1.zkp: it lies among the game's own files"},
      // A save that never comes: past the run, or after the mission ended.
      {"SampleWorld" + game + " --ticks 10 --save-at 11 " + TempPath("never.zkp"),
       "the run ended at tick 10 before tick 11 came: nothing saved"},
      {"--load /nonexistent/x.zkp" + game, "Cannot open file /nonexistent/x.zkp"},
      {"--load " + bad + game, "is not a saved game (its name does not end in \".zkp\")"},
      // The tick counter and the answers are 32-bit numbers of the game.
      {"SampleWorld" + game + " --ticks 2147483648", "--ticks 2147483648 is out of range"},
      {"SampleWorld" + game + " --ticks -1", "--ticks -1 is out of range"},
      {"SampleWorld" + game + " --answers 1,4294967297", "--answers 4294967297 is out of range"},
      {"SampleWorld" + game + " --answers -1", "--answers -1 is out of range"},
      {"SampleWorld" + game + " --save-at 4294967296 x.zkp", "--save-at 4294967296 is out of range"},
      {"SampleWorld" + game + " --seed 4294967296", "--seed needs a number from 0 to 4294967295"},
      {"SampleWorld" + game + " --seed -3", "--seed needs a number from 0 to 4294967295"},
      {"--ticks 10" + game, "usage: zktool sim"},
  };
  const std::string archive = ReadWhole(folder + "/Data1.zkp");
  for (const auto& [args, message] : cases) {
    std::string output;
    EXPECT_NE(RunSim(args, output), 0) << args;
    EXPECT_NE(output.find(message), std::string::npos) << args << "\n" << output;
  }
  EXPECT_EQ(ReadWhole(folder + "/Data1.zkp"), archive);
  EXPECT_FALSE(std::filesystem::exists(folder + "/new.zkp"));
  EXPECT_FALSE(std::filesystem::exists(TempPath("never.zkp")));
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(folder + "_own");
  std::filesystem::remove_all(folder + "_nomap");
}

// Another seed plays the mission otherwise, and alike on every run of that seed.
TEST(ZkToolSim, ASeedPlaysTheMissionOtherwiseAndAlikeEveryTime) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string args = "Skirmish --game " + std::string(test::kSampleGamePath) + " --ticks 600";
  std::string own, seeded, again;
  ASSERT_EQ(RunSim(args, own), 0) << own;
  ASSERT_EQ(RunSim(args + " --seed 7", seeded), 0) << seeded;
  ASSERT_EQ(RunSim(args + " --seed 7", again), 0) << again;
  EXPECT_EQ(seeded, again);
  EXPECT_NE(seeded, own);
  EXPECT_NE(seeded.find("tick 600 check "), std::string::npos) << seeded;
}

// Relative save and load files are taken from the current folder, not the game folder, and a load
// only reads: the game folder may be read-only and is left as it was.
TEST(ZkToolSim, RelativeFilesComeFromTheCurrentFolderAndALoadLeavesNothing) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string folder = PrivateGame("sim_relative_game");
  const std::string work = folder + "_work";
  std::filesystem::create_directories(work);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(work);
  std::string saving, loaded;
  const int saved = RunSim("SampleWorld --game " + folder + " --ticks 30 --save-at 20 Data1.zkp", saving);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_write | std::filesystem::perms::group_write,
                               std::filesystem::perm_options::remove);
  const int load = RunSim("--load Data1.zkp --game " + folder + " --ticks 20", loaded);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  std::filesystem::current_path(before);
  EXPECT_EQ(saved, 0) << saving;
  EXPECT_EQ(load, 0) << loaded;
  EXPECT_NE(loaded.find("\nresult 0 tick 40\n"), std::string::npos) << loaded;
  EXPECT_TRUE(std::filesystem::is_regular_file(work + "/Data1.zkp"));
  EXPECT_EQ(ReadWhole(folder + "/Data1.zkp"), ReadWhole(std::string(test::kSampleGamePath) + "/Data1.zkp"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/UserProfiles"));
  // A save that carries a quick-restart copy (as the game's saves do) is only read too: no
  // quick-restart save "___tmp" appears among the game folder's saves.
  const std::filesystem::path unpacked = work + "/unpacked";
  for (const auto& [name, bytes] : SaveEntries(work + "/Data1.zkp"))
    for (const std::filesystem::path& at : {unpacked, unpacked / "QuickSave"}) {
      std::filesystem::create_directories(at);
      std::ofstream(at / name, std::ios::binary) << bytes;
    }
  std::ofstream(unpacked / "description.txt") << "SAVE\n  MISSION SampleWorld\n  UNIT_IDENTIFIERS unit_idents.txt\n  MAP map.txt\n"
                                              << "  VESK vesk.txt\n  DIALOGS dialogs.bin\n  RUN_STATE run_state.txt\nEND_OF_SAVE\n";
  int code = 0;
  const std::string packed = test::RunZkTool("pak build " + unpacked.string() + " " + work + "/quick.zkp --label savepak", code);
  ASSERT_EQ(code, 0) << packed;
  EXPECT_EQ(RunSim("--load " + work + "/quick.zkp --game " + folder + " --ticks 20", loaded), 0) << loaded;
  EXPECT_NE(loaded.find("\nresult 0 tick 40\n"), std::string::npos) << loaded;
  EXPECT_FALSE(std::filesystem::exists(folder + "/UserProfiles"));
  std::filesystem::remove_all(work);
  std::filesystem::remove_all(folder);
}

// The sample campaign carries on: mission 01 is won by walking the scout's party to the ford
// (recorded orders) and lost without them; its survivors and the way chosen at the ford (the answer
// 2, "round by the north") come again in mission 02, which then puts two guards before the east base
// in place of four.
TEST(ZkToolSim, TheCampaignCarriesACharacterAndAVariableFromOneMissionIntoTheNext) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string folder = PrivateGame("sim_campaign_game");
  const std::string game = " --game " + folder;
  const std::string orders = std::string(ZK_SOURCE_DIR) + "/tests/game/orders/am01_to_the_ford.txt";
  std::string idle, won, next;
  ASSERT_EQ(RunSim("'__Am\\01'" + game + " --ticks 4000", idle), 0) << idle;
  EXPECT_NE(idle.find("query answer"), std::string::npos) << idle;  // the defeat's question
  EXPECT_NE(idle.find("result -4 tick 3150\n"), std::string::npos) << idle;
  EXPECT_FALSE(std::filesystem::exists(folder + "/Missions/__Am/Landing.txt"));

  ASSERT_EQ(RunSim("'__Am\\01'" + game + " --ticks 4000 --answers 2 --orders " + orders, won), 0) << won;
  EXPECT_NE(won.find("speech unit 44 Am\\01\\01_3\n"), std::string::npos) << won;
  EXPECT_NE(won.find("script question 1 answer 2\n"), std::string::npos) << won;
  EXPECT_NE(won.find("debrief answer 700\n"), std::string::npos) << won;
  const std::string state = ReadWhole(folder + "/Missions/__Am/Landing.txt");
  EXPECT_NE(state.find("Route I 2"), std::string::npos) << state;
  EXPECT_NE(state.find("SampleSupplies I 150"), std::string::npos) << state;
  EXPECT_NE(state.find("NAME \"Mara Venn\""), std::string::npos) << state;

  ASSERT_EQ(RunSim("'__Am\\02'" + game + " --ticks 5000", next), 0) << next;
  // The scout speaks (she was made again from the state), the party landed beside her and the
  // outpost has the two guards of the northern way.
  EXPECT_NE(next.find("speech unit 45 Am\\02\\02_1\n"), std::string::npos) << next;
  EXPECT_NE(next.find("\nunits 1:24 2:24\nresult -4 tick 4200\n"), std::string::npos) << next;
  std::filesystem::remove_all(folder);
}

// The language sample has a small world of its own and plays on it.
TEST(ZkToolSim, TheLanguageSamplePlaysOnItsOwnMap) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  std::string output;
  ASSERT_EQ(RunSim("VeskSample --game " + std::string(test::kSampleGamePath) + " --ticks 40", output), 0) << output;
  EXPECT_NE(output.find("\nunits 1:20 2:20\nresult 0 tick 40\n"), std::string::npos) << output;
}

// The fog of war a game runs with goes with its save: the sample world's map has it on, and the
// copy's script turns it off at tick 200. A save before that keeps it on, a save after it keeps it
// off, and either save loaded goes on as the run that was never saved.
TEST(ZkToolSim, ASaveKeepsTheFogOfWarTheGameRunsWith) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string folder = PrivateGame("sim_fog_game");
  const std::string game = " --game " + folder;
  const std::string mission = folder + "_own/SampleWorld";
  std::filesystem::remove_all(mission);
  std::filesystem::create_directories(mission);
  std::filesystem::copy(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Missions/SampleWorld", mission,
                        std::filesystem::copy_options::recursive);
  std::ofstream(mission + "/main.src", std::ios::app) << "\nevery 0$1 trigger tick >= 200 do\nbegin\n  FogOff(1);\nend;\n";
  const std::string early = TempPath("fog_early.zkp"), late = TempPath("fog_late.zkp");
  const std::string run = mission + game + " --ticks 600 --orders " + SimOrdersFile() + " --answers 1,0";
  std::string whole, saving;
  ASSERT_EQ(RunSim(run + " --save-at 100 " + early + " --save-at 300 " + late, saving), 0) << saving;
  ASSERT_EQ(RunSim(run, whole), 0) << whole;
  const auto checks = [](const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("tick ", 0) == 0) out += line + "\n";
    return out;
  };
  EXPECT_EQ(checks(saving), checks(whole));
  const std::pair<std::string, std::string> saves[] = {{early, "FOG_TYPE 0"}, {late, "FOG_TYPE 2"}};
  for (const auto& [save, fog] : saves) {
    // The save's map state in its text form.
    const std::string dir = TempPath("fog_map") + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "text");
    std::ofstream(dir + "map.bin", std::ios::binary) << SaveEntries(save).at("map.bin");
    int code = 0;
    const std::string converted = test::RunZkTool("map convert " + dir + "map.bin " + dir + "text/map.txt" + game, code);
    ASSERT_EQ(code, 0) << converted;
    const std::string text = ReadWhole(dir + "text/map.txt");
    const size_t at = text.find("FOG_TYPE ");
    ASSERT_NE(at, std::string::npos) << save;
    EXPECT_EQ(text.substr(at, 10), fog) << save;
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(text[at + 10]))) << save;
    const int64_t t = save == early ? 100 : 300;
    std::string loaded;
    ASSERT_EQ(RunSim(mission + " --load " + save + game + " --ticks " + std::to_string(600 - t) + " --answers 1,0", loaded), 0)
        << loaded;
    const std::string mark = "tick " + std::to_string(t + 20) + " check";
    ASSERT_NE(loaded.find(mark), std::string::npos) << loaded;
    EXPECT_EQ(checks(loaded.substr(loaded.find(mark))), checks(whole.substr(whole.find(mark)))) << save;
  }
}

// The sample mission is decided by what the player does: the west squad storming the east base
// together with the soldiers and workers before the west base takes it (the sergeant speaks, the
// debriefing of a won mission follows); the squad walking in alone falls, and with no west
// soldier left standing the mission is lost (the defeat's question).
TEST(ZkToolSim, TheSampleMissionIsWonOrLostByThePlayersOrders) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string game = " --game " + std::string(test::kSampleGamePath) + " --ticks 8000 --orders " +
                           std::string(ZK_SOURCE_DIR) + "/tests/game/orders/sampleworld_";
  std::string won, lost;
  ASSERT_EQ(RunSim("SampleWorld" + game + "storm.txt", won), 0) << won;
  EXPECT_NE(won.find("_Sergeant4\n"), std::string::npos) << won;
  EXPECT_NE(won.find("debrief answer 700\n"), std::string::npos) << won;
  EXPECT_EQ(won.find("query answer"), std::string::npos) << won;
  EXPECT_NE(won.find("\nresult -4 tick 4504\n"), std::string::npos) << won;

  ASSERT_EQ(RunSim("SampleWorld" + game + "squad_alone.txt", lost), 0) << lost;
  EXPECT_EQ(lost.find("_Sergeant4\n"), std::string::npos) << lost;
  EXPECT_EQ(lost.find("debrief answer"), std::string::npos) << lost;
  EXPECT_NE(lost.find("query answer"), std::string::npos) << lost;
  EXPECT_NE(lost.find("\nresult -4 tick 3360\n"), std::string::npos) << lost;
}

}  // namespace
}  // namespace zk
