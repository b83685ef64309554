/*
 * Turns one commander slot into a keyword record on the save stream and rebuilds the slot from
 * such a record. WriteMcRecord and ReadMcRecord handle the fields shared by the kinds and pass the
 * block between SPECS and END_OF_SPECS to a function chosen by McKind(slot), so the kind has to be
 * set before a record is read. Several empty or zero fields are left out on writing, which works
 * because reading starts from a blank TMcRecord. McRunValues and SetMcRunValues carry a base
 * commander's tasks separately as plain numbers; these have to be restored after the record, since
 * ReadMcRecord resets the whole slot entry.
 */
#include "engine/commanders/UMcSave.h"

#include <algorithm>
#include <string>

#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcRegistry.h"
#include "engine/commanders/UMcSkirmish.h"
#include "engine/commanders/UMcUtils.h"
#include "engine/foundation/SaveStream.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapState.h"

namespace zk {
namespace mcsave {

// An empty list leaves no trace in the file, not even its keyword. Otherwise the count goes first
// so the reader can size its vector: {4, 9} becomes 2, then 4 9 on the next line.
void WriteUnitNumbers(int keyword, const std::vector<int16_t>& list) {
  if (list.empty()) return;
  SaveWriteKeyword(keyword);
  SaveWriteInt(static_cast<int32_t>(list.size()));
  SaveNewLine();
  for (int16_t n : list) SaveWriteInt(n);
  SaveNewLine();
}

// Reads what WriteUnitNumbers puts after its keyword; the caller has already consumed the keyword.
// The count is bounded before the vector is allocated.
std::vector<int16_t> ReadUnitNumbers() {
  const int32_t n = ReadBoundedInt(0, kMcListCapacity);
  std::vector<int16_t> list(static_cast<size_t>(n));
  for (int16_t& v : list) v = static_cast<int16_t>(ReadBoundedInt(0, kMaxUnits));
  return list;
}

// The bounds are the full int16_t range, so the cast cannot change the number.
int16_t ReadShort() { return static_cast<int16_t>(ReadBoundedInt(-32768, 32767)); }

// ---- base ----

void WriteBaseBlock(const TMcRecord& r) {
  if (!r.build.empty()) {
    SaveWriteKeyword(kw::BUILDING);
    SaveWriteInt(static_cast<int32_t>(r.build.size()));
    SaveNewLine();
    SaveIndent();
    for (const TMcBuildEntry& e : r.build) {
      // The order kind, x, y, dir is the file format: ReadBaseBlock assigns the four numbers by
      // position alone.
      for (int16_t v : {e.kind, e.x, e.y, e.dir}) SaveWriteInt(v);
      SaveNewLine();
    }
    SaveUnindent();
  }
  if (!r.techs.empty()) {
    SaveWriteKeyword(kw::RESEARCH);
    SaveWriteInt(static_cast<int32_t>(r.techs.size()));
    SaveNewLine();
    SaveIndent();
    for (uint8_t t : r.techs) {
      SaveWriteInt(t);
      SaveNewLine();
    }
    SaveUnindent();
  }
}

// Takes the items in any order until END_OF_SPECS, which it consumes, so the caller goes on with
// the record's own keywords. A list whose keyword is absent stays as the blank record had it.
void ReadBaseBlock(TMcRecord& r) {
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_SPECS: return;
      case kw::BUILDING:
        r.build.resize(static_cast<size_t>(ReadBoundedInt(0, kMcListCapacity)));
        for (TMcBuildEntry& e : r.build) {
          e.kind = ReadShort();
          e.x = ReadShort();
          e.y = ReadShort();
          e.dir = ReadShort();
        }
        break;
      case kw::RESEARCH:
        r.techs.resize(static_cast<size_t>(ReadBoundedInt(0, kMcListCapacity)));
        // The bound keeps the narrowing exact; without it 256 would become tech 0.
        for (uint8_t& t : r.techs) t = static_cast<uint8_t>(ReadBoundedInt(0, 255));
        break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- move ----

void WriteMoveBlock(const TMcRecord& r) {
  SaveWriteKeyword(kw::UNITS);
  SaveWriteInt(static_cast<int32_t>(r.units.size()));
  SaveNewLine();
  for (size_t i = 0; i < r.units.size(); ++i) {
    // moveStates may be shorter than units, for instance when only waypoints were set and
    // HasKindBlock let the record through for them. Default states fill the gap, because the
    // reader expects exactly one state per unit.
    const TMcMoveState st = i < r.moveStates.size() ? r.moveStates[i] : TMcMoveState{};
    SaveWriteKeyword(kw::ACTIVE);
    SaveWriteInt(st.waypoint);
    SaveWriteKeyword(kw::STATE);
    SaveWriteInt(st.phase);
    SaveWriteKeyword(kw::POS);
    SaveWriteBool(st.ready);
    SaveWriteKeyword(kw::DISTANCE);
    SaveWriteInt(st.distance);
    SaveNewLine();
  }
  SaveWriteKeyword(kw::PATH);
  SaveWriteInt(static_cast<int32_t>(r.waypoints.size()));
  SaveNewLine();
  for (const TMcWaypoint& w : r.waypoints) {
    SaveWriteInt(w.x);
    SaveWriteInt(w.y);
    SaveNewLine();
  }
  // ACTIVE and DISTANCE were used above for each unit; here they hold the commander's own values.
  // Only their position tells the two uses apart, so these lines must stay outside the unit loop.
  SaveWriteKeyword(kw::ACTIVE);
  SaveWriteInt(r.furthestWaypoint);
  SaveNewLine();
  SaveWriteKeyword(kw::DISTANCE);
  SaveWriteInt(r.waitDistance);
  SaveNewLine();
  if (r.stuckUnit != 0) {
    SaveWriteKeyword(kw::RESTRICTS);
    SaveWriteInt(r.stuckUnit);
    SaveNewLine();
  }
}

// Consumes exactly four keywords, as many as WriteMoveBlock emits per unit, in whatever order they
// come. The fixed count is what ends a unit's state, as there is no end keyword; a new field per
// unit needs the 4 raised together with the writer.
void ReadMoveState(TMcMoveState& st) {
  for (int i = 0; i < 4; ++i) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::ACTIVE: st.waypoint = ReadShort(); break;
      case kw::STATE: st.phase = static_cast<uint8_t>(ReadBoundedInt(0, 255)); break;
      case kw::POS: st.ready = LoadReadBool(); break;
      case kw::DISTANCE: st.distance = ReadShort(); break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// Needs r.units to be filled already, because the states carry no unit numbers and are matched to
// the units by index. WriteMcRecord meets this by writing UNITS ahead of SPECS.
void ReadMoveBlock(TMcRecord& r) {
  if (!r.hasMoveStates) {
    // From here on HasKindBlock is true for this record, even if the block was saved only for its
    // waypoints.
    r.hasMoveStates = true;
    r.moveStates.assign(r.units.size(), TMcMoveState{});
  }
  r.moveStates.resize(r.units.size());
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_SPECS: return;
      case kw::UNITS:
        // The count repeats the unit list's; the states follow the list.
        ReadBoundedInt(0, kMcListCapacity);
        for (TMcMoveState& st : r.moveStates) ReadMoveState(st);
        break;
      case kw::PATH:
        r.waypoints.resize(static_cast<size_t>(ReadBoundedInt(0, kMcListCapacity)));
        for (TMcWaypoint& w : r.waypoints) {
          w.x = ReadShort();
          w.y = ReadShort();
        }
        break;
      case kw::ACTIVE: r.furthestWaypoint = ReadShort(); break;
      case kw::DISTANCE: r.waitDistance = ReadShort(); break;
      case kw::RESTRICTS: r.stuckUnit = ReadBoundedInt(0, kMaxUnits); break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- registry ----

void WriteKeywordInts(int keyword, std::initializer_list<int32_t> values) {
  SaveWriteKeyword(keyword);
  for (int32_t v : values) SaveWriteInt(v);
  SaveNewLine();
}

void WriteKeywordBool(int keyword, bool value) {
  SaveWriteKeyword(keyword);
  SaveWriteBool(value);
  SaveNewLine();
}

// UNITS and LAST mean something else here than in WriteMcRecord: the result list and the last
// count and strength, not the unit list and the end of the record. This works because
// ReadRegistryBlock consumes everything up to END_OF_SPECS before ReadMcRecord looks at another
// keyword.
void WriteRegistryBlock(const TMcRegistryData& g) {
  WriteKeywordInts(kw::IDENT, {g.id});
  WriteKeywordInts(kw::SIDE, {g.side});
  WriteKeywordInts(kw::DEFEND, {g.defendCount});
  WriteKeywordInts(kw::ATTACK, {g.attackCount});
  WriteKeywordInts(kw::PATROL, {g.patrolCount});
  WriteKeywordInts(kw::REFRESH_TIME, {g.refreshCount, g.refreshTime});
  SaveMcAreaKeyword(kw::AREA_TO_GUARD, g.areaToGuard);
  SaveMcAreaKeyword(kw::AREA_TO_PROTECT, g.areaToProtect);
  WriteKeywordBool(kw::IGNORE_FOG, g.ignoreFog);
  WriteKeywordBool(kw::ONLY_IMPORTANT, g.onlyImportant);
  // No keyword is written here, yet the reader picks the balance up under kw::STRENGTH, so
  // SaveStrengthBalance has to emit that keyword itself.
  SaveStrengthBalance(g.enemyStrength);
  WriteKeywordInts(kw::EXPIRE_STOPS_TO_ATTACK, {g.expireStopsToAttack});
  WriteKeywordInts(kw::EXPIRE_LEAVES_AREA, {g.expireLeavesArea});
  if (g.unitsToProtect.count > 0) {
    SaveWriteKeyword(kw::UNITS_TO_PROTECT);
    SaveIntArray(g.unitsToProtect);
  }
  if (g.unitsToGuard.count > 0) {
    SaveWriteKeyword(kw::DEADUNIT);
    SaveIntArray(g.unitsToGuard);
  }
  if (!g.result.empty()) {
    SaveWriteKeyword(kw::UNITS);
    SaveWriteInt(static_cast<int32_t>(g.result.size()));
    SaveNewLine();
    for (int32_t n : g.result) SaveWriteInt(n);
    SaveNewLine();
    // The countdowns follow in the order of the numbers above. A result of {3, 7} gives 2, then 3
    // 7, then countdowns[3] and countdowns[7]; countdowns of units outside result are not saved.
    for (int32_t n : g.result) SaveWriteInt(g.countdowns[static_cast<size_t>(n)]);
    SaveNewLine();
  }
  WriteKeywordInts(kw::LAST, {g.lastCount, g.lastStrength});
  WriteKeywordBool(kw::BUILDING, g.buildings);
}

void ReadRegistryBlock(TMcRegistryData& g) {
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_SPECS: return;
      case kw::IDENT: g.id = LoadReadInt(); break;
      case kw::SIDE: g.side = ReadBoundedInt(0, 8); break;
      case kw::DEFEND: g.defendCount = LoadReadInt(); break;
      case kw::ATTACK: g.attackCount = LoadReadInt(); break;
      case kw::PATROL: g.patrolCount = LoadReadInt(); break;
      case kw::REFRESH_TIME:
        g.refreshCount = LoadReadInt();
        g.refreshTime = LoadReadInt();
        break;
      case kw::AREA_TO_GUARD: g.areaToGuard = LoadMcArea(); break;
      case kw::AREA_TO_PROTECT: g.areaToProtect = LoadMcArea(); break;
      case kw::IGNORE_FOG: g.ignoreFog = LoadReadBool(); break;
      case kw::ONLY_IMPORTANT: g.onlyImportant = LoadReadBool(); break;
      case kw::STRENGTH: LoadStrengthBalance(g.enemyStrength); break;
      case kw::EXPIRE_STOPS_TO_ATTACK: g.expireStopsToAttack = LoadReadInt(); break;
      case kw::EXPIRE_LEAVES_AREA: g.expireLeavesArea = LoadReadInt(); break;
      case kw::UNITS_TO_PROTECT: LoadIntArray(g.unitsToProtect); break;
      case kw::DEADUNIT: LoadIntArray(g.unitsToGuard); break;
      case kw::UNITS: {
        g.result.resize(static_cast<size_t>(ReadBoundedInt(0, kMaxUnits)));
        // These numbers index countdowns in the next loop, so the lower bound is 1 and not 0 as in
        // ReadUnitNumbers. The whole list is read first because the countdowns come after it.
        for (int32_t& n : g.result) n = ReadBoundedInt(1, kMaxUnits);
        for (int32_t n : g.result) g.countdowns[static_cast<size_t>(n)] = LoadReadInt();
        break;
      }
      case kw::LAST:
        g.lastCount = LoadReadInt();
        g.lastStrength = LoadReadInt();
        break;
      case kw::BUILDING: g.buildings = LoadReadBool(); break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// Decides whether WriteMcRecord writes a SPECS block and also guards its pointer dereferences, so
// a new kind with its own data needs a null check here. A base commander gets the block even when
// it is empty.
bool HasKindBlock(uint8_t kind, const TMcRecord& r) {
  switch (kind) {
    case kMcBase: return true;
    case kMcMove: return r.hasMoveStates || !r.waypoints.empty();
    case kMcRegistry: return r.registry != nullptr;
    case kMcDefend: return r.defend != nullptr;
    case kMcAttack: return r.attack != nullptr;
    case kMcPatrol: return r.patrol != nullptr;
    case kMcRepair: return r.repair != nullptr;
    case kMcWithdraw: return r.withdraw != nullptr;
    case kMcSkirmish: return r.skirmish != nullptr;
    default: return false;
  }
}

}  // namespace mcsave

// A slot outside the table writes nothing at all, while a valid one ends with LAST even if every
// other item was skipped.
void WriteMcRecord(int slot) {
  using namespace mcsave;
  if (slot < 0 || slot >= kMcSlotCount) return;
  const TMcRecord& r = McTable.slots[slot];
  const uint8_t kind = McKind(slot);
  if (r.priority != 0) WriteKeywordInts(kw::IMPORTANCE, {r.priority});
  WriteUnitNumbers(kw::UNITS, r.units);
  WriteUnitNumbers(kw::REMEMBER, r.remember);
  // Finds the last option that is not zero; options count from 1, and index 0 is not saved. With
  // options 5, 0, 3 followed by zeros, n stops at 3 and the line reads 5 0 3, keeping the inner
  // zero so that later options hold their index.
  int n = kMcOptionCount;
  while (n > 0 && r.options[n] == 0) --n;
  if (n > 0) {
    SaveWriteKeyword(kw::PARAMS);
    SaveWriteInt(n);
    SaveNewLine();
    for (int i = 1; i <= n; ++i) SaveWriteInt(r.options[i]);
    SaveNewLine();
  }
  if (HasKindBlock(kind, r)) {
    SaveWriteKeywordLine(kw::SPECS);
    SaveIndent();
    if (kind == kMcBase) WriteBaseBlock(r);
    if (kind == kMcMove) WriteMoveBlock(r);
    if (kind == kMcRegistry) WriteRegistryBlock(*r.registry);
    if (kind == kMcDefend) WriteMcDefendSpecs(*r.defend);
    if (kind == kMcAttack) WriteMcAttackSpecs(*r.attack);
    if (kind == kMcPatrol) WriteMcPatrolSpecs(*r.patrol);
    if (kind == kMcRepair) WriteMcRepairSpecs(*r.repair);
    if (kind == kMcWithdraw) WriteMcWithdrawSpecs(*r.withdraw);
    if (kind == kMcSkirmish) WriteMcSkirmishSpecs(r.skirmish.get());
    SaveUnindent();
    SaveWriteKeywordLine(kw::END_OF_SPECS);
  }
  SaveWriteKeywordLine(kw::LAST);
}

void ReadMcRecord(int slot) {
  using namespace mcsave;
  if (slot < 0 || slot >= kMcSlotCount) LoadError("Value out of range: commander slot " + std::to_string(slot));
  const uint8_t kind = McKind(slot);
  if (kind == kMcFree) LoadError("Unknown commander kind in slot " + std::to_string(slot));
  TMcRecord& r = McTable.slots[slot];
  // Drops everything the slot held, base tasks included, so items missing from the file end at
  // their defaults and not at old values. The kind was fetched before this.
  r = TMcRecord{};
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::LAST: return;
      case kw::IMPORTANCE: r.priority = static_cast<int8_t>(ReadBoundedInt(-128, 127)); break;
      case kw::UNITS: r.units = ReadUnitNumbers(); break;
      case kw::REMEMBER: r.remember = ReadUnitNumbers(); break;
      case kw::PARAMS: {
        const int32_t n = ReadBoundedInt(0, kMcOptionCount);
        for (int i = 1; i <= n; ++i) r.options[i] = static_cast<int8_t>(ReadBoundedInt(-128, 127));
        break;
      }
      // For the kinds with a data object, the object is created only when SPECS turns up. A record
      // without the block keeps a null pointer, and HasKindBlock then leaves the block out of the
      // next save.
      case kw::SPECS:
        if (kind == kMcBase) {
          ReadBaseBlock(r);
        } else if (kind == kMcMove) {
          ReadMoveBlock(r);
        } else if (kind == kMcRegistry) {
          r.registry = std::make_shared<TMcRegistryData>();
          ReadRegistryBlock(*r.registry);
        } else if (kind == kMcDefend) {
          r.defend = std::make_shared<TMcDefendData>();
          ReadMcDefendSpecs(*r.defend);
        } else if (kind == kMcAttack) {
          r.attack = std::make_shared<TMcAttackData>();
          ReadMcAttackSpecs(*r.attack);
        } else if (kind == kMcPatrol) {
          r.patrol = std::make_shared<TMcPatrolData>();
          ReadMcPatrolSpecs(*r.patrol);
        } else if (kind == kMcRepair) {
          r.repair = std::make_shared<TMcRepairData>();
          ReadMcRepairSpecs(*r.repair);
        } else if (kind == kMcWithdraw) {
          r.withdraw = std::make_shared<TMcWithdrawData>();
          ReadMcWithdrawSpecs(*r.withdraw);
        } else if (kind == kMcSkirmish) {
          r.skirmish = ReadMcSkirmishSpecs();
        } else {
          LoadError("Commander records of kind " + std::to_string(kind) + " cannot be read");
        }
        break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

// ---- the run state ----

namespace {
// Numbers per task in the run values: the type, the workers, then kindOrLab, xOrTech, y and dir.
// One and four leave eight for the workers; the constant must follow what McRunValues pushes.
constexpr size_t kBaseTaskValues = 13;
}  // namespace

// The layout is the task count followed by 13 numbers per task, so two tasks give 1 + 26 = 27
// values. Without tasks, or for a slot that is not a base commander, the result is empty, which
// SetMcRunValues answers with false.
std::vector<int32_t> McRunValues(int slot) {
  std::vector<int32_t> v;
  if (slot < 0 || slot >= kMcSlotCount || McKind(slot) != kMcBase) return v;
  const std::vector<TMcBaseTask>& tasks = McTable.slots[slot].baseTasks;
  if (tasks.empty()) return v;
  v.push_back(static_cast<int32_t>(tasks.size()));
  for (const TMcBaseTask& t : tasks) {
    v.push_back(t.type);
    for (int16_t w : t.workers) v.push_back(w);
    for (int32_t x : {t.kindOrLab, t.xOrTech, t.y, t.dir}) v.push_back(x);
  }
  return v;
}

bool SetMcRunValues(int slot, const std::vector<int32_t>& v) {
  if (slot < 0 || slot >= kMcSlotCount || McKind(slot) != kMcBase || v.empty()) return false;
  const int32_t n = v[0];
  // The exact size is checked once here, which is why the loop below can advance i without testing
  // it. The range of n is tested first, before the cast to size_t. A lone 0 passes and clears the
  // tasks.
  if (n < 0 || n > kMcListCapacity || v.size() != 1 + kBaseTaskValues * static_cast<size_t>(n)) return false;
  std::vector<TMcBaseTask> tasks(static_cast<size_t>(n));
  size_t i = 1;
  for (TMcBaseTask& t : tasks) {
    if (v[i] != 0 && v[i] != 1) return false;
    t.type = static_cast<uint8_t>(v[i++]);
    for (int16_t& w : t.workers) {
      // Worker number 0 is accepted along with the unit numbers.
      if (v[i] < 0 || v[i] > kMaxUnits) return false;
      w = static_cast<int16_t>(v[i++]);
    }
    t.kindOrLab = v[i++];
    t.xOrTech = v[i++];
    t.y = v[i++];
    t.dir = v[i++];
  }
  // Tasks are parsed into a local vector and moved in only now, so a refused value leaves the
  // slot's current tasks untouched.
  McTable.slots[slot].baseTasks = std::move(tasks);
  return true;
}

}  // namespace zk
