// The unit loop on the largest map (161 x 200 hexes) with 2000 units of four sides: 1400 people and
// 600 vehicles, half of them ordered to far hexes so that they search, wait and step every tick.
// Prints the median and the 99th percentile of the time of one tick (RunUnitsTick) over 400 ticks,
// and the share of the tick period at the highest game speed (96 ticks a second). The searches are
// metered by the path-search budget of the loop, as in the game, so only a few units search a tick.
// Then the whole game tick (GameTick, every step of the session's tick) on the sample mission
// "SampleWorld" of the sample game folder (or the game folder given as the first argument),
// started through StartMission, with its median and 99th percentile over 2000 ticks.
// Then the real loads, each run twice in the same process: with the units' region index and
// without it (every search scanning the whole unit table, the reference); both runs must end on
// the same check value:
// - battles of 250, 1000 and 1950 soldiers on the skirmish map (its bases stay as they are), the
//   two armies placed in contact (the edges touching) and mixed in melee, ordered in lists of 40
//   (a script order names at most 42 units) to storm through each other, the melee's armies made
//   a second into the mission too, and one army storming a base; 1000 ticks; a battle fails when
//   fewer than a tenth of its soldiers moved or were hit, and says how many firing-position walks
//   the tick's meter refused;
// - the sample skirmish "Skirmish" itself, 60,000 ticks.
// Each run prints the mean, the median, the 99th percentile and the worst of its ticks, in time
// and in the thread's processor time (which the other programs of a loaded machine do not lengthen),
// then the time of its first tick and the same figures of the ticks after it: the first tick runs
// the script's starting block, which in the game too runs in the first tick after the mission is
// loaded (a battle's script makes its soldiers there).
// --short runs every case for a second or two (CI: a benchmark that no longer runs fails there).
// --ticks N makes the battles N ticks long. With --contact, --melee, --late or --base [--soldiers N]
// (--armies: the melee of 1950) or --skirmish only the
// indexed run of that battle (or of the sample skirmish) is made, for a profiler: after the same
// short run as before the pair, or with --cold too as the first session of the process; it prints
// its 90th percentile beside the median and the 99th, its first tick and the figures of the ticks after
// it, and its slowest ticks by processor time
// (number, time, and where they lie on the monotonic clock, to pick the samples of a profiler that
// records that clock).
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UPeopleGoals.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URandom.h"
#include "engine/foundation/tsoubor.h"
#include "engine/graphics/USyncLog.h"
#include "engine/script/SSessionJoins.h"
#include "engine/session/UGameSession.h"
#include "engine/session/UGameTick.h"
#include "engine/session/UMissionEnd.h"
#include "engine/session/USessionLife.h"
#include "engine/world/GameInit.h"
#include "platform/display/Display.h"
#include "platform/fs/FileSystem.h"
#include "platform/settings/settings.h"
#include "programs/game/GameStartup.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UPlacement.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"

