/*
 * Reduces the simulated state to one 32-bit sum for the multiplayer peers and keeps that state as
 * readable lines in a fixed ring. Both outputs walk the units through ForEachPlacedUnit and
 * ViewOf, so the lines show the values the sum was built from. In a multiplayer game SyncLogTick
 * sends the sum on its check ticks and then appends the tick's lines; DumpSyncLog writes the ring
 * to the log and empties it. The sum depends on the order of its values, so every peer must add
 * the same ones in the same sequence.
 */
#include "engine/graphics/USyncLog.h"

#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/foundation/URandom.h"
#include "engine/world/UBases.h"
#include "engine/world/UUnitTable.h"

#include <array>
#include <ctime>

namespace zk {

TSyncLogHooks SyncLogHooks;

THookSlots SyncLogHookSlots() {
  return {{"currentTick", HookSet(SyncLogHooks.currentTick)},
          {"unitLoopValues", HookSet(SyncLogHooks.unitLoopValues)},
          {"taskCodes", HookSet(SyncLogHooks.taskCodes)},
          {"sendOrder", HookSet(SyncLogHooks.sendOrder)}};
}

bool SyncExcludedStream(int stream) {
  // A stream missing from this list counts in the check, so one that a machine draws from for
  // local effects must be listed here, or the sums of the peers drift apart.
  switch (stream) {
    // Drawing (grass, hex grid shades, drawing moves, water, birds, flying sprites, ground spots,
    // explosion pictures), the interface (acknowledgements, random colours), the faces and sound.
    case 2: case 3: case 4: case 7: case 8: case 9: case 10: case 13: case 17: case 18: case 19: case 20: case 21:
      return true;
    default:
      return false;
  }
}

namespace synclog {

// Checks fall on ticks 5, 25, 45 and so on, so the first periodic report that covers the side
// numbers and options is that of tick 105.
constexpr int32_t kSideFlagsFromTick = 100;
constexpr int32_t kHighestCheckTick = 999999;  // the report carries the tick in six digits

std::array<std::string, kSyncRingLines>& Ring() {
  static std::array<std::string, kSyncRingLines> ring;
  return ring;
}
// The slot the next line goes to, from 0 to kSyncRingLines - 1. Once the ring has wrapped, this
// slot holds the oldest line.
int32_t RingNext = 0;

// Without the hook the tick stays 0, which is not a check tick, so SyncLogTick then sends no
// report.
int32_t Tick() { return SyncLogHooks.currentTick ? SyncLogHooks.currentTick() : 0; }

// The weighted sum: each value is multiplied by a weight that cycles 1..20.
struct TCheckSum {
  uint32_t sum = 0;
  uint32_t weight = 0;
  // The first value gets weight 1, the twentieth 20, the next 1 again. 5 then 7 gives 5 + 14 = 19,
  // but 7 then 5 gives 7 + 10 = 17, so a swap of neighbours shows. The arithmetic is unsigned, so
  // negative values and overflow wrap alike on each machine.
  void Add(int64_t v) {
    weight = weight == 20 ? 1 : weight + 1;
    sum += static_cast<uint32_t>(v) * weight;
  }
};

struct TUnitLoopValues {
  int32_t budget = 0, first = 0, specs = 0, bases = 0;
};

TUnitLoopValues LoopValues() {
  TUnitLoopValues v;
  if (SyncLogHooks.unitLoopValues) SyncLogHooks.unitLoopValues(v.budget, v.first, v.specs);
  v.bases = BaseCount;
  return v;
}

bool SidePresent(int side) { return SideFlagA[side] != 0; }

// The values of one placed unit that the check and the state lines show.
struct TUnitSyncView {
  int32_t kind = 0;  // 1 person, 2 vehicle, 3 building, 4 anything else
  int32_t id = 0;
  int32_t typeA = 0, typeB = 0;  // class and skill sum, chassis and weapon, type and level
  int32_t side = 0, nation = 0;
  int32_t containerId = 0;       // a person inside a vehicle or building
  int32_t x = 0, y = 0, s = 0, l = 0, z = 0;
  int32_t action = 0, actionA = 0, actionB = 0, p = 0;
  std::string tasks;
  int32_t bar = 0;
};

// containerId stays 0 unless the unit is a person inside something; AddUnit and AppendUnitLines
// both read 0 as "has a position of its own".
TUnitSyncView ViewOf(const tclovek* u) {
  TUnitSyncView v;
  v.id = u->id;
  v.side = u->side;
  v.nation = u->nation;
  v.x = u->x;
  v.y = u->y;
  v.s = u->state;
  v.l = u->lives;
  v.z = u->dir;
  v.action = u->action;
  v.actionA = u->actionDone;
  v.actionB = u->actionTotal;
  v.p = u->plan;
  v.bar = u->nervousness;
  if (SyncLogHooks.taskCodes) SyncLogHooks.taskCodes(u, v.tasks);
  switch (u->kind) {
    case kKindPerson:
      v.kind = 1;
      v.typeA = u->person.class_;
      v.typeB = u->person.skill[1] + u->person.skill[2] + u->person.skill[3] + u->person.skill[4];
      if (u->person.container) v.containerId = u->person.container->id;
      break;
    case kKindVehicle:
      v.kind = 2;
      v.typeA = u->vehicle.chassis;
      v.typeB = u->vehicle.weapon;
      break;
    case kKindBuilding:
      v.kind = 3;
      v.typeA = u->building.btype;
      v.typeB = u->building.level;
      break;
    default:
      v.kind = 4;
      break;
  }
  return v;
}

// Every placed unit of the table, then the placed crates in list order.
template <typename F>
void ForEachPlacedUnit(F&& f) {
  // Ids start at 1 and a table slot may be null. The order of this walk decides the weights, so
  // peers need equal ids and an equal crate order to reach the same sum.
  for (int32_t id = 1; id <= UnitCount; ++id)
    if (const tclovek* u = UnitTable[id]; u && u->placed) f(ViewOf(u));
  for (const TCrateNode* n = CrateList; n; n = n->next)
    if (n->unit && n->unit->placed) f(ViewOf(n->unit));
}

void AddUnit(TCheckSum& c, const TUnitSyncView& v) {
  c.Add(v.kind);
  c.Add(v.id);
  if (v.kind == 4) {
    c.Add(v.x);
    c.Add(v.y);
    return;
  }
  c.Add(v.typeA);
  c.Add(v.typeB);
  c.Add(v.side);
  c.Add(v.nation);
  // For a contained person the container's id stands in for position, state and direction; only
  // the lives are still counted.
  if (v.containerId != 0) {
    c.Add(v.containerId);
    c.Add(v.l);
  } else {
    for (int32_t value : {v.x, v.y, v.s, v.l, v.z}) c.Add(value);
  }
  c.Add(v.action);
  if (v.action > 0) {
    c.Add(v.actionA);
    c.Add(v.actionB);
  }
  if (v.p != 0) c.Add(v.p);
  // Plain char is signed on some platforms and unsigned on others; the cast makes a code above 127
  // add the same number on both.
  for (char code : v.tasks) c.Add(static_cast<uint8_t>(code));
  c.Add(v.bar);
}

std::string N(int64_t v) { return std::to_string(v); }

std::string TaskCodeText(char code) {
  const auto c = static_cast<uint8_t>(code);
  return c > 32 && c < 127 ? std::string(1, code) : "#" + N(c);
}

void AppendUnitLines(std::vector<std::string>& out, const std::string& prefix, const TUnitSyncView& v) {
  if (v.kind == 4) {
    out.push_back(prefix + "Crates " + N(v.id) + "; XY:" + N(v.x) + "," + N(v.y));
    return;
  }
  // Indexed by kind 1 to 3; kind 4 has no entry and must have returned above.
  static const char* const kNames[] = {"", "Human ", "Vehicle ", "Building "};
  std::string first = prefix + kNames[v.kind] + N(v.id) + " (" + N(v.typeA) + ";" + N(v.typeB) + ") /" + N(v.side) +
                      "/" + N(v.nation) + "; ";
  if (v.containerId != 0) {
    first += "inside " + N(v.containerId) + "; L" + N(v.l);
  } else {
    first += "XYS:" + N(v.x) + "," + N(v.y) + "," + N(v.s) + (v.kind == 3 ? " L" : "; L") + N(v.l) + " z" + N(v.z);
  }
  out.push_back(std::move(first));
  std::string second = prefix + " " + N(v.action) + ".";
  if (v.action > 0) second += N(v.actionA) + "." + N(v.actionB);
  if (v.p != 0) second += " P" + N(v.p);
  // The plan is also split into its 4-bit digits, lowest first: 33 (hex 21) prints as "P33 +1+2".
  // A negative plan prints only its number.
  if (v.p > 0) {
    second += " ";
    for (uint32_t p = static_cast<uint32_t>(v.p); p != 0; p >>= 4) second += "+" + N(p & 15);
  }
  for (char code : v.tasks) second += " " + TaskCodeText(code);
  second += " |" + N(v.bar);
  out.push_back(std::move(second));
}

void Append(std::string line) {
  Ring()[static_cast<size_t>(RingNext)] = std::move(line);
  RingNext = (RingNext + 1) % kSyncRingLines;
}

// Longer text is not cut, and a minus sign would end up behind the zeros, so callers keep to
// non-negative values that fit the width.
std::string ZeroPad(int64_t value, size_t width) {
  std::string text = N(value);
  return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

}  // namespace synclog

uint32_t SyncCheckValue() {
  using namespace synclog;
  TCheckSum c;
  // An excluded stream is skipped rather than added as 0, so it does not advance the weight
  // either.
  for (int s = 1; s <= RandomStreamCount; ++s)
    if (!SyncExcludedStream(s)) c.Add(RandomSeeds[s]);
  const TUnitLoopValues loop = LoopValues();
  for (int32_t v : {loop.budget, loop.first, loop.specs, loop.bases}) c.Add(v);
  if (Tick() >= kSideFlagsFromTick) {
    for (int side = 1; side < MaxSides; ++side)
      if (SidePresent(side)) c.Add(SideNumber[side]);
    // Each option with its own pair of values, so that a flag moved to another option shows.
    static constexpr int32_t kFlagValues[4][2] = {{13, 7}, {3, 5}, {23, 17}, {1, 19}};
    // Off adds the first number of the row's pair and on the second: in row 0 a present side adds
    // 13 or 7, before weighting.
    for (int row = 0; row < 4; ++row)
      for (int side = 1; side < MaxSides; ++side)
        if (SidePresent(side)) c.Add(kFlagValues[row][SideGameOptions[row][side] ? 1 : 0]);
  }
  ForEachPlacedUnit([&c](const TUnitSyncView& v) { AddUnit(c, v); });
  return c.sum;
}

std::vector<std::string> SyncStateLines() {
  using namespace synclog;
  std::vector<std::string> lines;
  const std::string prefix = N(Tick()) + ": ";
  std::string rand = prefix + "Rand";
  // Excluded streams print as "+", so their seeds, which may differ between machines, do not show
  // up as differences when two dumps are compared.
  for (int s = 1; s <= RandomStreamCount; ++s) rand += SyncExcludedStream(s) ? " +" : " " + N(RandomSeeds[s]);
  lines.push_back(std::move(rand));
  const TUnitLoopValues loop = LoopValues();
  lines.push_back(prefix + "Searchcredits " + N(loop.budget) + ", first " + N(loop.first) + ",  specs " +
                  N(loop.specs) + ",  bases " + N(loop.bases));
  // Sides and options are printed at every tick, although the sum takes them in only from
  // kSideFlagsFromTick on.
  std::string sides = prefix + "LS ";
  for (int side = 1; side < MaxSides; ++side)
    if (SidePresent(side)) sides += N(SideNumber[side]);
  static const char* const kFlagNames[4] = {" HF ", " RW ", " RN ", " RV "};
  for (int row = 0; row < 4; ++row) {
    sides += kFlagNames[row];
    for (int side = 1; side < MaxSides; ++side)
      if (SidePresent(side)) sides += SideGameOptions[row][side] ? '+' : '-';
  }
  lines.push_back(std::move(sides));
  ForEachPlacedUnit([&](const TUnitSyncView& v) { AppendUnitLines(lines, prefix, v); });
  return lines;
}

void SendSyncCheck() {
  using namespace synclog;
  const int32_t tick = Tick();
  const int32_t player = MultiplayerTables.localPlayer;
  if (!SyncLogHooks.sendOrder || tick < 0 || tick > kHighestCheckTick || player < 0 || player > 7) return;
  // Tick 125 from player 2 gives "000125>:000125,0002," and the sum in ten digits, enough for the
  // largest 32-bit value. The sender passed on is then 3, as orders count players from 1.
  const std::string text = ZeroPad(tick, 6) + ">:" + ZeroPad(tick, 6) + "," + ZeroPad(player, 4) + "," +
                           ZeroPad(SyncCheckValue(), 10);
  SyncLogHooks.sendOrder(text, player + 1);
}

void SyncLogTick() {
  using namespace synclog;
  if (!IsMultiplayer) return;
  if (Tick() % kSyncCheckPeriod == 5) SendSyncCheck();
  // The lines are built after the report from the same state, so the ring holds what the sum was
  // taken over.
  for (std::string& line : SyncStateLines()) Append(std::move(line));
}

void DumpSyncLog() {
  using namespace synclog;
  const std::string rule(68, '-');
  char when[64] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%H:%M:%S %d.%m.%Y", &local);
  for (const char* line : {"", ""}) LogWrite(LogVesk, line);
  LogWrite(LogVesk, rule);
  LogWrite(LogVesk, std::string("DUMPED: ") + when);
  LogWrite(LogVesk, rule);
  LogWrite(LogVesk, "");
  auto& ring = Ring();
  // Starting at RingNext gives oldest first: in a wrapped ring that slot is the oldest, and in a
  // partly filled one the empty slots up to the end are skipped before slot 0 is reached.
  for (int32_t i = 0; i < kSyncRingLines; ++i) {
    std::string& line = ring[static_cast<size_t>((RingNext + i) % kSyncRingLines)];
    if (line.empty()) continue;
    LogWrite(LogVesk, line);
    line.clear();
  }
  LogWrite(LogVesk, rule);
  LogWrite(LogVesk, "");
  LogWrite(LogVesk, "", true);
  RingNext = 0;
}

int32_t SyncLogLineCount() {
  int32_t n = 0;
  for (const std::string& line : synclog::Ring()) n += line.empty() ? 0 : 1;
  return n;
}

void ClearSyncLog() {
  for (std::string& line : synclog::Ring()) line.clear();
  synclog::RingNext = 0;
}

}  // namespace zk
