// A world for the commander tests: the flat map of the path tests with the class and building
// rows the commanders read, the commanders' hooks installed, their script events recorded, and a
// tick that runs the commanders, the orders they sent and the unit loop in the game's order.
#pragma once
#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/commanders/UCommanderWiring.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcOrders.h"
#include "engine/commanders/UMcUtils.h"
#include "engine/foundation/EReadException.h"
#include "engine/foundation/SaveStream.h"
#include "engine/foundation/UGameState.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapSideSections.h"
#include "engine/session/SSessionRecords.h"
#include "tests/behaviour/path_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace zk::mctest {

// Commander arguments written short: I(5), L({I(1), I(2)}).
inline TMcArg I(int32_t v) { return TMcArg::Int(v); }
inline TMcArg L(std::vector<TMcArg> items) { return TMcArg::List(std::move(items)); }

struct TMcEventRecord {
  int32_t event = 0;
  std::vector<int32_t> args;
  bool operator==(const TMcEventRecord&) const = default;
};

inline std::vector<TMcEventRecord>& McEventLog() {
  static std::vector<TMcEventRecord> log;
  return log;
}
inline int32_t& McTestTick() {
  static int32_t tick = 1;
  return tick;
}

// The MC_COMMANDS section written in one form, and read back into a cleared table.
inline std::vector<uint8_t> WriteMcSection(bool binary) {
  SetSaveBinaryMode(binary);
  SaveStreamCreateInMemory();
  WriteCommandersSection();
  SaveStreamClose();
  std::vector<uint8_t> bytes = SaveStreamBytes();
  SetSaveBinaryMode(false);
  return bytes;
}

inline void ReadMcSection(const std::vector<uint8_t>& bytes, bool binary) {
  ClearMcTable();
  SetSaveBinaryMode(binary);
  LoadStreamOpenBuffer(bytes, "mc");
  try {
    if (LoadReadKeyword() != kw::MC_COMMANDS) throw EReadException("no section");
    ReadCommandersSection();
  } catch (...) {
    LoadStreamClose();
    SetSaveBinaryMode(false);
    throw;
  }
  LoadStreamClose();
  SetSaveBinaryMode(false);
}

class CommanderWorld : public pathtest::PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    McTestTick() = 1;
    McEventLog().clear();
    WorldQueryHooks.currentTick = [] { return McTestTick(); };
    WorldQueryHooks.localSide = [] { return 1; };
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    ResetTaskInterpreterHooks();
    ResetOrderHooks();
    ResetSideFlagTables();
    ClearCommandQueue();
    ResetSessionRecords();
    ClearMcTable();
    ResetMcOrdersSent();
    InstallCommanderHooks();
    McHooks.raiseScriptEvent = [](int32_t event, const int32_t* args, int32_t count) {
      McEventLog().push_back({event, std::vector<int32_t>(args, args + count)});
    };
    const int32_t types[22] = {0, 1, 2, 3, 4, 1, 0, 1, 1, 1, 0, 5, 6, 7, 8, 6, 6, 6, 7, 7, 7, 7};
    for (int c = 1; c <= 21; ++c) defhuman.classes[c].classType = types[c];
    for (int k = 0; k <= 39; ++k) {
      tdefbuilding& row = defbuildings.buildings[TypeOfKind(k)];
      row.name = "B" + std::to_string(k);
      row.kind = k;
      row.nation = 1;
      row.time = 5;
      row.humans = (k <= 8 || k == 31 || k == 32 || k == 35 || k == 36) ? 5 : 0;
      row.shape.count = 1;
      row.shape.pairs = {{0, 0}};
    }
    highestBuilding = 40;
    // The waits and nervousness of the sample data: a blocked unit grows nervous and is reported
    // to its move commander.
    defmicrologic.nervousnessBase = 0;
    defmicrologic.nervousnessIncr = 20;
    defmicrologic.waitCannot = 20;
    defmicrologic.waitAttack = 10;
    defmicrologic.waitSomeone = 10;
    defmicrologic.waitFollow = 15;
  }
  void TearDown() override {
    ClearMcTable();
    ClearCommandQueue();
    McHooks = TMcHooks{};
    CommanderSaveHooks = TCommanderSaveHooks{};
    ResetOrderHooks();
    ResetTaskInterpreterHooks();
    ResetUnitLoopHooks();
    ResetUnitLoopState();
    ResetSessionRecords();
    PathWorld::TearDown();
  }

 public:
  // Soldiers fight with an attack of their class row.
  static void ArmSoldiers() {
    tdefclass& soldier = defhuman.classes[1];
    soldier.attackCount = 1;
    soldier.attacks[1].range = 10;
    soldier.attacks[1].eff[1] = 100;
    soldier.attacks[1].eff[2] = 50;
    soldier.attacks[1].eff[3] = 20;
  }

  // Building type k + 1 is of kind k.
  static int32_t TypeOfKind(int32_t kind) { return kind + 1; }

  // A commander of the kind in the next free slot; its slot.
  static int NewMc(uint8_t kind, int8_t priority, const std::vector<int32_t>& units = {}, bool withCrews = false) {
    const int32_t id = AllocMcSlot();
    EXPECT_GT(id, 0);
    const int slot = id % 256;
    StartMcSlot(slot, kind, priority);
    SetMcUnits(slot, units, withCrews);
    return slot;
  }

  static pjednotka Walker(int x, int y, int cls = 1, int side = 1) {
    pjednotka p = Person(x, y, cls, side);
    p->person.attr[2] = 10;
    p->speed = 10;
    return p;
  }
  static pjednotka PlacedBuilding(int kind, int x, int y, int side = 1) {
    pjednotka b = PlaceNew(kKindBuilding, x, y, side, 1);
    b->building.btype = static_cast<uint8_t>(TypeOfKind(kind));
    PlaceUnitFootprint(b, false);
    return b;
  }

  // The commanders' step, the orders it sent and the unit loop, as one game tick runs them.
  static void Tick() {
    RunMcs();
    ExecuteQueuedCommands();
    RunUnitsTick();
    ++McTestTick();
  }

  // Takes every queued order out of the queue, decoded.
  static std::vector<TCommandRecord> TakeOrders() {
    std::vector<TCommandRecord> out;
    std::string text;
    int32_t sender = 0;
    while (TakeDueCommand(text, 255, sender)) {
      TCommandRecord r;
      EXPECT_TRUE(DecodeCommandString(text, r)) << text;
      EXPECT_EQ(sender, kOrderFromGame);
      out.push_back(r);
    }
    return out;
  }
  // The orders of one code, as (unit, target or parameter) pairs.
  static std::vector<std::pair<int32_t, int32_t>> OrdersOf(const std::vector<TCommandRecord>& orders, uint8_t code) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const TCommandRecord& r : orders)
      if (r.code == code) out.emplace_back(r.units[0], r.unit != 0 ? r.unit : r.par);
    return out;
  }
  static bool SawEvent(int32_t event, std::vector<int32_t> args) {
    for (const auto& e : McEventLog())
      if (e.event == event && e.args == args) return true;
    return false;
  }
};

}  // namespace zk::mctest