namespace {

constexpr int kWidth = 161, kHeight = 200;
constexpr int kTicks = 400;
int32_t BenchTick = 1;

// The benchmark's own fixed-seed generator, apart from the game's random streams.
struct TBenchRandom {
  std::mt19937 engine{20261215u};
  int Below(int n) { return static_cast<int>(engine() % static_cast<uint32_t>(n)); }
};

zk::pjednotka NewUnit(uint8_t kind, int x, int y, int side, uint8_t footprint) {
  zk::TCreationBlock b;
  b.x = x;
  b.y = y;
  b.side = static_cast<uint8_t>(side);
  b.nation = 1;
  b.lives = 1000;
  zk::pjednotka u = zk::NewUnitRecord(b, kind, 0);
  u->maxLives = 1000;
  u->footprintKind = footprint;
  u->placed = true;
  return u;
}

// A random hex of the map (columns of row y run from (y + 1) / 2).
void RandomHex(TBenchRandom& rnd, int& x, int& y) {
  y = 2 + rnd.Below(kHeight - 4);
  x = (y + 1) / 2 + 2 + rnd.Below(kWidth - 4);
}

void BuildWorld() {
  zk::ResetRuleTables();
  zk::ResetWorldModel();
  zk::SeedRandomStreams(1);
  zk::defmicrologic.minPlan = 65536;
  zk::defmicrologic.substTargetCount = 3;
  zk::defmicrologic.substTargetIncr = 10;
  zk::BuildFlatMap(kWidth, kHeight);
  for (int c = 1; c <= 4; ++c) zk::defhuman.classes[c].classType = static_cast<uint8_t>(c);
  zk::WorldQueryHooks.currentTick = [] { return BenchTick; };
  zk::ResetUnitLoopState();
  TBenchRandom rnd;
  for (int i = 0; i < 2000; ++i) {
    int x = 0, y = 0;
    for (int tries = 0; tries < 50; ++tries) {
      RandomHex(rnd, x, y);
      if (zk::IsHexFree(x, y)) break;
    }
    const bool person = i < 1400;
    zk::pjednotka u = NewUnit(person ? zk::kKindPerson : zk::kKindVehicle, x, y, 1 + i % 4, person ? 1 : 1);
    u->speed = 10;
    if (person) {
      u->person.class_ = 1;
      u->person.attr[2] = 10;
    } else {
      u->vehicle.chassisClass = 1;
      u->vehicle.movementType = 1;
      u->vehicle.control = 3;
      u->vehicle.engine = 2;
      u->vehicle.fuel = u->vehicle.fuelMax = 10000;
    }
    zk::PlaceUnitFootprint(u, false);
    if (i % 2 == 0) {
      int tx = 0, ty = 0;
      RandomHex(rnd, tx, ty);
      zk::TTaskNode* t = zk::AppendTask(u, 1);
      t->code = 'M';
      t->x = tx;
      t->y = ty;
    }
  }
}

struct TTickFigures {
  double mean = 0, median = 0, p90 = 0, p99 = 0, worst = 0;
};

TTickFigures Figures(std::vector<double> ms) {
  double sum = 0;
  for (const double m : ms) sum += m;
  std::sort(ms.begin(), ms.end());
  return {sum / double(ms.size()), ms[ms.size() / 2], ms[ms.size() * 90 / 100], ms[ms.size() * 99 / 100], ms.back()};
}

// The files of a mission folder on disk stand for the files of "Missions\\<its name>\\" of the
// game's archives.
void OverlayMission(const std::filesystem::path& folder) {
  const std::string prefix = "Missions\\" + folder.filename().string() + "\\";
  auto& hooks = zk::GetDataFileHooks();
  auto archives = hooks.LoadGameFile;
  hooks.LoadGameFile = [folder, prefix, archives](const std::string& path, std::string& bytes) {
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
      std::string rest = path.substr(prefix.size());
      std::replace(rest.begin(), rest.end(), '\\', '/');
      if (zk::LoadPlainFile((folder / rest).string(), bytes)) return true;
    }
    return archives && archives(path, bytes);
  };
}

struct TMissionRun {
  TTickFigures figures;
  TTickFigures processor;  // the same of the ticks' processor time, which other programs do not lengthen
  TTickFigures later;      // the ticks after the first (the first runs the script's starting block)
  std::vector<double> ms;  // every tick's time
  std::vector<double> cpu;     // every tick's processor time
  std::vector<double> starts;  // every tick's start on the monotonic clock, in seconds (for a profiler's samples)
  uint32_t check = 0;
  int32_t units = 0;
  int64_t refusedWalks = 0;  // the firing-position walks the tick's meter refused
};

