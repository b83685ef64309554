/*
 * Keeps the data block of a skirmish commander: it creates and frees the block, fills it from
 * script arguments and writes it to or reads it from a save. The setters reach the block through
 * McSkirmishData and do nothing when the slot has none, so NewMcSkirmishData or a load has to come
 * first. Positions, vehicle entries, fort entries and crate lists count from 1, while the position
 * lists themselves count from 0. Strategy steps pass through three places that must agree on which
 * fields a step code uses: McSSetStrategy, WriteStep and ReadTasks.
 */
#include "engine/commanders/UMcSkirmish.h"

#include <algorithm>
#include <string>

#include "engine/commanders/UMcGyver.h"
#include "engine/foundation/SaveStream.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapState.h"

namespace zk {
namespace mcskirmish {

bool ValidSkirmishSlot(int slot) { return slot >= 0 && slot < kMcSlotCount; }

// Keeps the low 16 bits without a range check: 70000 becomes 4464.
int16_t Short(int32_t v) { return static_cast<int16_t>(v); }

// The building-kind ranges of the twelve position lists.
struct TKindRange {
  int32_t lo, hi;
};
// The array index is the position list's number, so the order matters although the kinds are not
// ascending. The ranges do not overlap, and kind 35 belongs to none of them.
constexpr TKindRange kPositionKinds[kMcsPositionKinds] = {
    {0, 1}, {4, 5}, {2, 3}, {6, 15}, {26, 28}, {31, 33}, {16, 25}, {29, 29}, {30, 30}, {34, 34}, {36, 36}, {37, 37},
};

// Step constant -> step code.
int StepCodeOf(int32_t step) {
  switch (step) {
    case mcs_Build: case mcs_Upgrade: return 0;
    case mcs_Fort: return 1;
    case mcs_Fort_Upgrade: return 2;
    case mcs_Veh: return 3;
    case mcs_Tech: return 4;
    case mcs_Mat: return 5;
    case mcs_Blank: return 6;
    default: return -1;
  }
}

// ---- save -----

void WriteInts(int keyword, std::initializer_list<int32_t> values) {
  SaveWriteKeyword(keyword);
  for (int32_t v : values) SaveWriteInt(v);
  SaveNewLine();
}

// Writes only the fields its code uses. Codes 1 to 3 have the same parameters and differ just in
// the keyword, from which ReadTasks recovers the code.
void WriteStep(const TMcsStep& s) {
  switch (s.code) {
    case 0: WriteInts(kw::BUILDING, {s.kind, s.par16}); break;
    case 1: WriteInts(kw::TURRET_WEAPON, {s.par32, s.par16b}); break;
    case 2: WriteInts(kw::ADVANTAGE, {s.par32, s.par16b}); break;
    case 3: WriteInts(kw::VEHICLE, {s.par32, s.par16b}); break;
    case 4: WriteInts(kw::RESEARCH, {s.par16}); break;
    case 5: WriteInts(kw::CRATE, {s.par32}); break;
    default: WriteInts(kw::LINES, {s.par32}); break;
  }
}

int16_t ReadSkirmishShort() { return static_cast<int16_t>(ReadBoundedInt(-32768, 32767)); }

// Appends steps until END_OF_TASKS. BUILDING, TURRET_WEAPON, VEHICLE and CRATE also occur outside
// the task list with other contents, so the end keyword is what separates the two uses.
void ReadTasks(TMcSkirmishData& d) {
  for (;;) {
    const int k = ReadSectionKeyword();
    // Declared inside the loop so that each step starts from defaults and carries nothing over
    // from the one before.
    TMcsStep s;
    switch (k) {
      case kw::END_OF_TASKS: return;
      case kw::BUILDING:
        s.code = 0;
        s.kind = static_cast<uint8_t>(ReadBoundedInt(0, 255));
        s.par16 = ReadSkirmishShort();
        break;
      case kw::TURRET_WEAPON:
      case kw::ADVANTAGE:
      case kw::VEHICLE:
        s.code = k == kw::TURRET_WEAPON ? 1 : k == kw::ADVANTAGE ? 2 : 3;
        s.par32 = LoadReadInt();
        s.par16b = ReadSkirmishShort();
        break;
      case kw::RESEARCH:
        s.code = 4;
        s.par16 = ReadSkirmishShort();
        break;
      case kw::CRATE:
        s.code = 5;
        s.par32 = LoadReadInt();
        break;
      case kw::LINES:
        s.code = 6;
        s.par32 = LoadReadInt();
        break;
      default: RaiseUnexpectedKeyword(k);
    }
    d.strategy.push_back(s);
  }
}

}  // namespace mcskirmish

// The pointer is borrowed from the slot's shared_ptr. It must not be kept across
// NewMcSkirmishData, FreeMcSkirmishData or a reload of the slot, which replace or release the
// block. It is null for a slot number out of range as well as for a slot without data.
TMcSkirmishData* McSkirmishData(int slot) {
  return mcskirmish::ValidSkirmishSlot(slot) ? McTable.slots[slot].skirmish.get() : nullptr;
}

// Replaces any block the slot already had. The new block gets its id before it is put in place.
void NewMcSkirmishData(int slot) {
  if (!mcskirmish::ValidSkirmishSlot(slot)) return;
  auto d = std::make_shared<TMcSkirmishData>();
  d->id = McId(slot);
  McsForgetLastJobs(d->id);
  McTable.slots[slot].skirmish = std::move(d);
}

void FreeMcSkirmishData(int slot) {
  if (mcskirmish::ValidSkirmishSlot(slot)) McTable.slots[slot].skirmish.reset();
}

// Empty until someone assigns it, and calling an empty std::function throws
// std::bad_function_call, so a caller has to test it first.
std::function<void(const std::string&, int64_t)> McsReportErrorHook;

// Returns the index from 0 of the list whose range holds the building kind: 20 lies in {16, 25}
// and gives 6, while 35 gives -1.
int32_t McsPositionListOfKind(int32_t kind) {
  for (int i = 0; i < kMcsPositionKinds; ++i)
    if (kind >= mcskirmish::kPositionKinds[i].lo && kind <= mcskirmish::kPositionKinds[i].hi) return i;
  return -1;
}

// Each group is a kind constant followed by {x, y, dir} lists. Old positions are cleared first, so
// a call replaces them all. A malformed group ends the call, but what was stored before it stays.
void McSSetPosList(int slot, const TMcsArg& list) {
  TMcSkirmishData* d = McSkirmishData(slot);
  if (!d) return;
  for (auto& kind : d->positions)
    for (TMcsPosition& p : kind) p = TMcsPosition{};
  if (!list.isList) return;
  for (const TMcsArg& group : list.items) {
    if (!group.isList || group.items.empty() || group.items[0].isList) return;
    const int32_t kind = group.items[0].value;
    if (kind < mcs_depot_pos || kind > mcs_behemoth_pos) return;
    // The kind constants are one above the list index. Inside a list, entry i of the group goes to
    // target[i], since item 0 is the constant, so target[0] is not filled.
    auto& target = d->positions[kind - 1];
    for (size_t i = 1; i < group.items.size(); ++i) {
      const TMcsArg& pos = group.items[i];
      // This test comes before the limit of 15, so a malformed sixteenth position ends the whole
      // call, whereas a well-formed one only ends its group.
      if (!pos.isList || pos.items.size() < 3) return;
      // A group of more than 15 positions keeps its first 15.
      if (i > static_cast<size_t>(kMcsPositionsPerKind)) break;
      target[i] = {mcskirmish::Short(pos.items[0].value), mcskirmish::Short(pos.items[1].value),
                   mcskirmish::Short(pos.items[2].value)};
    }
  }
}

// Replaces the strategy step by step. An entry that is no list, is empty or has an unknown
// constant ends the call, and the steps before it remain.
void McSSetStrategy(int slot, const TMcsArg& list) {
  TMcSkirmishData* d = McSkirmishData(slot);
  if (!d) return;
  d->strategy.clear();
  if (!list.isList) return;
  for (const TMcsArg& e : list.items) {
    const std::vector<TMcsArg> none;
    // A plain number is treated as an empty list, so the check below covers both cases. Both
    // operands are const vectors, so the reference binds without a copy.
    const std::vector<TMcsArg>& items = e.isList ? e.items : none;
    if (items.empty() || items[0].isList) return;
    const int32_t constant = items[0].value;
    const int code = mcskirmish::StepCodeOf(constant);
    if (code < 0) return;
    TMcsStep s;
    s.code = static_cast<uint8_t>(code);
    bool complete = true;
    // Reports a missing parameter through complete and yields 0 for it. For {mcs_Fort, 7} param(1)
    // gives 7 and param(2) gives 0; the step is still stored, and then the call ends.
    auto param = [&items, &complete](size_t i) -> int32_t {
      if (i >= items.size()) {
        complete = false;
        return 0;
      }
      return items[i].value;
    };
    switch (code) {
      case 0:
        s.kind = static_cast<uint8_t>(param(1));
        if (complete) s.par16 = mcskirmish::Short(param(2));
        break;
      case 1: case 2: case 3:
        s.par32 = param(1);
        if (complete) s.par16b = mcskirmish::Short(param(2));
        break;
      case 4: s.par16 = mcskirmish::Short(param(1)); break;
      case 5: s.par32 = param(1); break;
      default:
        // The parameter is optional here and does not clear complete. It is stored one lower: 3
        // becomes 2, and no parameter gives 0.
        s.par32 = items.size() > 1 ? items[1].value - 1 : 0;
        break;
    }
    d->strategy.push_back(s);
    if (!complete) return;
  }
}

// Entry 0 asks for the first unused entry; if all are in use it stays 0 and the range check
// returns 0. The result is the entry number, or 0 when nothing was set.
int32_t McSSetVehicleEntry(int slot, int32_t entry, const std::vector<int32_t>& chassis,
                           const std::vector<int32_t>& engine, const std::vector<int32_t>& control,
                           const std::vector<int32_t>& weapon, int32_t parking, bool* changed) {
  if (changed) *changed = false;
  TMcSkirmishData* d = McSkirmishData(slot);
  if (!d) return 0;
  if (entry == 0) {
    for (int e = 1; e <= kMcsVehicleEntries && entry == 0; ++e)
      if (!d->vehicles[e].inUse) entry = e;
  }
  // Negative numbers are refused like too large ones: they name no entry.
  if (entry < 1 || entry > kMcsVehicleEntries) return 0;
  TMcsVehicleEntry& v = d->vehicles[entry];
  // An incomplete vehicle switches the entry off but leaves its old contents in place, which is
  // why saving looks at more than inUse. Only switching off an entry that was in use counts as a
  // change.
  if (chassis.empty() || engine.empty() || control.empty() || weapon.empty()) {
    if (changed) *changed = v.inUse != 0;
    v.inUse = 0;
    return 0;
  }
  // Starting from a copy keeps the fields not set here, such as built. The comparison has to
  // precede the move, which may leave next empty.
  TMcsVehicleEntry next = v;
  next.chassis = chassis;
  next.engine = engine;
  next.control = control;
  next.weapon = weapon;
  next.parking = parking < 0 ? TMcArea{} : TMcArea{1, parking, 0, 0, 0};
  next.inUse = 1;
  if (changed) *changed = !(next == v);
  v = std::move(next);
  return entry;
}

// An entry counts as free when its kinds are empty. Passing empty kinds therefore frees the entry
// for a later call with entry 0, though its number is still returned.
int32_t McSSetFortificationEntry(int slot, int32_t entry, const std::vector<int32_t>& kinds,
                                 const std::vector<int32_t>& weapons, bool* changed) {
  if (changed) *changed = false;
  TMcSkirmishData* d = McSkirmishData(slot);
  if (!d) return 0;
  if (entry == 0) {
    for (int e = 1; e <= kMcsFortEntries && entry == 0; ++e)
      if (d->forts[e].kinds.empty()) entry = e;
  }
  if (entry < 1 || entry > kMcsFortEntries) return 0;
  TMcsFortEntry next{kinds, weapons};
  if (changed) *changed = !(next == d->forts[entry]);
  d->forts[entry] = std::move(next);
  return entry;
}

bool McSParking(int slot, int32_t unitId, bool add) {
  TMcSkirmishData* d = McSkirmishData(slot);
  if (!d) return false;
  if (!add) return IntArrayRemove(d->vehicleList, unitId);
  // True only when the unit was taken in.
  return !IntArrayAddUnique(d->vehicleList, unitId) && IntArrayContains(d->vehicleList, unitId);
}

void SetMcSkirmishOption(int slot, int32_t value) {
  TMcSkirmishData* d = McSkirmishData(slot);
  if (!d) return;
  d->defaultParking = value < 0 ? TMcArea{} : TMcArea{1, value, 0, 0, 0};
}

// ---- save ------------------------------------------------------------------------------------

void WriteMcSkirmishSpecs(const TMcSkirmishData* d) {
  using namespace mcskirmish;
  if (!d) return;
  WriteInts(kw::IDENT, {d->id});
  WriteInts(kw::SIDE, {d->side});
  WriteInts(kw::NATION, {d->nation});
  WriteInts(kw::BASE, {d->depot});
  WriteInts(kw::SEQ_REC, {d->passCounter});
  for (int list = 0; list < kMcsPositionKinds; ++list) {
    int n = kMcsPositionsPerKind;
    while (n > 0 && d->positions[list][n].Empty()) --n;
    if (n == 0) continue;
    WriteInts(kw::BUILDING, {list, n});
    SaveIndent();
    for (int i = 1; i <= n; ++i) {
      const TMcsPosition& p = d->positions[list][i];
      for (int16_t v : {p.x, p.y, p.dir}) SaveWriteInt(v);
      SaveNewLine();
    }
    SaveUnindent();
  }
  for (int e = 1; e <= kMcsVehicleEntries; ++e) {
    const TMcsVehicleEntry& v = d->vehicles[e];
    const bool any = !v.chassis.empty() || !v.control.empty() || !v.engine.empty() || !v.weapon.empty() ||
                     v.parking.form != 0 || v.built.count > 0 || v.inUse;
    if (!any) continue;
    // The second number is 1 for an entry in use and 2 for one that is switched off but still has
    // contents; ReadMcSkirmishSpecs turns 2 back into inUse 0.
    WriteInts(kw::VEHICLE, {e, v.inUse ? 1 : 2});
    SaveIndent();
    // The chains go out as chassis, control, engine, weapon, unlike the parameter order of
    // McSSetVehicleEntry. They carry no labels, so the reader must load them in this same order.
    for (const auto* chain : {&v.chassis, &v.control, &v.engine, &v.weapon}) SaveIntList(*chain);
    SaveMcArea(v.parking);
    SaveNewLine();
    SaveIntArray(v.built);
    SaveUnindent();
  }
  for (int e = 1; e <= kMcsFortEntries; ++e) {
    const TMcsFortEntry& f = d->forts[e];
    if (f.kinds.empty() && f.weapons.empty()) continue;
    // The 2 is the number of lists that follow, which the reader uses to decide how many to load.
    WriteInts(kw::TURRET_WEAPON, {e, 2});
    SaveIndent();
    SaveIntList(f.kinds);
    SaveIntList(f.weapons);
    SaveUnindent();
  }
  if (!d->strategy.empty()) {
    SaveWriteKeywordLine(kw::TASKS);
    SaveIndent();
    for (const TMcsStep& s : d->strategy) WriteStep(s);
    SaveUnindent();
    SaveWriteKeywordLine(kw::END_OF_TASKS);
  }
  if (d->vehicleList.count > 0) {
    // The 0 is what the reader checks for before it loads the array; AREA below works the same
    // way.
    WriteInts(kw::UNITS, {0});
    SaveIntArray(d->vehicleList);
  }
  WriteInts(kw::AREA, {0});
  SaveMcArea(d->defaultParking);
  SaveNewLine();
  for (int c = 1; c <= kMcsCrateLists; ++c) {
    if (d->crates[c].count == 0) continue;
    WriteInts(kw::CRATE, {c});
    SaveIntArray(d->crates[c]);
  }
  // The keyword's presence is the whole value: the reader sets needCrates to 1 when it meets it.
  if (d->needCrates) SaveWriteKeywordLine(kw::CRATERS);
}

// Builds the block apart from any slot and returns it at END_OF_SPECS, so the caller attaches it
// only once it has been read completely. Items may come in any order, and those absent keep the
// defaults of a new block.
std::shared_ptr<TMcSkirmishData> ReadMcSkirmishSpecs() {
  using namespace mcskirmish;
  auto d = std::make_shared<TMcSkirmishData>();
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_SPECS: return d;
      case kw::IDENT: d->id = LoadReadInt(); break;
      case kw::SIDE: d->side = static_cast<int16_t>(ReadBoundedInt(0, 8)); break;
      case kw::NATION: d->nation = static_cast<int16_t>(ReadBoundedInt(0, 3)); break;
      case kw::BASE: d->depot = static_cast<int16_t>(ReadBoundedInt(0, kMaxUnits)); break;
      case kw::SEQ_REC: d->passCounter = static_cast<int16_t>(ReadBoundedInt(0, kMcsPassSteps)); break;
      case kw::BUILDING: {
        // The saved numbers index the record: a damaged file must not reach past its lists.
        const int32_t list = ReadBoundedInt(0, kMcsPositionKinds - 1);
        const int32_t n = ReadBoundedInt(0, kMcsPositionsPerKind);
        for (int i = 1; i <= n; ++i) {
          TMcsPosition& p = d->positions[list][i];
          p.x = ReadSkirmishShort();
          p.y = ReadSkirmishShort();
          p.dir = ReadSkirmishShort();
        }
        break;
      }
      case kw::VEHICLE: {
        TMcsVehicleEntry& v = d->vehicles[ReadBoundedInt(1, kMcsVehicleEntries)];
        v.inUse = ReadBoundedInt(1, 2) == 1 ? 1 : 0;
        v.chassis = LoadIntList();
        v.control = LoadIntList();
        v.engine = LoadIntList();
        v.weapon = LoadIntList();
        v.parking = LoadMcArea();
        LoadIntArray(v.built);
        break;
      }
      case kw::TURRET_WEAPON: {
        TMcsFortEntry& f = d->forts[ReadBoundedInt(1, kMcsFortEntries)];
        const int32_t chains = ReadBoundedInt(0, 2);
        if (chains >= 1) f.kinds = LoadIntList();
        if (chains >= 2) f.weapons = LoadIntList();
        break;
      }
      case kw::TASKS: ReadTasks(*d); break;
      case kw::UNITS:
        if (LoadReadInt() == 0) LoadIntArray(d->vehicleList);
        break;
      case kw::AREA:
        if (LoadReadInt() == 0) d->defaultParking = LoadMcArea();
        break;
      case kw::CRATE: {
        const int32_t c = LoadReadInt();
        if (c >= 1 && c <= kMcsCrateLists) LoadIntArray(d->crates[c]);
        break;
      }
      case kw::CRATERS: d->needCrates = 1; break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

}  // namespace zk
