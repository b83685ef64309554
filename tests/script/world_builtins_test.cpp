// The built-ins of the campaign, task lists, cargo, sight, technologies, the environment, large
// explosions, mines and the end of the table, and one walk over the whole table.
#include "engine/behaviour/TTaskNode.h"
#include "engine/commanders/UMcBuiltins.h"
#include "engine/foundation/UGameState.h"
#include "engine/script/SCampaignVariables.h"
#include "engine/script/SQueryBuiltins.h"
#include "engine/script/SSchedulerBuiltins.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/USessionState.h"
#include "engine/world/UExperience.h"
#include "engine/world/UExplosions.h"
#include "engine/world/USight.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/USpecialHexes.h"
#include "platform/fs/FileSystem.h"
#include "engine/foundation/URegTree.h"
#include "tests/common/TempGameFolder.h"
#include "tests/script/builtins_fixture.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace zk {
// The skirmish commander's built-ins (its header's event numbers repeat the script's own names).
void RegisterSkirmishBuiltins();
}  // namespace zk

namespace zk::test {
namespace {

// Shared ground for the built-in tests below: calls go through the fixture's machine by script
// name, and the effects are then read from the global game state. That state outlives a single
// test, so whatever a test changes beyond the reach of the base fixture has to be put back here.
class WorldBuiltinsTest : public BuiltinsTest {
 protected:
  void TearDown() override {
    // Hooks, session and both campaign variable sets are process-wide. A hook or a saved "Count"
    // left behind would change the answers a later test gets, so they are reset before the base
    // class takes down its own part.
    WorldBuiltinHooks() = TWorldBuiltinHooks{};
    GameSession() = TGameSessionState{};
    ClearCampaignVariableSet(0);
    ClearCampaignVariableSet(1);
    BuiltinsTest::TearDown();
  }
  // Calls a built-in and converts its result to an integer, which suits the many built-ins that
  // answer with a count, an identifier or 0 and 1. Lists are compared through Text instead.
  int32_t I(const char* name, std::vector<TScriptValue> args) { return ValueAsInteger(Call(name, std::move(args))); }
};

// ---- campaign -----------------------------------------------------------------------------------

TEST_F(WorldBuiltinsTest, RewardPointsGrowWithTheMissionAndTheMedals) {
  EXPECT_EQ(RewardPoints(1, 0), 400 * 30);
  // 27990 is 933 times 30, so all three expected values share the factor 30 that the other two
  // lines write out.
  EXPECT_EQ(RewardPoints(3, 2), 27990);
  EXPECT_EQ(RewardPoints(20, 5), 8100 * 30);  // medals count at most 3
}

// Relies on fresh identifiers: the three people are addressed as 1, 2 and 3 in the order they are
// made. Their classes are 4, 1 and 1, and the later checks depend on that order.
TEST_F(WorldBuiltinsTest, StoredPeopleComeBackUnplacedAndValuesWithTheirDefaults) {
  Person(5, 5, 4, 2);
  Person(6, 6, 1, 2);
  Person(7, 7, 1, 2);
  EXPECT_EQ(I("SaveCharacters", {Ints({1, 2, 3}), TScriptValue::String("Team")}), 0);
  // The set was saved as "Team" and is found as "team", so set names ignore case.
  EXPECT_EQ(I("CheckCharacterSet", {TScriptValue::String("team")}), 3);
  // The side comes from uc_side at the time of creation, not from the stored person: all three
  // were saved on side 2 and come back on side 4.
  Write("uc_side", Int(4));
  const TScriptValue set = Call("CreateCharacterSet", {TScriptValue::String("Team")});
  ASSERT_EQ(set.ListCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const tclovek* q = UnitById(ValueAsInteger(set.ListElement(i)));
    ASSERT_NE(q, nullptr);
    EXPECT_FALSE(q->placed);
    EXPECT_EQ(q->side, 4);
  }
  // No stored person has class 2, yet the result must have it: the requested class is given to the
  // person created, not used as a filter that could come back empty.
  const int32_t engineer = I("CreateCharacterWithClass", {TScriptValue::String("Team"), Int(2)});
  EXPECT_EQ(UnitById(engineer)->person.class_, 2);
  // The set holds three people, so position 4 is past its end and gives 0, the same answer as for
  // a set that does not exist.
  EXPECT_EQ(I("CreateOneCharacterFromSet", {TScriptValue::String("Team"), Int(4)}), 0);
  EXPECT_EQ(I("CreateOneCharacterFromSet", {TScriptValue::String("Nobody"), Int(1)}), 0);
  // Prepared, the stored person is what CreateHuman makes next, at the uc_ header.
  EXPECT_EQ(I("PrepareCharacter", {TScriptValue::String("Team")}), 1);
  // PrepareCharacter fills the hc_ variables from the first stored person, the one of class 4.
  // CreateHuman then reads them, which is why the two calls have to follow each other.
  EXPECT_EQ(Read("hc_class"), "4");
  EXPECT_EQ(UnitById(I("CreateHuman", {}))->person.class_, 4);

  // An unknown name gives the caller's default, here 5. The refused list on the next line must
  // leave nothing behind, and the integer saved after it is found whatever the case of the name.
  EXPECT_EQ(Text("LoadVariable", {TScriptValue::String("Count"), Int(5)}), "5");
  EXPECT_EQ(I("SaveVariable", {Ints({1, 2}), TScriptValue::String("Count")}), 0);
  EXPECT_EQ(I("SaveVariable", {Int(3), TScriptValue::String("count")}), 1);
  EXPECT_EQ(Text("LoadVariable", {TScriptValue::String("COUNT"), Int(5)}), "3");
  EXPECT_EQ(I("DeleteVariable", {TScriptValue::String("Count")}), 1);
  EXPECT_EQ(I("TestVariable", {TScriptValue::String("Count")}), 0);
}

// Works in a temporary game folder named after the process, so test processes running side by side
// do not share files. The folder is emptied first because an earlier process may have had the same
// number.
TEST_F(WorldBuiltinsTest, CampaignFilesStayBesideTheMission) {
  const std::string folder = (std::filesystem::temp_directory_path() / ("zk_world_builtins_campaign_" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string game = fs::GameFolder();
  fs::SetGameFolder(folder);
  // Only the part before the backslash names the campaign folder, so "progress" ends up in
  // Missions\__Am and not under the mission "01".
  GameSession().missionName = "__Am\\01";
  Call("SaveCampaignFile", {TScriptValue::String("progress")});
  EXPECT_TRUE(fs::FileExists("Missions\\__Am\\progress.txt"));
  // One name for each way out of the campaign folder: going up, a forward slash, a drive colon,
  // and no name at all. From Missions\__Am, "..\..\evil" would land in the game folder itself,
  // which is why evil.txt is looked for there as well as under Missions.
  for (const char* bad : {"..\\..\\evil", "a/b", "c:x", ""}) {
    TScriptThread& t = machine_.thread();
    // These calls bypass the Call helper, so the parameter is pushed by hand, and the loop after
    // the call finalizes whatever is still on the stack. Otherwise the next name would be pushed
    // on top of the old one.
    machine_.PushParam(TScriptValue::String(bad));
    TScriptValue r;
    int32_t index = 0;
    ASSERT_TRUE(FindBuiltin("SaveCampaignFile", index));
    CallBuiltin(machine_.rt(), index, r, t);
    while (t.paramDepth > 0) t.paramStack[static_cast<size_t>(--t.paramDepth)].Finalize();
  }
  EXPECT_FALSE(fs::FileExists("evil.txt"));
  EXPECT_FALSE(fs::FileExists("Missions\\evil.txt"));
  // The game folder is a global setting, so it is put back before the temporary folder it points
  // to is deleted.
  fs::SetGameFolder(game);
  std::filesystem::remove_all(folder);
}

// ---- task lists -------------------------------------------------------------------------------------

TEST_F(WorldBuiltinsTest, TaskListsReadAndRebuildTheQueue) {
  // Unit a gets a queue of two tasks that between them fill every field of a list element, b
  // receives copies, and c serves both as a target and as a unit with an empty queue.
  pjednotka a = Person(5, 5), b = Person(8, 8), c = Person(10, 10);
  TTaskNode* t1 = AppendTask(a, 0);
  t1->code = 'M';
  t1->x = 3;
  t1->y = 4;
  TTaskNode* t2 = AppendTask(a, 0);
  t2->code = 'A';
  t2->target = c;
  t2->param1 = 7;
  t2->param2 = -2;
  t2->repeat = 1;
  // An element is the code, x, y, the target's identifier, the two parameters and the repeat flag,
  // in that order. A task without a target writes 0 in the fourth place.
  const std::string list = "[[M,3,4,0,0,0,0],[A,0,0," + std::to_string(c->id) + ",7,-2,1]]";
  EXPECT_EQ(Text("GetTaskList", {Int(a->id)}), list);
  EXPECT_EQ(Text("GetTaskList", {Int(1999)}), "[]");
  EXPECT_EQ(I("SetTaskList", {Int(b->id), Call("GetTaskList", {Int(a->id)})}), 1);
  EXPECT_EQ(Text("GetTaskList", {Int(b->id)}), list);
  // The list carries only c's identifier; rebuilding the queue has to turn it back into the unit
  // itself.
  EXPECT_EQ(b->tasks->next->target, c);
  // Adding keeps the queue; copying from an empty queue changes nothing.
  EXPECT_EQ(I("AddTaskList", {Int(b->id), Call("GetTaskList", {Int(a->id)})}), 1);
  // Two tasks from SetTaskList and two more appended by AddTaskList.
  EXPECT_EQ(TaskCount(b), 4);
  EXPECT_EQ(I("CopyTasks", {Int(b->id), Int(c->id)}), 0);
  EXPECT_EQ(TaskCount(b), 4);
  EXPECT_EQ(I("CopyTasks", {Int(c->id), Int(a->id)}), 1);
  EXPECT_EQ(I("AddCopyTasks", {Int(c->id), Int(a->id)}), 1);
  EXPECT_EQ(TaskCount(c), 4);
  // A short element stops the list; what came before stays.
  EXPECT_EQ(I("SetTaskList", {Int(c->id), TScriptValue::List({Call("GetTaskList", {Int(a->id)}).ListElement(0), Ints({1, 2})})}), 0);
  // Unit c held 4 tasks before the call, so a count of 2 shows that the old queue was dropped
  // first. It also shows that the short element [1,2] took a node besides the complete M task,
  // although the call answers 0.
  EXPECT_EQ(TaskCount(c), 2);
  EXPECT_EQ(I("RemoveTasks", {Ints({a->id, b->id})}), 1);
  // One unknown identifier turns the answer to 0 but does not stop the work: the sum on the next
  // line is 0 only if c's queue was emptied too.
  EXPECT_EQ(I("RemoveTasks", {Ints({c->id, 1999})}), 0);
  EXPECT_EQ(TaskCount(a) + TaskCount(b) + TaskCount(c), 0);
}

TEST_F(WorldBuiltinsTest, SkillChoicesBreakTiesBySumThenOrder) {
  pjednotka a = Person(5, 5), b = Person(6, 6), c = Person(7, 7);
  // Column 0 is padding, as skills are numbered from 1. The sums over the four skills are 8 for a,
  // 9 for b and 9 for c.
  const uint8_t skills[3][5] = {{0, 5, 1, 1, 1}, {0, 5, 2, 1, 1}, {0, 9, 0, 0, 0}};
  pjednotka people[3] = {a, b, c};
  for (int i = 0; i < 3; ++i)
    for (int s = 1; s <= 4; ++s) people[i]->person.skill[s] = skills[i][s];
  // Both have 5 in skill 1, so the sum decides: the maximum goes to b with 9 and the minimum to a
  // with 8.
  EXPECT_EQ(I("FindMaxSkill", {Ints({a->id, b->id}), Int(1)}), b->id);
  EXPECT_EQ(I("FindMinSkill", {Ints({a->id, b->id}), Int(1)}), a->id);
  EXPECT_EQ(I("FindMaxSkill", {Ints({b->id, a->id, c->id}), Int(2)}), b->id);
  RemoveUnitFootprint(c, false);
  c->placed = false;
  // With c off the map, FindMaxSkill passes over its 9 and returns a with 5. FindMaxSkill2 counts
  // unplaced units too and returns c.
  EXPECT_EQ(I("FindMaxSkill", {Ints({a->id, c->id}), Int(1)}), a->id);
  EXPECT_EQ(I("FindMaxSkill2", {Ints({a->id, c->id}), Int(1)}), c->id);
  EXPECT_EQ(I("FindMaxSkill", {Ints({1999}), Int(1)}), 0);
}

TEST_F(WorldBuiltinsTest, ClearingABuildingPlaceGivesUpWhenTheTargetAreaIsFull) {
  // Areas are numbered from 1 in the order they are added, so the calls below name "site" as 1,
  // "full" as 2 and "off" as 3. The bitmap takes its left column, top row, width, height and one
  // byte for each hex.
  AddArea("site", 0, 0, false, ' ', new TAreaBitmap{10, 10, 2, 1, std::vector<uint8_t>(2, 1)});
  AddArea("full", 0, 0, false, ' ', new TAreaBitmap{20, 20, 1, 1, std::vector<uint8_t>(1, 1)});
  AddArea("off", 0, 0, false, ' ', new TAreaBitmap{-9, -9, 1, 1, std::vector<uint8_t>(1, 1)});
  pjednotka p = Person(10, 10);
  Person(20, 20);
  // The person on the site has nowhere to go: the only hex of area 2 is occupied and area 3 lies
  // off the map. Both calls answer 0 and must leave the person where it stood.
  EXPECT_EQ(I("CheckBuildUpArea", {Int(1), Int(2), Ints({})}), 0);
  EXPECT_EQ(I("CheckBuildUpArea", {Int(1), Int(3), Ints({})}), 0);
  EXPECT_EQ(p->x, 10);
  EXPECT_EQ(p->y, 10);
}

TEST_F(WorldBuiltinsTest, ContactsAndContaminationRefuseWhatTheyCannotUse) {
  // A side of -1 in the list is skipped, so both calls must agree. Side 9 is out of range and
  // spoils the whole answer, even next to a valid side.
  EXPECT_EQ(I("ContactTime", {Ints({1})}), I("ContactTime", {Ints({1, -1})}));
  EXPECT_EQ(I("ContactTime", {Ints({1, 9})}), -1);
  EXPECT_EQ(I("ContactTime", {Ints({})}), -1);
  EXPECT_EQ(I("InBattle", {Ints({9})}), 0);
  AddSpecialHex(12, 12, kSpecialSiberite, 0);
  AddSpecialHex(14, 14, kSpecialOil, 0);
  EXPECT_EQ(I("Contaminate", {Int(1), Int(14), Int(14)}), 0);  // oil
  EXPECT_EQ(I("Contaminate", {Int(9), Int(12), Int(12)}), 0);
  // Only now are both conditions met, a valid side and a siberite deposit. The two refusals before
  // it must not have queued anything, since the list is checked below for exactly one entry.
  EXPECT_EQ(I("Contaminate", {Int(1), Int(12), Int(12)}), 1);
  EXPECT_EQ(I("Contaminate", {Int(1), Int(12), Int(12)}), 0);  // still pending
  ASSERT_NE(ExplosionList, nullptr);
  EXPECT_EQ(ExplosionList->kind, kExplContamination);
  EXPECT_EQ(ExplosionList->next, nullptr);
}

// ---- cargo ------------------------------------------------------------------------------------------

TEST_F(WorldBuiltinsTest, CargoIsSetAndAddedWithinTheCarriersLimits) {
  pjednotka e1 = Person(5, 5, 2), e2 = Person(6, 6, 2), soldier = Person(7, 7, 1);
  struct Case {
    const char* name;
    int32_t material, n, expected, kind, amount;
  };
  // The rows run in order on the same engineer, each starting from what the last one left. A load
  // holds 10, so setting 12 stores 10 and answers 0, and adding 6 to 7 also stops at 10 with a 0.
  // Adding a different material to a load is refused, an empty carrier takes any of the three, and
  // material 0 empties the hands. Material 5 changes nothing.
  const Case cases[] = {
      {"SetCargo", 1, 12, 0, 1, 10}, {"SetCargo", 2, 7, 1, 2, 7},   {"AddCargo", 1, 2, 0, 2, 7},
      {"AddCargo", 2, 6, 0, 2, 10},  {"SetCargo", 0, 5, 1, 0, 0},   {"AddCargo", 3, 4, 1, 3, 4},
      {"SetCargo", 5, 4, 0, 3, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(I(c.name, {Ints({e1->id}), Int(c.material), Int(c.n)}), c.expected) << c.name << " " << c.material << " " << c.n;
    EXPECT_EQ(e1->person.cargoKind, c.kind) << c.name << " " << c.n;
    EXPECT_EQ(e1->person.cargoAmount, c.amount) << c.name << " " << c.n;
  }
  EXPECT_EQ(I("SetCargo", {Ints({e2->id}), Int(2), Int(3)}), 1);
  EXPECT_EQ(I("GetCargoType", {Ints({e2->id})}), 2);
  // Type 5 stands for a mixture: e2 carries material 2 and e1 carries material 3. Asked for type
  // 5, GetCargo adds everything up, 4 and 3 making 7.
  EXPECT_EQ(I("GetCargoType", {Ints({e2->id, e1->id})}), 5);
  EXPECT_EQ(I("GetCargo", {Ints({e1->id, e2->id}), Int(5)}), 7);
  EXPECT_EQ(I("GetCargo", {Ints({e1->id, e2->id}), Int(0)}), 0);
  EXPECT_EQ(I("SetCargo", {Ints({soldier->id}), Int(1), Int(3)}), 0);  // no carrier
  // Room left in a load of 10 that already has 3 in it.
  EXPECT_EQ(I("CanCarryHowMuch", {Int(e2->id)}), 7);
  EXPECT_EQ(I("CanCarryHowMuch", {Int(soldier->id)}), 0);
}

// ---- the large explosion -----------------------------------------------------------------------------

TEST_F(WorldBuiltinsTest, TheBlastHitsEachUnitOnceByItsBand) {
  // The first argument is the distance in steps. The values sit at band edges used by the tests
  // below: 8 steps is still band 3, while 9 steps is already band 4.
  EXPECT_EQ(BlastBandOf(2, 0), 1);
  EXPECT_EQ(BlastBandOf(4, 0), 2);
  EXPECT_EQ(BlastBandOf(8, 0), 3);
  EXPECT_EQ(BlastBandOf(9, 0), 4);
  EXPECT_EQ(BlastBandOf(25, 0), 9);
  // Row 15 of the map holds columns 8 to 37.
  pjednotka person = Person(11, 15), vehicle = Vehicle(13, 15), tower = Building(unitstest::kTTower, 34, 15);
  // The units stand 2, 4 and 25 steps from the centre at (9, 15), which puts them in bands 1, 2
  // and 9.
  ASSERT_NE(tower, nullptr);
  vehicle->lives = 1500;
  // Kept before the blast because the person is removed from the game, after which only a lookup
  // by identifier can be asked about it.
  const int32_t personId = person->id;
  MarkUnitsForBlast();
  pjednotka late = Person(10, 16);  // created after the marks: never hit
  const int32_t towerLives = tower->lives, lateLives = late->lives;
  // Runs every band over the same marks. The vehicle ends at 500, one loss of 1000 from 1500, so a
  // unit hit in its own band is left alone by the later ones. In band 9 the tower loses nothing.
  for (int32_t band = 1; band <= 10; ++band) BlastUnitsInBand(9, 15, band);
  EXPECT_EQ(UnitById(personId), nullptr);
  EXPECT_EQ(vehicle->lives, 500);
  EXPECT_EQ(tower->lives, towerLives);
  EXPECT_EQ(late->lives, lateLives);
}

// Distances from the centre are 1, 8 and 9 steps. A band reaches every marked unit up to its outer
// edge, so when band 3 comes first it also takes the unit that would normally belong to band 1.
TEST_F(WorldBuiltinsTest, AFirstCallOfBandThreeHitsEverythingUpToEightStepsWithItsValues) {
  pjednotka near = Person(10, 15), at8 = Person(17, 15), at9 = Person(18, 15);
  for (pjednotka p : {near, at8, at9}) p->lives = 1600;
  MarkUnitsForBlast();
  BlastUnitsInBand(9, 15, 3);
  EXPECT_EQ(near->lives, 600);  // 100 tenths of lives, not the destruction of band 1
  EXPECT_EQ(at8->lives, 600);
  EXPECT_EQ(at9->lives, 1600);
  BlastUnitsInBand(9, 15, 4);
  BlastUnitsInBand(9, 15, 3);
  // Band 4 made this hit, since band 3 does not reach 9 steps. The repeated call of band 3 takes
  // nothing more from the near unit, whose mark was used up the first time.
  EXPECT_EQ(at9->lives, 600);
  EXPECT_EQ(near->lives, 600);
}

TEST_F(WorldBuiltinsTest, TheTerrainChangesOnlyInTheCalledBand) {
  auto coverAt = [](int32_t x, int32_t y) {
    int32_t nx = 0, ny = 0;
    HexToNodeXY(x, y, nx, ny);
    return NodeCoverHeight(*NodeAt(nx, ny));
  };
  // Raises the cover along one row from 1 to 13 steps east of the centre, so that bands on both
  // sides of the called one have something to lose.
  for (int32_t x = 16; x <= 28; ++x) {
    int32_t nx = 0, ny = 0;
    HexToNodeXY(x, 15, nx, ny);
    SetNodeCoverHeight(*NodeAt(nx, ny), 100);
  }
  BlastTerrainBand(15, 15, 2);
  EXPECT_EQ(coverAt(17, 15), 100);  // band 1
  EXPECT_EQ(coverAt(19, 15), 0);    // band 2: lowered by 100
  EXPECT_EQ(coverAt(22, 15), 100);  // band 3
}

TEST_F(WorldBuiltinsTest, EnvironmentElementsArePlacedListedAndBurnt) {
  for (int32_t set : {2, 7}) {
    tdefenviroment& e = defenviroments.sets[set];
    e.defined = true;
    e.count = 3;
    e.type = 2;
    e.obstacle = true;
  }
  // Set 33 is what set 2 turns into when it burns. It needs a definition of its own for the burnt
  // element checked further down.
  defenviroments.sets[33] = defenviroments.sets[2];
  EXPECT_EQ(I("PlaceEnvironment", {Int(12), Int(12), Int(2), Int(2)}), 1);
  EXPECT_EQ(I("IsEnvironment", {Int(12), Int(12)}), 1);
  // The answer is 1 even though nothing is placed, so the result cannot be used to tell whether
  // the hex was free. Only the element's type shows that the first one stayed.
  EXPECT_EQ(I("PlaceEnvironment", {Int(12), Int(12), Int(7), Int(1)}), 1);  // refused: the hex is taken
  EXPECT_EQ(HexAt(12, 12).environment->type, 2);
  EXPECT_EQ(I("PlaceEnvironment", {Int(-50), Int(12), Int(2), Int(1)}), 0);
  // Of the three elements only the first can be placed: the second lacks a set number and the
  // third is off the map. They are passed over and the answer is still 1.
  EXPECT_EQ(I("PlaceEnvironmentList", {TScriptValue::List({Ints({14, 12, 7}), Ints({15, 12}), Ints({-50, 1, 2})})}), 1);
  EXPECT_EQ(HexAt(14, 12).environment->type, 7);
  // The element gave no variant, so one is chosen from the set's count of 3. The checks therefore
  // accept the range and read the actual variant back for the list below.
  EXPECT_GE(HexAt(14, 12).environment->variant, 1);
  EXPECT_LE(HexAt(14, 12).environment->variant, 3);
  AddArea("a", 0, 0, false, ' ', new TAreaBitmap{12, 12, 3, 1, std::vector<uint8_t>(3, 1)});
  // The area covers columns 12 to 14; the empty hex at 13 leaves no entry.
  EXPECT_EQ(Text("ListEnvironmentArea", {Int(1)}), "[[12,12,2,2],[14,12,7," + std::to_string(HexAt(14, 12).environment->variant) + "]]");
  // The blast destroys what stands in bands 1 and 2 and burns sets 2, 3, 27, 28 and 29 out to band 7.
  EXPECT_EQ(I("PlaceEnvironment", {Int(22), Int(12), Int(2), Int(1)}), 1);
  // A single call for band 9 deals with elements nearer in as well: the one 2 steps away is gone
  // and the one 10 steps away is burnt. This differs from the cover heights, which change only in
  // the band that is called.
  BlastTerrainBand(12, 12, 9);
  EXPECT_EQ(HexAt(14, 12).environment, nullptr);
  EXPECT_EQ(HexAt(22, 12).environment->type, 33);
  EXPECT_EQ(I("RemoveEnvironmentArea", {Int(1)}), 1);
  EXPECT_EQ(I("RemoveEnvironment", {Int(22), Int(12)}), 1);
  EXPECT_EQ(I("RemoveEnvironment", {Int(22), Int(12)}), 0);
  EXPECT_EQ(I("HiddenCamera", {Int(22), Int(12), Int(1)}), 0);
  EXPECT_EQ(SightSources, nullptr);  // no element, no camera
}

// ---- technologies -----------------------------------------------------------------------------------

TEST_F(WorldBuiltinsTest, CostsOfPartsAndBuildings) {
  EXPECT_EQ(Text("CostOfWeapon", {Int(1)}), "[5,0,0]");
  // Numbers that name no part cost nothing rather than raising an error; the building and vehicle
  // calls below follow the same rule.
  EXPECT_EQ(Text("CostOfWeapon", {Int(201)}), "[0,0,0]");
  EXPECT_EQ(Text("CostOfBuilding", {Int(kBFactory), Int(1)}), "[30,0,0]");
  EXPECT_EQ(Text("CostOfBuilding", {Int(kBFactory), Int(2)}), "[0,0,0]");
  const TMaterialAmounts m = VehicleCombinationCost(1, 1, 1, 1);
  EXPECT_EQ(Text("CostOfVehicle", {Int(1), Int(1), Int(1), Int(1)}),
            "[" + std::to_string(m.cans) + "," + std::to_string(m.oil) + "," + std::to_string(m.siberite) + "]");
  // Comparing with VehicleCombinationCost alone would also pass if both sides were zero, so a
  // lower bound is checked too.
  EXPECT_GE(m.cans, 15);
  EXPECT_EQ(Text("CostOfVehicle", {Int(1), Int(4), Int(1), Int(1)}), "[0,0,0]");
  EXPECT_EQ(Text("CostOfVehicle", {Int(1), Int(1), Int(6), Int(1)}), "[0,0,0]");
}

TEST_F(WorldBuiltinsTest, PartListsFollowNationTechnologyAndExtensions) {
  pjednotka f = Building(unitstest::kTFactory, 15, 15);
  ASSERT_NE(f, nullptr);
  // Each change below removes one part for a different reason: chassis 2 waits for technology 10,
  // chassis 3 belongs to another nation, and engine 2 and weapon 2 need extensions. Weapon 2
  // starts as a copy of weapon 1, so the extension alone can account for its absence.
  defvehicles.chassis[2].technology = 10;
  defvehicles.chassis[3].nation = 2;
  defvehicles.engines[2].producedIn = 16;  // an extension the factory lacks
  defvehicles.weapons[2] = defvehicles.weapons[1];
  defvehicles.weapons[2].producedIn = 17;
  EXPECT_EQ(Text("AvailableChassisList", {Int(f->id)}), "[1,31]");
  // TechStates is indexed by technology and then by side. The list is worked out on each call, so
  // chassis 2 appears at once.
  TechStates[10][1].researched = 1;
  EXPECT_EQ(Text("AvailableChassisList", {Int(f->id)}), "[1,2,31]");
  EXPECT_EQ(Text("AvailableEngineList", {Int(f->id)}), "[1,3]");
  EXPECT_EQ(Text("AvailableControlList", {Int(f->id)}), "[1,2,3,4,5]");
  EXPECT_EQ(Text("AvailableWeaponList", {Int(f->id)}), "[1]");
  EXPECT_EQ(Text("AvailableChassisList", {Int(1999)}), "[]");
  pjednotka depot = Building(unitstest::kTDepot, 5, 5);
  EXPECT_EQ(Text("AvailableWeaponList", {Int(depot->id)}), "[]");
}

TEST_F(WorldBuiltinsTest, TechnologyStatesAndProgress) {
  deftech[7].time = 40;
  deftech[7].requiresTech[2] = 3;
  EXPECT_EQ(I("GetTech", {Int(0), Int(1)}), 0);
  EXPECT_EQ(I("GetTech", {Int(73), Int(1)}), 0);
  EXPECT_EQ(I("SetTech", {Int(7), Int(1), Int(2)}), 1);
  EXPECT_EQ(I("GetTech", {Int(7), Int(1)}), 2);
  // Researched takes the side first and the technology second, the reverse of GetTech and SetTech.
  EXPECT_EQ(I("Researched", {Int(1), Int(7)}), 1);
  // State 3 is refused, and the state of 2 set before must survive.
  EXPECT_EQ(I("SetTech", {Int(7), Int(1), Int(3)}), 0);
  EXPECT_EQ(I("GetTech", {Int(7), Int(1)}), 2);
  EXPECT_EQ(I("SetTech", {Int(7), Int(1), Int(0)}), 1);
  EXPECT_EQ(I("GetTech", {Int(7), Int(1)}), 0);
  EXPECT_EQ(I("SetTechProgress", {Int(7), Int(1), Int(50)}), 1);
  EXPECT_EQ(I("GetTechProgress", {Int(7), Int(1)}), 50);
  // Progress is stored as an amount, not as a percentage. With a time of 40, half is 1000, so the
  // full amount is 2000, or 50 for each unit of time.
  EXPECT_EQ(TechStates[7][1].value, 1000);
  EXPECT_EQ(I("SetTechProgress", {Int(7), Int(1), Int(150)}), 1);
  // 150 percent is accepted but held at 100.
  EXPECT_EQ(I("GetTechProgress", {Int(7), Int(1)}), 100);
  // Only slot 2 of the requirements was filled; empty slots do not show up as zeros.
  EXPECT_EQ(Text("GetTechTechsReq", {Int(7)}), "[3]");
  EXPECT_EQ(I("SetRestrict", {Int(12), Int(1), Int(0)}), 1);
  EXPECT_EQ(I("GetRestrict", {Int(12), Int(1)}), 0);
  EXPECT_EQ(I("SetRestrict", {Int(41), Int(1), Int(0)}), 0);
}

// ---- sight, mines, the end of the table ---------------------------------------------------------------

TEST_F(WorldBuiltinsTest, ShowAndHideMoveAHexOneStepAndNeverOverflow) {
  AddArea("a", 0, 0, false, ' ', new TAreaBitmap{5, 5, 2, 1, std::vector<uint8_t>(2, 1)});
  const int32_t g = sightGroup[2];
  // Showing twice must count as once. If the calls added up, the single HideArea below would not
  // be enough to bring SeeArea to 0. SeeArea answers with the number of visible hexes, 2 for the
  // whole area.
  Call("ShowArea", {Int(2), Int(1)});
  Call("ShowArea", {Int(2), Int(1)});
  EXPECT_GT(HexAt(5, 5).sightCount[g], 0);
  EXPECT_EQ(I("SeeArea", {Int(2), Int(1)}), 2);
  Call("HideArea", {Int(2), Int(1)});
  EXPECT_EQ(I("SeeArea", {Int(2), Int(1)}), 0);
  Call("HideArea", {Int(2), Int(1)});
  Call("HideArea", {Int(2), Int(1)});
  // Further hiding takes the count below zero, which is why the test looks at the sign and not
  // just for 0.
  EXPECT_LT(HexAt(5, 5).sightCount[g], 0);
  EXPECT_EQ(I("SeeGreyArea", {Int(2), Int(1)}), 0);
  Call("RevealFogArea", {Int(2), Int(1)});
  EXPECT_EQ(I("SeeGreyArea", {Int(2), Int(1)}), 2);  // explored, though not seen
  // The arguments are a coordinate, a direction and a distance. Direction 4 lowers x and leaves y
  // alone, so 10 becomes 7 in the first call and stays 10 in the second; direction 0 lowers y.
  EXPECT_EQ(I("ShiftX", {Int(10), Int(4), Int(3)}), 7);
  EXPECT_EQ(I("ShiftY", {Int(10), Int(4), Int(3)}), 10);
  EXPECT_EQ(I("ShiftY", {Int(10), Int(0), Int(2)}), 8);
  EXPECT_EQ(I("GetDistUnitArea", {Int(1999), Int(1)}), 99999);
}

TEST_F(WorldBuiltinsTest, ScriptMinesBelongToNoUnit) {
  // Sides and units share small numbers. If the mine stored plain 1 as its owner, the lookup below
  // would find this unit of side 2 and credit it with the mine.
  pjednotka p = Person(9, 9, 1, 2);  // a unit whose identifier is the side's number
  ASSERT_EQ(p->id, 1);
  EXPECT_EQ(I("PlaceMine", {Int(5), Int(5), Int(1), Int(0)}), 1);
  EXPECT_EQ(UnitById(SpecialHexes[1].owner), nullptr);
  EXPECT_EQ(I("MineAtPos", {Int(5), Int(5)}), 1);
  {
    // The charge waits for its trigger as side 1's: a unit of side 1 on it leaves it, one of
    // side 2 sets it off, whether side 2 has spotted it or not.
    const int area = AddArea("mine", 0, 0, false, ' ', new TAreaBitmap{5, 5, 1, 1, std::vector<uint8_t>(1, 1)});
    // One unit serves as both friend and enemy: it stays on the charge while its side is switched.
    // CheckMinesInArea answers 1 both times, so the kind is what tells whether the charge was set
    // off.
    pjednotka own = Person(5, 5, 1, 1);
    SpecialHexes[1].known[RuleSightGroup(2)] = 1;
    EXPECT_EQ(I("CheckMinesInArea", {Int(area), Ints({})}), 1);
    EXPECT_NE(SpecialHexes[1].kind, kSpecialFireNow);
    own->side = 2;
    EXPECT_EQ(I("CheckMinesInArea", {Int(area), Ints({})}), 1);
    EXPECT_EQ(SpecialHexes[1].kind, kSpecialFireNow);
    // The later launch checks need an unfired charge, so the kind and the unit's side are put
    // back.
    SpecialHexes[1].kind = kSpecialRemoteCharge;
    own->side = 1;
  }
  EXPECT_EQ(I("PlaceMine", {Int(6), Int(6), Int(1), Int(250)}), 0);
  // Index 1 now holds the mine just placed, although the call answered 0. The fourth argument is
  // limited to 100 and stored as 256 minus that, giving 156 for 250; for -5 the size counts and
  // 251 is stored.
  EXPECT_EQ(SpecialHexes[1].kind, 256 - 100);
  EXPECT_EQ(I("PlaceMine", {Int(7), Int(7), Int(1), Int(-5)}), 0);
  EXPECT_EQ(SpecialHexes[1].kind, 256 - 5);
  EXPECT_EQ(I("LaunchMineAtPos", {Int(5), Int(5), Int(3)}), 0);  // side 3 does not know it
  EXPECT_EQ(I("LaunchMineAtPos", {Int(5), Int(5), Int(1)}), 1);
  AddSpecialHex(20, 20, kSpecialOil, 0);
  int32_t oil = 0;
  // Adding special hexes moves the indexes, as the mines above show, so the oil deposit is
  // searched for by kind. LaunchMine must refuse it.
  for (int32_t i = 1; i <= SpecialHexCount; ++i)
    if (SpecialHexes[i].kind == kSpecialOil) oil = i;
  EXPECT_EQ(I("LaunchMine", {Int(oil)}), 0);
}

TEST_F(WorldBuiltinsTest, LastBuiltinsOfTheTable) {
  EXPECT_EQ(I("GetHumansKilled", {Int(9)}), -1);
  EXPECT_EQ(I("GetHumansKilled", {Int(-1)}), -1);
  CountHumanKilled(3);
  EXPECT_EQ(I("GetHumansKilled", {Int(3)}), 1);
  Call("ClearHumansKilled", {});
  EXPECT_EQ(I("GetHumansKilled", {Int(3)}), 0);
  AddArea("off", 0, 0, false, ' ', new TAreaBitmap{-5, -5, 2, 2, std::vector<uint8_t>(4, 1)});
  // The list holds a list of columns and one of rows. An area wholly off the map gives both empty,
  // whereas an area number that does not exist gives no inner lists at all.
  EXPECT_EQ(Text("AreaToList", {Int(1), Int(0)}), "[[],[]]");
  EXPECT_EQ(Text("AreaToList", {Int(0), Int(0)}), "[]");
  const std::string k0 = Text("GetBuildingShape_Enlarge", {Int(unitstest::kTTower), Int(0), Int(0)});
  // An enlargement of 0 is treated as 1.
  EXPECT_EQ(k0, Text("GetBuildingShape_Enlarge", {Int(unitstest::kTTower), Int(0), Int(1)}));
  const TScriptValue once = Call("GetBuildingShape_Enlarge", {Int(unitstest::kTTower), Int(0), Int(1)});
  const TScriptValue twice = Call("GetBuildingShape_Enlarge", {Int(unitstest::kTTower), Int(0), Int(2)});
  // The tower covers a single hex, and one ring around it adds its six neighbours.
  EXPECT_EQ(once.ListCount(), 7);
  EXPECT_GT(twice.ListCount(), once.ListCount());
  for (int32_t i = 0; i < once.ListCount(); ++i) EXPECT_TRUE(ValueInList(once.ListElement(i), twice)) << i;
  EXPECT_EQ(Text("GetBuildingShape", {Int(unitstest::kTTower), Int(0)}), "[[0,0]]");
  pjednotka p = Person(5, 5);
  Call("RegenerateUnits", {Int(-300), Ints({})});
  // A negative amount takes lives away, and the empty list exempts nobody.
  EXPECT_EQ(p->lives, 700);
  Call("SetNextMission", {Int(3)});
  EXPECT_EQ(Read("mission_result"), "[1,]");
  EXPECT_EQ(GameSession().nextMissionChoice, 4);  // the mission end goes on with mission 4
  // No video is played from outside the mod's folder, and nothing plays headless.
  static int32_t g_plays = 0;
  // Static variables let the lambda below record its calls without capturing anything.
  static std::string g_played;
  WorldBuiltinHooks().playMiniMapVideo = [](const std::string& path, bool loop, bool flag) {
    g_played = path + (loop ? " loop" : "") + (flag ? " flag" : "");
    return ++g_plays > 0;
  };
  Call("MiniMapVideo_Play", {TScriptValue::String("..\\..\\x"), Int(0), Int(0)});
  Call("MiniMapVideo_Play", {TScriptValue::String("missing"), Int(0), Int(0)});
  EXPECT_EQ(g_plays, 0);
  {
    // A video of the mod's folder plays with both switches as the script gave them.
    test::TempGameFolder folder("minimap");
    const std::string mod = ModDir;
    ModDir = "M";
    std::filesystem::create_directories(folder.Path() / "mods" / "M");
    // The temporary stream closes at the end of this statement, so the clip is on disk before the
    // script asks for it.
    std::ofstream(folder.Path() / "mods" / "M" / "clip.avi") << "x";
    Call("MiniMapVideo_Play", {TScriptValue::String("clip"), Int(0), Int(1)});
    EXPECT_EQ(g_played, "mods\\M\\clip.avi flag");
    Call("MiniMapVideo_Play", {TScriptValue::String("clip"), Int(1), Int(0)});
    EXPECT_EQ(g_played, "mods\\M\\clip.avi loop");
    ModDir = mod;
    g_plays = 0;
  }
  EXPECT_EQ(I("MiniMapVideo_IsActive", {}), 0);
  // A speech plays while a thread waits for it.
  EXPECT_EQ(I("MusicIsPlaying", {}), 0);
  TScriptThread& speaking = NewScriptThread();
  speaking.alive = true;
  speaking.waitKind = 2;
  EXPECT_EQ(I("MusicIsPlaying", {}), 1);
  // The speaking thread exists only for this check; the reference must not be used after this.
  FreeAllThreads();
}

// ---- the whole table ---------------------------------------------------------------------------------

// Built-ins that may still say they are not available: none.
const std::set<int32_t> kPendingBuiltins = {};

// McBase, McMove, McSkirmish, McRepair, McWithdraw and McCustom with a priority outside its range.
const std::set<int32_t> kRaisingBuiltins = {397, 398, 404, 414, 415, 416};

// Calls every built-in that has a signature, four times each, to show that none is unavailable and
// none raises an unexpected exception. The world is not reset between calls, so each built-in runs
// on whatever the earlier ones have left, and adding or moving one can change what later ones
// meet.
TEST_F(WorldBuiltinsTest, EveryBuiltinOfTheTableRunsOnTheSampleWorld) {
  RegisterSchedulerBuiltins();
  RegisterQueryBuiltins();
  RegisterCommanderBuiltins();
  zk::RegisterSkirmishBuiltins();
  TScriptHooks variableHooks;
  InstallGameVariableHooks(variableHooks);
  const std::string folder = (std::filesystem::temp_directory_path() / ("zk_world_builtins_walk_" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string game = fs::GameFolder();
  // Some built-ins write files, SaveCampaignFile among them, so the walk gets a folder it may fill
  // and then delete.
  fs::SetGameFolder(folder);
  // The sample mission's areas, and a few units on them.
  AddArea("WestBase", 0, 1, true, '1', new TAreaBitmap{3, 10, 6, 6, std::vector<uint8_t>(36, 1)});
  AddArea("EastBase", 0, 2, true, '2', new TAreaBitmap{20, 10, 6, 6, std::vector<uint8_t>(36, 1)});
  AddArea("Ford", 0, 3, false, ' ', new TAreaBitmap{12, 12, 3, 3, std::vector<uint8_t>(9, 1)});
  Person(7, 12, 2);
  Person(22, 12, 1, 2);
  Vehicle(20, 20);
  Building(unitstest::kTFactory, 15, 5);
  // Each built-in with arguments that name things, with empty ones, and with values far outside.
  const int32_t kIntegers[] = {1, 0, -1, 100000};
  std::set<int32_t> unavailable;
  for (int32_t pass = 0; pass < 4; ++pass)
    for (int32_t n = 1; n <= kBuiltinCount; ++n) {
      const char* signature = BuiltinSignature(n);
      if (!signature) continue;
      TScriptThread& t = machine_.thread();
      // The error text stays on the thread, so without this a message from one built-in would be
      // blamed on the next.
      t.error.clear();
      for (const char* c = signature; *c; ++c) {
        switch (*c) {
          case 's': machine_.PushParam(TScriptValue::String(pass ? "" : "a")); break;
          case 'l': machine_.PushParam(pass ? TScriptValue::EmptyList() : Ints({1, 2, 3})); break;
          default: machine_.PushParam(Int(kIntegers[pass])); break;
        }
      }
      TScriptValue result;
      try {
        CallBuiltin(machine_.rt(), n, result, t);
      } catch (const std::exception& e) {
        // An error of a built-in is the machine's to report as the script's error; only the
        // commanders' refusal of a priority out of range takes that road here.
        if (!kRaisingBuiltins.count(n)) ADD_FAILURE() << BuiltinName(n) << " raised " << e.what();
      }
      // A set keeps each number once, however many of the four passes report it.
      if (t.error.find("is not available") != std::string::npos) unavailable.insert(n);
      while (t.paramDepth > 0) t.paramStack[static_cast<size_t>(--t.paramDepth)].Finalize();
      // A built-in may leave a thread holding the scheduler to itself; that must not carry over
      // into the next call.
      ScriptScheduler().exclusive = nullptr;
    }
  fs::SetGameFolder(game);
  std::filesystem::remove_all(folder);
  std::string names;
  for (int32_t n : unavailable)
    if (!kPendingBuiltins.count(n)) names += std::to_string(n) + " " + BuiltinName(n) + ", ";
  // Collected first and checked once, so that a single failure names every unavailable built-in.
  EXPECT_TRUE(names.empty()) << "not available: " << names;
}

}  // namespace
}  // namespace zk::test