// The processor time of this thread.
double ThreadMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// What happened to the soldiers of a battle: how many there were after the first tick (the
// script's starting block makes them), and how many of them moved or were hit by the end.
struct TBattleTally {
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> start;  // id, x, y, lives
  int soldiers = 0, movedOrHit = 0;
  std::vector<bool> fired;  // by the soldiers' order in `start`: seen with a shot's cool-down
  int firedCount = 0;
  int32_t before = 0;  // the units of the map, made before the first tick
  bool taken = false;  // the soldiers are counted at the end of the tick that made them
  void TakeStart() {
    start.clear();
    for (int32_t id = before + 1; id <= zk::UnitCount; ++id)
      if (const zk::tclovek* u = zk::UnitTable[id]; u && u->placed && u->kind == zk::kKindPerson && (u->side == 1 || u->side == 2))
        start.emplace_back(id, u->x, u->y, u->lives);
    soldiers = static_cast<int>(start.size());
    fired.assign(start.size(), false);
  }
  // After each tick, outside its time.
  void TakeShots() {
    for (size_t i = 0; i < start.size(); ++i)
      if (const zk::tclovek* u = zk::UnitTable[std::get<0>(start[i])]; u && u->fireCooldown > 0) fired[i] = true;
  }
  void TakeEnd() {
    movedOrHit = 0;
    for (const auto& [id, x, y, lives] : start) {
      const zk::tclovek* u = zk::UnitTable[id];
      if (!u || !u->placed || u->x != x || u->y != y || u->lives < lives) ++movedOrHit;
    }
    firedCount = static_cast<int>(std::count(fired.begin(), fired.end(), true));
  }
};
TBattleTally* BattleTally = nullptr;  // of the run under way, or none

// Whether a battle did the work it is timed on: a tenth of its soldiers at least moved or were
// hit; against a base, whose buildings do not fire back, moved, were hit or fired. A battle asked
// for more soldiers than it got says so: the unit table holds kMaxUnits units, the map's own among
// them, and a soldier whose hexes are taken is not placed.
bool BattleDidItsWork(const std::string& name, const TBattleTally& tally, int asked, bool base) {
  if (tally.soldiers < asked)
    std::printf("%s: %d soldiers asked for, %d made (the unit table holds %d units, the map's own among them)\n",
                name.c_str(), asked, tally.soldiers, zk::kMaxUnits);
  std::printf("%s: soldiers %d, moved or hit %d, fired %d\n", name.c_str(), tally.soldiers, tally.movedOrHit,
              tally.firedCount);
  const int worked = base ? std::max(tally.movedOrHit, tally.firedCount) : tally.movedOrHit;
  if (worked * 10 < tally.soldiers || tally.soldiers == 0) {
    std::printf("%s: FAILED: fewer than a tenth of the soldiers moved or were hit%s\n", name.c_str(),
                base ? " or fired" : "");
    return false;
  }
  return true;
}

// A mission through the session's start and tick: the time of every GameTick.
bool RunMission(const std::string& mission, const std::string& overlay, int ticks, TMissionRun& run) {
  auto& hooks = zk::GetDataFileHooks();
  const auto archives = hooks.LoadGameFile;
  if (!overlay.empty()) OverlayMission(overlay);
  std::vector<double> ms, cpu, starts;
  ms.reserve(static_cast<size_t>(ticks));
  cpu.reserve(static_cast<size_t>(ticks));
  starts.reserve(static_cast<size_t>(ticks));
  try {
    zk::InitGameSessionData();
    zk::StartMission(mission);
    if (BattleTally) BattleTally->before = zk::UnitCount;
    zk::FreshFiringWalkRefusals = 0;
    for (int t = 0; t < ticks; ++t) {
      const double cpuStart = ThreadMilliseconds();
      const auto start = std::chrono::steady_clock::now();
      zk::GameTick();
      const auto end = std::chrono::steady_clock::now();
      if (BattleTally && !BattleTally->taken && zk::UnitCount > BattleTally->before) {
        BattleTally->TakeStart();
        BattleTally->taken = true;
      }
      if (BattleTally && BattleTally->taken) BattleTally->TakeShots();
      cpu.push_back(ThreadMilliseconds() - cpuStart);
      ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      starts.push_back(std::chrono::duration<double>(start.time_since_epoch()).count());
    }
    if (BattleTally) BattleTally->TakeEnd();
    run.refusedWalks = zk::FreshFiringWalkRefusals;
    run.check = zk::SyncCheckValue();
    run.units = 0;
    for (int32_t id = 1; id <= zk::UnitCount; ++id) run.units += zk::UnitTable[id] != nullptr;
    zk::CloseGameSession();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", mission.c_str(), e.what());
    hooks.LoadGameFile = archives;
    return false;
  }
  hooks.LoadGameFile = archives;
  run.figures = Figures(ms);
  run.processor = Figures(cpu);
  if (ms.size() > 1) run.later = Figures(std::vector<double>(ms.begin() + 1, ms.end()));
  run.ms = std::move(ms);
  run.cpu = std::move(cpu);
  run.starts = std::move(starts);
  return true;
}

