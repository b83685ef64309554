// The sample mission's script on a small world with its three areas: it compiles, creates and
// places both squads, sends reinforcements, and loses the mission when the west soldiers fall or
// the time runs out.
#include "engine/behaviour/UCommandQueue.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptThreads.h"
#include "engine/world/UAreas.h"
#include "engine/world/UDestroy.h"
#include "tests/script/compiler_fixture.h"
#include "tests/world/units_fixture.h"

#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zk::test {
namespace {

std::string SampleSource(const std::string& name) {
  std::ifstream in(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Missions/SampleWorld/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TAreaBitmap* SampleBox(int x0, int y0, int w, int h) {
  return new TAreaBitmap{x0, y0, w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 1)};
}

class SampleMissionScript : public unitstest::UnitsWorld {
 protected:
  void SetUp() override {
    UnitsWorld::SetUp();
    ClearCommandQueue();
    AddArea("WestBase", 0, 1, true, '1', SampleBox(3, 10, 6, 6));
    AddArea("EastBase", 0, 2, true, '2', SampleBox(20, 10, 6, 6));
    AddArea("Ford", 0, 3, false, ' ', SampleBox(12, 12, 3, 3));
    fx_.rt().hooks.warning = [](TScriptRuntime&, const TScriptThread& t, const std::string& text) {
      if (!t.alive && t.error == text) SampleMissionErrors().push_back(text);
    };
    SampleMissionErrors().clear();
  }
  void TearDown() override {
    FreeScriptState(fx_.rt());
    ClearCommandQueue();
    FreeAllAreas();
    ResetGameVariables();
    UnitsWorld::TearDown();
  }
  static std::vector<std::string>& SampleMissionErrors() {
    static std::vector<std::string> errors;
    return errors;
  }

  void RunTicks(int32_t from, int32_t to) {
    auto& s = ScriptScheduler();
    for (int32_t t = from; t < to; ++t) {
      s.gameTick = t;
      ScriptTick(s);
    }
  }
  static std::vector<std::string> Orders() {
    std::vector<std::string> texts;
    std::string text;
    int32_t sender = 0;
    while (TakeDueCommand(text, 255, sender)) texts.push_back(text);
    return texts;
  }
  static std::string MissionResult() {
    int32_t n = 0;
    FindGameVariable("mission_result", n);
    return ValueToText(ReadGameVariable(n));
  }
  static std::vector<pjednotka> PeopleOf(int32_t side) {
    std::vector<pjednotka> people;
    for (int32_t id = 1; id <= UnitCount; ++id)
      if (pjednotka u = UnitById(id); IsPersonUnit(u) && u->side == side && u->placed) people.push_back(u);
    return people;
  }

  TCompileFixture fx_;
};

TEST_F(SampleMissionScript, CreatesTheSquadsAndIsLostWhenTheWestSoldiersFall) {
  ASSERT_EQ(fx_.Compile({{"main", SampleSource("main.src")}, {"squads", SampleSource("squads.src")}}), "");
  RunTicks(0, 800);
  EXPECT_TRUE(SampleMissionErrors().empty()) << SampleMissionErrors().front();
  const auto west = PeopleOf(1), east = PeopleOf(2);
  ASSERT_EQ(west.size(), 4u);
  ASSERT_EQ(east.size(), 4u);
  for (pjednotka p : west) EXPECT_TRUE(Areas[1]->cells->Contains(p->x, p->y));
  for (pjednotka p : east) EXPECT_TRUE(Areas[2]->cells->Contains(p->x, p->y));
  // The east holds; the west squad waits for the player's orders.
  std::string codes;
  for (const std::string& o : Orders()) codes += o.substr(6, 2);
  EXPECT_EQ(codes, ">H");
  EXPECT_EQ(MissionResult(), "");
  // Every west soldier falls: the mission is lost.
  for (pjednotka p : west) destroy_unit(p, false, false);
  RunTicks(800, 880);
  EXPECT_EQ(MissionResult(), ValueToText(TScriptValue::List({TScriptValue::Integer(-1), TScriptValue::String("Beaten")})));
  EXPECT_TRUE(SampleMissionErrors().empty());
}

TEST_F(SampleMissionScript, ReinforcementsComeAndAfterThreeMinutesTheMissionIsLost) {
  ASSERT_EQ(fx_.Compile({{"main", SampleSource("main.src")}, {"squads", SampleSource("squads.src")}}), "");
  RunTicks(0, 1500);
  EXPECT_EQ(PeopleOf(1).size(), 6u);  // two reinforcements at forty seconds, the base not built up
  RunTicks(1500, 6250);
  EXPECT_EQ(MissionResult(), "");
  RunTicks(6250, 6400);
  EXPECT_EQ(MissionResult(), ValueToText(TScriptValue::List({TScriptValue::Integer(-1), TScriptValue::String("Late")})));
  EXPECT_TRUE(SampleMissionErrors().empty()) << SampleMissionErrors().front();
}

TEST_F(SampleMissionScript, TheSameStartGivesTheSameSquads) {
  auto squads = [&] {
    SeedRandomStreams(77);
    EXPECT_EQ(fx_.Compile({{"main", SampleSource("main.src")}, {"squads", SampleSource("squads.src")}}), "");
    RunTicks(0, 2);
    std::string out;
    for (int32_t side : {1, 2})
      for (pjednotka p : PeopleOf(side))
        out += std::to_string(p->x) + "," + std::to_string(p->y) + ":" + std::to_string(p->person.skill[1]) + " ";
    FreeScriptState(fx_.rt());
    for (int32_t id = 1; id <= UnitCount; ++id)
      if (pjednotka u = UnitById(id)) destroy_unit(u, false, true);
    ClearCommandQueue();
    return out;
  };
  const std::string first = squads();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(squads(), first);
}

// zktool sim on the sample mission: the script's squads join the map's units, they move (the
// check values change) and the run is the same every time.
int sampleSimExitCode = -1;

std::string RunSampleSim(const std::string& args) { return RunZkTool("sim " + args, sampleSimExitCode); }

std::string LineStartingWith(const std::string& out, const std::string& head) {
  const size_t at = out.find("\n" + head);
  if (at == std::string::npos) return {};
  const size_t end = out.find('\n', at + 1);
  return out.substr(at + 1, end - at - 1);
}

TEST(SampleMissionSim, TheScriptAddsItsSquadsAndTheRunRepeats) {
  if (!ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  // The same mission without its script, for what the map alone does.
  const std::filesystem::path bare = std::filesystem::temp_directory_path() / ("zk_sample_sim_" + std::to_string(::getpid())) / "SampleWorld";
  std::filesystem::create_directories(bare);
  std::ofstream(bare / "description.txt") << "MISSION\nMAP \"map.bin\"\nAUTOR \"sample\"\nEND_OF_MISSION\n";
  const std::string alone = RunSampleSim(bare.string() + " --ticks 20");
  const std::string aloneLong = RunSampleSim(bare.string() + " --ticks 400");
  std::filesystem::remove_all(bare.parent_path());
  ASSERT_EQ(sampleSimExitCode, 0) << alone;
  const std::string scripted = RunSampleSim("SampleWorld --ticks 20");
  ASSERT_EQ(sampleSimExitCode, 0) << scripted;
  auto counts = [](const std::string& line) {
    int a = 0, b = 0;
    std::sscanf(line.c_str(), "units 1:%d 2:%d", &a, &b);
    return std::make_pair(a, b);
  };
  const auto [west, east] = counts(LineStartingWith("\n" + alone, "units"));
  EXPECT_GT(west, 0);
  // Four soldiers a side, and the west's power plant.
  EXPECT_EQ(counts(LineStartingWith("\n" + scripted, "units")), std::make_pair(west + 5, east + 4)) << scripted;
  // A few hundred ticks: the squads march, so the state differs from the map's own; a second run
  // prints the same.
  const std::string run = RunSampleSim("SampleWorld --ticks 400");
  ASSERT_EQ(sampleSimExitCode, 0) << run;
  const std::string last = LineStartingWith("\n" + run, "tick 400 check");
  ASSERT_FALSE(last.empty()) << run;
  EXPECT_NE(last, LineStartingWith("\n" + aloneLong, "tick 400 check"));
  EXPECT_EQ(RunSampleSim("SampleWorld --ticks 400"), run);
  // Left alone, the west never storms: after three minutes the mission is lost.
  const std::string whole = RunSampleSim("SampleWorld --ticks 7000");
  ASSERT_EQ(sampleSimExitCode, 0) << whole;
  int result = 0, tick = 0;
  std::sscanf(LineStartingWith("\n" + whole, "result").c_str(), "result %d tick %d", &result, &tick);
  EXPECT_NE(result, 0) << whole;
  EXPECT_NE(whole.find("query answer"), std::string::npos) << whole;  // the defeat's question
  EXPECT_GE(tick, 6300);
  EXPECT_LT(tick, 6400);
}

}  // namespace
}  // namespace zk::test