// The figures of a run beside those of the reference run (every search scanning the whole unit table).
void PrintBeside(const char* name, const TMissionRun& indexed, const TMissionRun& scanned) {
  const std::pair<const char*, double TTickFigures::*> figures[] = {{"mean", &TTickFigures::mean},
                                                                    {"median", &TTickFigures::median},
                                                                    {"p99", &TTickFigures::p99},
                                                                    {"worst", &TTickFigures::worst}};
  for (const auto& [figure, member] : figures)
    std::printf("%s game tick %s %.3f ms (whole-table scans %.3f ms)\n", name, figure, indexed.figures.*member,
                scanned.figures.*member);
  for (const auto& [figure, member] : figures)
    std::printf("%s game tick processor time %s %.3f ms (whole-table scans %.3f ms)\n", name, figure,
                indexed.processor.*member, scanned.processor.*member);
  // The first tick runs the script's starting block, as in the game, where it is the first tick
  // after the mission is loaded: a skirmish script makes its armies there.
  std::printf("%s first game tick %.3f ms (whole-table scans %.3f ms)\n", name, indexed.ms.front(), scanned.ms.front());
  for (const auto& [figure, member] : figures)
    std::printf("%s game tick after the first %s %.3f ms (whole-table scans %.3f ms)\n", name, figure,
                indexed.later.*member, scanned.later.*member);
  std::printf("%s worst %.3f ms, worst after set-up %.3f ms (whole-table scans %.3f ms, %.3f ms)\n", name,
              indexed.figures.worst, indexed.later.worst, scanned.figures.worst, scanned.later.worst);
  std::printf("%s firing-position walks refused by the meter %lld (whole-table scans %lld)\n", name,
              static_cast<long long>(indexed.refusedWalks), static_cast<long long>(scanned.refusedWalks));
  std::printf("%s check value %u (whole-table scans %u)%s\n", name, indexed.check, scanned.check,
              indexed.check == scanned.check ? "" : " DIFFERENT");
}

// A mission with the region index and without it, one after the other.
bool CompareIndexRuns(const char* name, const std::string& mission, const std::string& overlay, int ticks) {
  TMissionRun indexed, scanned, warm;
  // A short run first: the first session of the process pays for memory the later ones reuse.
  if (!RunMission(mission, overlay, 50, warm)) return false;
  zk::UnitRegionsOn = true;
  if (!RunMission(mission, overlay, ticks, indexed)) return false;
  zk::UnitRegionsOn = false;
  const bool ok = RunMission(mission, overlay, ticks, scanned);
  zk::UnitRegionsOn = true;
  if (!ok) return false;
  std::printf("%s ticks %d units at the end %d\n", name, ticks, indexed.units);
  PrintBeside(name, indexed, scanned);
  return indexed.check == scanned.check;
}

// A battle on the skirmish map: two armies of soldiers of sides 1 and 2 in a block across the
// middle of the map, placed in contact (the north army above the middle row, the south army below
// it) or mixed in melee (the sides alternating hex by hex), ordered in lists of 40 (a script order
// names at most 42 units): in melee to storm eight rows on into the other, in contact to stand and
// fire along the line.
//
// Two more battles play the melee's ticks where the game's sight and buildings cost most:
// - "late": the melee's armies made by the script a second into the mission (an `every 0$1`
//   block, tick 36), not in its starting block, so that making them is timed as a tick of the
//   game and not as its loading;
// - "base": one army of side 1 on every other hex of a block that holds the base of side 2 (its
//   depot at 86,40), marching eight rows on (a plain move: an aggressive one stops at the first
//   building in sight): the soldiers by the base fire at it as they pass, and its buildings take
//   damage and go into their damaged state in the middle of the crowd.
struct TBattle {
  std::string layout;  // "contact", "melee", "late" or "base"
  int soldiers;
};

constexpr int kBattleColumns = 64, kBattleFirstColumn = 8, kBattleMiddleRow = 40;

// The mission folder of a battle, written beside the others under ROOT (its name is the
// skirmish's, whose map it plays on).
std::string WriteBattleMission(const std::filesystem::path& root, const TBattle& battle) {
  const std::filesystem::path folder = root / (battle.layout + "-" + std::to_string(battle.soldiers)) / "Skirmish";
  std::filesystem::create_directories(folder);
  const std::filesystem::path armies = std::filesystem::path(ZK_SOURCE_DIR) / "bench/armies/Skirmish";
  for (const char* f : {"description.txt", "sources.txt", "libarysources.txt"})
    std::filesystem::copy_file(armies / f, folder / f, std::filesystem::copy_options::overwrite_existing);
  const bool melee = battle.layout == "melee" || battle.layout == "late", base = battle.layout == "base";
  // Against the base the army stands on every other hex of its rows, room to storm through.
  const int perRow = base ? kBattleColumns / 2 : kBattleColumns;
  const int rows = (battle.soldiers + perRow - 1) / perRow;
  const int firstRow = kBattleMiddleRow - rows / 2;
  std::string s =
      "var north, south, nn, ns, ntx, nty, stx, sty;\n\n"
      "function Flush(storm);\nbegin\n"
      "  if nn > 0 then\n    if storm = 2 then\n      ComMoveXY(north, ntx, nty)\n    else if storm = 1 then\n"
      "      ComAgressiveMove(north, ntx, nty)\n    else\n      ComStand(north);\n"
      "  if ns > 0 then\n    if storm = 1 then\n      ComAgressiveMove(south, stx, sty)\n    else\n      ComStand(south);\n"
      "  north := [];\n  south := [];\n  nn := 0;\n  ns := 0;\nend;\n\n"
      "function Add(side, x, y, storm);\nvar un;\nbegin\n"
      "  InitUc;\n  uc_side := side;\n  uc_nation := side;\n  uc_direction := 3 * side - 2;\n"
      "  InitHc;\n  PrepareSoldier(0, 3 + (x + y) mod 3);\n  un := CreateHuman;\n"
      "  if un > 0 then\n    if PlaceUnitXYR(un, x, y, 3, false) then\n"
      "      if side = 1 then\n      begin\n        north := north ^ [un];\n        nn := nn + 1;\n"
      "        ntx := x + 4;\n        nty := y + 8;\n      end\n      else\n      begin\n"
      "        south := south ^ [un];\n        ns := ns + 1;\n        stx := x - 4;\n        sty := y - 8;\n      end;\n"
      "  if (nn = 40) or (ns = 40) then\n    Flush(storm);\nend;\n\n"
      "function Row(y, x, count, melee, side, storm);\nvar i;\nbegin\n  for i := 0 to count - 1 do\n"
      "    if melee = 1 then\n      Add(1 + (i + y) mod 2, x + i, y, storm)\n    else if melee = 2 then\n"
      "      Add(side, x + 2 * i, y, storm)\n    else\n      Add(side, x + i, y, storm);\n"
      "  Flush(storm);\nend;\n\n"
      "starting\nbegin\n  north := [];\n  south := [];\n  nn := 0;\n  ns := 0;\n";
  if (battle.layout == "late") s += "end;\n\nevery 0$1 do\nbegin\n";
  // Hex columns shift by half a hex a row (the first column of row y is (y + 1) / 2): eight rows
  // on, the same place across the map lies four columns on.
  const auto hexX = [](int i, int y) { return (y + 1) / 2 + i; };
  for (int r = 0, left = battle.soldiers; r < rows; ++r) {
    const int y = firstRow + r, count = std::min(left, perRow);
    left -= count;
    if (melee) {
      s += "  Row(" + std::to_string(y) + ", " + std::to_string(hexX(kBattleFirstColumn, y)) + ", " +
           std::to_string(count) + ", 1, 0, 1);\n";
    } else if (base) {
      s += "  Row(" + std::to_string(y) + ", " + std::to_string(hexX(kBattleFirstColumn, y)) + ", " +
           std::to_string(count) + ", 2, 1, 2);\n";
    } else {
      // The contact line is the middle row of the block: the north army above it, the south
      // army from it on. A last short row is shared by the two.
      const int side = y < kBattleMiddleRow ? 1 : 2;
      // Along the line the armies are ordered to stand and fire: an army that storms as one
      // waits for its searches, which the search budget of the tick grants to a few soldiers a
      // tick, and fires little meanwhile.
      const std::string storm = "0";
      if (count == kBattleColumns) {
        s += "  Row(" + std::to_string(y) + ", " + std::to_string(hexX(kBattleFirstColumn, y)) + ", " +
             std::to_string(count) + ", 0, " + std::to_string(side) + ", " + storm + ");\n";
      } else {
        const int half = count / 2;
        s += "  Row(" + std::to_string(y) + ", " + std::to_string(hexX(kBattleFirstColumn, y)) + ", " +
             std::to_string(half) + ", 0, 1, " + storm + ");\n";
        s += "  Row(" + std::to_string(y) + ", " + std::to_string(hexX(kBattleFirstColumn + half, y)) + ", " +
             std::to_string(count - half) + ", 0, 2, " + storm + ");\n";
      }
    }
  }
  s += "end;\n";
  std::ofstream((folder / "main.src").string(), std::ios::binary) << s;
  return folder.string();
}


bool RunBattle(const std::filesystem::path& root, const TBattle& battle, int ticks) {
  const std::string overlay = WriteBattleMission(root, battle);
  const std::string name = "battle " + battle.layout + " " + std::to_string(battle.soldiers);
  TMissionRun indexed, scanned, warm;
  if (!RunMission("Skirmish", overlay, 30, warm)) return false;
  TBattleTally tally;
  zk::UnitRegionsOn = true;
  BattleTally = &tally;
  const bool ran = RunMission("Skirmish", overlay, ticks, indexed);
  BattleTally = nullptr;
  if (!ran) return false;
  zk::UnitRegionsOn = false;
  const bool ok = RunMission("Skirmish", overlay, ticks, scanned);
  zk::UnitRegionsOn = true;
  if (!ok) return false;
  std::printf("%s ticks %d soldiers %d moved or hit %d units at the end %d\n", name.c_str(), ticks, tally.soldiers,
              tally.movedOrHit, indexed.units);
  PrintBeside(name.c_str(), indexed, scanned);
  if (!BattleDidItsWork(name, tally, battle.soldiers, battle.layout == "base")) return false;
  return indexed.check == scanned.check;
}

// Which cases run: all of them, or (for profiling) only the indexed run of the armies or of the skirmish.
// The profiled case: a battle's layout, "skirmish", or none.
std::string Profiled;
int ProfiledSoldiers = 1950;
bool ColdRun = false;
bool ShortRun = false;  // --short: a second or two of every case, to see that they all still run
int BattleTicks = 1000;

int RunSessionCases(const std::string& gameFolder) {
  std::string folder = std::filesystem::absolute(gameFolder).string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (!zk::fs::FileExists(folder + "Data1.zkp")) {
    std::fprintf(stderr, "No game archive in %s\n", folder.c_str());
    return 1;
  }
  // The game's modules, started headless the way the game starts them.
  zk::settings::SetStore(std::make_unique<zk::settings::MemoryStore>());
  zk::fs::SetGameFolder(folder);
  zk::InstallGameHooks([] { return std::make_unique<zk::display::HeadlessDevice>(); });
  zk::StartGameModules({});
  // The dialogs of a mission end take the answers no player gives: leave the mission, as zktool sim
  // does (a modal dialog of the headless game would wait for ever).
  auto& end = zk::MissionEndHooks();
  end.showQueryDialog = [](const std::u16string&, const std::vector<std::u16string>& choices) {
    return choices.empty() ? 0 : static_cast<int32_t>(choices.size()) - 1;
  };
  end.showDebrief = [] { return 700; };
  const std::filesystem::path battles =
      std::filesystem::temp_directory_path() / ("zk_bench_tick_" + std::to_string(static_cast<long>(getpid())));
  struct TRemove {
    std::filesystem::path p;
    ~TRemove() {
      std::error_code ec;
      std::filesystem::remove_all(p, ec);
    }
  } removeBattles{battles};
  if (!Profiled.empty()) {
    const bool onBattle = Profiled != "skirmish";
    const char* name = Profiled.c_str();
    const std::string overlay = onBattle ? WriteBattleMission(battles, {Profiled, ProfiledSoldiers}) : std::string();
    TMissionRun warm, run;
    // The same short run first as before the pair of runs below (--cold leaves it out: the first
    // session of the process, which takes all its memory fresh from the system).
    if (!ColdRun && !RunMission("Skirmish", overlay, 30, warm)) return 1;
    TBattleTally tally;
    if (onBattle) BattleTally = &tally;
    const bool ran = RunMission("Skirmish", overlay, onBattle ? BattleTicks : 60000, run);
    BattleTally = nullptr;
    if (!ran) return 1;
    if (onBattle) std::printf("%s soldiers %d moved or hit %d\n", name, tally.soldiers, tally.movedOrHit);
    const bool worked = !onBattle || BattleDidItsWork(name, tally, ProfiledSoldiers, Profiled == "base");
    std::printf("%s game tick mean %.3f ms median %.3f ms p90 %.3f ms p99 %.3f ms worst %.3f ms check value %u\n", name,
                run.figures.mean, run.figures.median, run.figures.p90, run.figures.p99, run.figures.worst, run.check);
    std::printf("%s processor time mean %.3f ms median %.3f ms p90 %.3f ms p99 %.3f ms worst %.3f ms\n", name,
                run.processor.mean, run.processor.median, run.processor.p90, run.processor.p99, run.processor.worst);
    std::printf("%s firing-position walks refused by the meter %lld\n", name, static_cast<long long>(run.refusedWalks));
    std::printf("%s first game tick %.3f ms, after it mean %.3f ms median %.3f ms p99 %.3f ms worst %.3f ms\n", name,
                run.ms.front(), run.later.mean, run.later.median, run.later.p99, run.later.worst);
    // The slowest by processor time, which the other programs of a loaded machine do not lengthen.
    std::vector<int> slowest(run.ms.size());
    for (size_t t = 0; t < slowest.size(); ++t) slowest[t] = static_cast<int>(t);
    const size_t shown = std::min<size_t>(20, slowest.size());
    std::partial_sort(slowest.begin(), slowest.begin() + static_cast<std::ptrdiff_t>(shown), slowest.end(),
                      [&run](int a, int b) { return run.cpu[static_cast<size_t>(a)] > run.cpu[static_cast<size_t>(b)]; });
    std::printf("slowest ticks (number:processor time):");
    for (size_t i = 0; i < shown; ++i) std::printf(" %d:%.2f", slowest[i] + 1, run.cpu[static_cast<size_t>(slowest[i])]);
    std::printf("\n");
    // Where they lie on the monotonic clock, to pick a profiler's samples (perf record -k CLOCK_MONOTONIC).
    std::printf("slowest ticks' start and end (s):");
    for (size_t i = 0; i < shown; ++i) {
      const auto t = static_cast<size_t>(slowest[i]);
      std::printf(" %zu:%.6f-%.6f", t + 1, run.starts[t], run.starts[t] + run.ms[t] / 1e3);
    }
    std::printf("\n");
    zk::FinishGameModules();
    return worked ? 0 : 1;
  }
  const int missionTicks = ShortRun ? 200 : 2000;
  TMissionRun sample;
  if (!RunMission("SampleWorld", {}, missionTicks, sample)) return 1;
  std::printf("sample mission ticks %d\n", missionTicks);
  std::printf("game tick mean %.3f ms\n", sample.figures.mean);
  std::printf("game tick median %.3f ms\n", sample.figures.median);
  std::printf("game tick p99 %.3f ms\n", sample.figures.p99);
  std::printf("game tick worst %.3f ms\n", sample.figures.worst);
  bool same = true;
  for (const char* layout : {"contact", "melee", "late", "base"})
    for (const int soldiers : ShortRun ? std::vector<int>{250} : std::vector<int>{250, 1000, 1950})
      same = RunBattle(battles, {layout, soldiers}, BattleTicks) && same;
  same = CompareIndexRuns("skirmish", "Skirmish", {}, ShortRun ? 2000 : 60000) && same;
  zk::FinishGameModules();
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto take = [&args](const char* option) {
    const auto it = std::find(args.begin(), args.end(), option);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
  };
  for (const auto& [option, profiled] : {std::pair{"--contact", "contact"}, std::pair{"--melee", "melee"},
                                         std::pair{"--armies", "melee"}, std::pair{"--late", "late"},
                                         std::pair{"--base", "base"}, std::pair{"--skirmish", "skirmish"}})
    if (take(option)) Profiled = profiled;
  ColdRun = take("--cold");
  ShortRun = take("--short");
  if (const auto it = std::find(args.begin(), args.end(), "--soldiers"); it != args.end() && it + 1 != args.end()) {
    ProfiledSoldiers = std::max(2, std::atoi((it + 1)->c_str()));
    args.erase(it, it + 2);
    if (ProfiledSoldiers > zk::kMaxUnits)
      std::printf("--soldiers %d: the unit table holds %d units, the map's own among them: the battle has fewer\n",
                  ProfiledSoldiers, zk::kMaxUnits);
  }
  if (ShortRun) BattleTicks = 100;
  if (const auto it = std::find(args.begin(), args.end(), "--ticks"); it != args.end() && it + 1 != args.end()) {
    BattleTicks = std::max(2, std::atoi((it + 1)->c_str()));
    args.erase(it, it + 2);
  }
  const std::string gameFolder = args.empty() ? std::string(ZK_BINARY_DIR) + "/game" : args[0];
  if (!Profiled.empty()) return RunSessionCases(gameFolder);
  BuildWorld();
  std::vector<std::pair<int32_t, int32_t>> before;
  for (int id = 1; id <= zk::UnitCount; ++id) before.emplace_back(zk::UnitTable[id]->x, zk::UnitTable[id]->y);
  std::vector<double> ms;
  const int ticks = ShortRun ? 40 : kTicks;
  ms.reserve(static_cast<size_t>(ticks));
  for (int t = 0; t < ticks; ++t) {
    const auto start = std::chrono::steady_clock::now();
    zk::RunUnitsTick();
    const auto end = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    ++BenchTick;
  }
  int moved = 0;
  for (int id = 1; id <= zk::UnitCount; ++id)
    if (zk::UnitTable[id] && std::make_pair(zk::UnitTable[id]->x, zk::UnitTable[id]->y) != before[id - 1]) ++moved;
  const TTickFigures f = Figures(ms);
  const double period = 1000.0 / 96.0;
  std::printf("units %d ticks %d moved %d\n", zk::UnitCount, ticks, moved);
  std::printf("tick median %.3f ms\n", f.median);
  std::printf("tick p99 %.3f ms\n", f.p99);
  std::printf("median share of the 96-tick period %.3f\n", f.median / period);
  // Half the units are ordered far off, and the search budget lets a few of them search a tick:
  // a loop in which not one unit in a hundred moved timed units that stood.
  if (moved * 100 < zk::UnitCount) {
    std::printf("unit loop: FAILED: fewer than one unit in a hundred moved\n");
    return 1;
  }
  zk::ClearWorldObjects();
  zk::ResetWorldModel();
  zk::WorldQueryHooks.currentTick = nullptr;
  return RunSessionCases(gameFolder);
}
