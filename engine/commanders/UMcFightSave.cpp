// The saved blocks of the defend, attack, patrol, repair and withdraw commanders, inside the
// SPECS block of a commander record.
#include <string>

#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcRegistry.h"
#include "engine/commanders/UMcSave.h"
#include "engine/foundation/SaveStream.h"
#include "engine/session/SMapKeywords.h"
#include "engine/session/SMapState.h"

namespace zk {
namespace mcfightsave {

void Ints(int keyword, std::initializer_list<int32_t> values) { mcsave::WriteKeywordInts(keyword, values); }
void Bool(int keyword, bool value) { mcsave::WriteKeywordBool(keyword, value); }


// An empty list leaves no trace in the block. The readers reset their record first, so the missing
// keyword loads as an empty list again.
void NumberList(int keyword, const std::vector<int32_t>& list) {
  if (list.empty()) return;
  SaveWriteKeyword(keyword);
  SaveIntList(list);
}

// Units of a loaded list, each a unit number.
std::vector<int32_t> LoadUnitNumbers() {
  std::vector<int32_t> list = LoadIntList();
  // Only the range 0 to kMaxUnits is checked here, not whether a unit with that number exists.
  for (int32_t n : list)
    if (n < 0 || n > kMaxUnits) LoadError("Value out of range: unit " + std::to_string(n));
  return list;
}

// The linked flag is not written, because ReadLink works it out again from the registry table.
void WriteLink(const TMcChildLink& l) {
  Ints(kw::IDENT, {l.id});
  Ints(kw::SIDE, {l.side});
  Ints(kw::REGID, {l.registryId});
}

// The link items; false for another keyword.
bool ReadLink(TMcChildLink& l, int k) {
  // True means that the item's value has been consumed, so the caller goes straight on to the next
  // keyword. False leaves the stream untouched for the caller's own cases.
  switch (k) {
    case kw::IDENT: l.id = LoadReadInt(); return true;
    case kw::SIDE: l.side = ReadBoundedInt(0, 8); return true;
    case kw::REGID: {
      l.registryId = LoadReadInt();
      // Registries are read first; their child counts come from their own blocks.
      const int slot = l.registryId > 0 ? l.registryId % 256 : -1;
      // The slot is the identifier modulo 256, so 259 and 515 both point to slot 3. Comparing the
      // full identifier keeps a child from being linked to another registry that now sits in the
      // same slot.
      l.linked = slot >= 0 && slot < kMcSlotCount && McKind(slot) == kMcRegistry && McTable.slots[slot].registry &&
                 McTable.slots[slot].registry->id == l.registryId;
      return true;
    }
    default: return false;
  }
}

// The retreat items that the three children share; false for another keyword.
template <typename T>
bool ReadRetreat(T& r, int k) {
  // A template, because these fields are repeated in each child's record and are not part of
  // TMcChildLink. Like ReadLink it consumes the value only when it answers true.
  switch (k) {
    case kw::AREA_DONT_LEAVE: r.areaDontLeave = LoadMcArea(); return true;
    case kw::AREA_RETREAT_PEOPLE: r.areaRetreatPeople = LoadMcArea(); return true;
    case kw::AREA_RETREAT_VEHICLES: r.areaRetreatVehicles = LoadMcArea(); return true;
    case kw::RETREAT_LIVES_PEOPLE: r.retreatLivesPeople = LoadReadInt(); return true;
    case kw::RETREAT_LIVES_VEHICLES: r.retreatLivesVehicles = LoadReadInt(); return true;
    default: return false;
  }
}

// Covers the three areas only; the two life limits are written by each caller itself.
template <typename T>
void WriteAreas(const T& r) {
  SaveMcAreaKeyword(kw::AREA_DONT_LEAVE, r.areaDontLeave);
  SaveMcAreaKeyword(kw::AREA_RETREAT_PEOPLE, r.areaRetreatPeople);
  SaveMcAreaKeyword(kw::AREA_RETREAT_VEHICLES, r.areaRetreatVehicles);
}

// Expects 0 to 15: 8 gives '8' and 12 gives 'A' + 2, which is 'C'.
char HexDigit(int v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10); }

// Takes both letter cases, though HexDigit writes capitals only. The -1 lets ReadPatrolMap tell a
// character that is no digit from the digit 0.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the rectangle's four numbers, then one string per row, then the closing keyword. The ages
// must hold width * height bytes, since they are indexed without a check.
void WritePatrolMap(const TMcPatrolMap& m) {
  SaveWriteKeywordLine(kw::AREAS);
  SaveIndent();
  for (int32_t v : {m.x0, m.y0, m.width, m.height}) SaveWriteInt(v);
  SaveNewLine();
  for (int32_t r = 0; r < m.height; ++r) {
    std::string row;
    for (int32_t c = 0; c < m.width; ++c) {
      const uint8_t b = m.ages[static_cast<size_t>(r * m.width + c)];
      // High digit first, as the reader expects: an age of 200 is 12 * 16 + 8 and becomes "C8". At
      // the widest map of 127 columns a row has 254 characters and still fits a saved string.
      row += HexDigit(b >> 4);
      row += HexDigit(b & 15);
    }
    SaveWriteStr(row);
    SaveNewLine();
  }
  SaveUnindent();
  SaveWriteKeywordLine(kw::END_OF_AREAS);
}

// The caller has already consumed the AREAS keyword; reading starts at the rectangle and ends with
// END_OF_AREAS.
void ReadPatrolMap(TMcPatrolMap& m) {
  m.x0 = LoadReadInt();
  m.y0 = LoadReadInt();
  // A patrol rectangle never exceeds the largest map.
  m.width = ReadBoundedInt(0, kMcPatrolMapMaxWidth);
  m.height = ReadBoundedInt(0, 300);
  // Filled with 0, the value for a cell outside the area, so a row shorter than the width leaves
  // its remaining cells outside.
  m.ages.assign(static_cast<size_t>(m.width) * static_cast<size_t>(m.height), 0);
  for (int32_t r = 0; r < m.height; ++r) {
    const std::string row = LoadReadStr();
    int32_t c = 0;
    // No high digit is pending. This starts afresh for each row, so an odd digit at the end of one
    // row cannot pair with the first digit of the next.
    int high = -1;
    for (char ch : row) {
      const int v = HexValue(ch);
      // A character that is no digit is skipped without losing a pending high digit.
      if (v < 0) continue;
      if (high < 0) {
        high = v;
        continue;
      }
      // "C8" gives 12 * 16 + 8 = 200. Bytes beyond the width are counted but dropped, because
      // storing them would overwrite the start of the next row.
      if (c < m.width) m.ages[static_cast<size_t>(r * m.width + c)] = static_cast<uint8_t>(high * 16 + v);
      ++c;
      high = -1;
    }
  }
  const int k = ReadSectionKeyword();
  if (k != kw::END_OF_AREAS) RaiseUnexpectedKeyword(k);
}

}  // namespace mcfightsave

// The items may stand in any order, because the reader goes by keyword. END_OF_SPECS, at which the
// reader stops, is not written here.
void WriteMcDefendSpecs(const TMcDefendData& d) {
  using namespace mcfightsave;
  WriteLink(d);
  NumberList(kw::UNITS, d.candidates);
  SaveStrengthBalance(d.own);
  Bool(kw::ENOUGH, d.enough);
  Ints(kw::ADVANTAGE, {d.advantage});
  Bool(kw::CHANGE_TO_SOLDIERS, d.changeToSoldiers);
  Bool(kw::CHANGE_TO_MECHANICS, d.changeToMechanics);
  WriteAreas(d);
  Ints(kw::RETREAT_LIVES_PEOPLE, {d.retreatLivesPeople});
  Ints(kw::RETREAT_LIVES_VEHICLES, {d.retreatLivesVehicles});
}

void ReadMcDefendSpecs(TMcDefendData& d) {
  using namespace mcfightsave;
  // Starting from a fresh record means that an item missing from the block keeps its default, for
  // example an advantage of 200.
  d = TMcDefendData{};
  for (;;) {
    const int k = ReadSectionKeyword();
    if (k == kw::END_OF_SPECS) return;
    // The shared items are tried first, and the switch sees only keywords that both helpers
    // refused. A keyword nobody knows is raised as an error.
    if (ReadLink(d, k) || ReadRetreat(d, k)) continue;
    switch (k) {
      case kw::UNITS: d.candidates = LoadUnitNumbers(); break;
      case kw::STRENGTH: LoadStrengthBalance(d.own); break;
      case kw::ENOUGH: d.enough = LoadReadBool(); break;
      case kw::ADVANTAGE: d.advantage = LoadReadInt(); break;
      case kw::CHANGE_TO_SOLDIERS: d.changeToSoldiers = LoadReadBool(); break;
      case kw::CHANGE_TO_MECHANICS: d.changeToMechanics = LoadReadBool(); break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

void WriteMcAttackSpecs(const TMcAttackData& a) {
  using namespace mcfightsave;
  WriteLink(a);
  NumberList(kw::UNITS, a.units);
  // Some keywords carry a different meaning in this block: NEW_UNITS holds the targets, ACTIVE the
  // searching flag and DEADUNIT the murder flag. ReadMcAttackSpecs must use the same pairs.
  NumberList(kw::NEW_UNITS, a.targets);
  WriteAreas(a);
  Bool(kw::ACTIVE, a.searching);
  Ints(kw::OUT_OF_FUEL, {a.outOfFuel});
  Ints(kw::RETREAT_LIVES_PEOPLE, {a.retreatLivesPeople});
  Ints(kw::RETREAT_LIVES_VEHICLES, {a.retreatLivesVehicles});
  Bool(kw::NOSTOP, a.noStop);
  Bool(kw::DEADUNIT, a.murder);
}

void ReadMcAttackSpecs(TMcAttackData& a) {
  using namespace mcfightsave;
  a = TMcAttackData{};
  // A fresh record has searching true and outOfFuel -1, but a block without these items loads as
  // false and 0. The life limits are not reset here, so they keep 250 when missing.
  a.searching = false;
  a.outOfFuel = 0;
  for (;;) {
    const int k = ReadSectionKeyword();
    if (k == kw::END_OF_SPECS) return;
    if (ReadLink(a, k) || ReadRetreat(a, k)) continue;
    switch (k) {
      case kw::UNITS: a.units = LoadUnitNumbers(); break;
      case kw::NEW_UNITS: a.targets = LoadUnitNumbers(); break;
      case kw::ACTIVE: a.searching = LoadReadBool(); break;
      case kw::OUT_OF_FUEL: a.outOfFuel = LoadReadInt(); break;
      case kw::NOSTOP: a.noStop = LoadReadBool(); break;
      case kw::DEADUNIT: a.murder = LoadReadBool(); break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

void WriteMcPatrolSpecs(const TMcPatrolData& p) {
  using namespace mcfightsave;
  WriteLink(p);
  NumberList(kw::UNITS, p.units);
  WriteAreas(p);
  Ints(kw::OUT_OF_FUEL, {p.outOfFuel});
  Ints(kw::RETREAT_LIVES_PEOPLE, {p.retreatLivesPeople});
  Ints(kw::RETREAT_LIVES_VEHICLES, {p.retreatLivesVehicles});
  // The aggressive flag is kept too, so that a loaded patrol still patrols with attack-moves.
  Bool(kw::ATTACK, p.aggressive);
  // A patrol without a map writes no AREAS section, and the reader then leaves the optional empty,
  // which differs from a map of size 0.
  if (p.map) WritePatrolMap(*p.map);
  SaveNewLine();
}

void ReadMcPatrolSpecs(TMcPatrolData& p) {
  using namespace mcfightsave;
  p = TMcPatrolData{};
  // As for the attack commander, a missing item loads as 0 and not as the -1 of a fresh record.
  p.outOfFuel = 0;
  for (;;) {
    const int k = ReadSectionKeyword();
    if (k == kw::END_OF_SPECS) return;
    if (ReadLink(p, k) || ReadRetreat(p, k)) continue;
    switch (k) {
      case kw::UNITS: p.units = LoadUnitNumbers(); break;
      case kw::OUT_OF_FUEL: p.outOfFuel = LoadReadInt(); break;
      case kw::ATTACK: p.aggressive = LoadReadBool(); break;
      case kw::AREAS: {
        TMcPatrolMap m;
        // Reads through END_OF_AREAS, so the loop goes on at the next item of the block.
        ReadPatrolMap(m);
        p.map = std::move(m);
        break;
      }
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

void WriteMcRepairSpecs(const TMcRepairData& r) {
  using namespace mcfightsave;
  Ints(kw::IDENT, {r.id});
  Ints(kw::SIDE, {r.side});
  Ints(kw::SEQ_REC, {r.stepCounter});
  for (int32_t n = 0; n < 3; ++n) {
    if (r.lists[n].empty()) continue;
    // The index of the list goes with the keyword, so each list that is not empty gets its own
    // UNITS item and the reader knows where it belongs.
    Ints(kw::UNITS, {n});
    SaveIndent();
    SaveIntList(r.lists[n]);
    SaveUnindent();
  }
  // The numbers 1 to 6 given below are the positions in the areas table of ReadMcRepairSpecs.
  // Changing one side alone would load an area into the wrong field.
  auto area = [](int32_t n, int16_t v) {
    SaveWriteKeyword(kw::AREA);
    SaveWriteInt(n);
    SaveOptionalCoord(v);
    SaveNewLine();
  };
  area(1, r.healingArea);
  area(2, r.repairArea);
  // A bare keyword without a value: its presence loads as 1, its absence as 0.
  if (r.areaOnly) SaveWriteKeywordLine(kw::ONLY_IMPORTANT);
  Ints(kw::FLAG, {r.safety});
  // The 3 is the number of values that follow, and the reader takes them only when it finds this
  // same count.
  Ints(kw::LIMITS, {3});
  SaveIndent();
  for (int32_t v : {r.peopleLimit, r.vehicleLimit, r.buildingLimit}) SaveWriteInt(v);
  SaveNewLine();
  SaveUnindent();
  area(3, r.vehRepairArea);
  area(4, r.vehCaptureArea);
  area(5, r.bldRepairArea);
  area(6, r.bldCaptureArea);
}

void ReadMcRepairSpecs(TMcRepairData& r) {
  using namespace mcfightsave;
  r = TMcRepairData{};
  r.healingArea = r.repairArea = r.vehRepairArea = r.vehCaptureArea = r.bldRepairArea = r.bldCaptureArea = -1;
  // A block without these items gives 0, not the 7, 600 and 1000 of a fresh record. The writer
  // puts both items in each block, so its own blocks do not depend on this.
  r.safety = 0;
  r.peopleLimit = r.vehicleLimit = r.buildingLimit = 0;
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_SPECS: return;
      case kw::IDENT: r.id = LoadReadInt(); break;
      case kw::SIDE: r.side = static_cast<int16_t>(ReadBoundedInt(0, 8)); break;
      case kw::SEQ_REC: r.stepCounter = static_cast<int16_t>(ReadBoundedInt(-32768, 32767)); break;
      case kw::UNITS: {
        const int32_t n = LoadReadInt();
        if (n >= 0 && n <= 2) r.lists[n] = LoadUnitNumbers();
        break;
      }
      case kw::AREA: {
        const int32_t n = LoadReadInt();
        // The empty entry at 0 lets the saved number serve as the index directly; the range test
        // below keeps it from being used.
        int16_t* areas[7] = {nullptr, &r.healingArea, &r.repairArea, &r.vehRepairArea,
                             &r.vehCaptureArea, &r.bldRepairArea, &r.bldCaptureArea};
        if (n >= 1 && n <= 6) *areas[n] = LoadOptionalCoord();
        break;
      }
      case kw::ONLY_IMPORTANT: r.areaOnly = 1; break;
      case kw::FLAG: r.safety = static_cast<uint8_t>(ReadBoundedInt(0, 255)); break;
      case kw::LIMITS:
        if (LoadReadInt() == 3) {
          r.peopleLimit = static_cast<int16_t>(ReadBoundedInt(-32768, 32767));
          r.vehicleLimit = static_cast<int16_t>(ReadBoundedInt(-32768, 32767));
          r.buildingLimit = static_cast<int16_t>(ReadBoundedInt(-32768, 32767));
        }
        break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

void WriteMcWithdrawSpecs(const TMcWithdrawData& w) {
  using namespace mcfightsave;
  Ints(kw::IDENT, {w.id});
  // REGID holds the identifier of the repair commander here, not that of a registry.
  Ints(kw::REGID, {w.repairId});
  Ints(kw::SEQ_REC, {w.stepCounter});
  if (!w.candidates.empty()) {
    Ints(kw::UNITS, {0});
    SaveIndent();
    SaveIntList(w.candidates);
    SaveUnindent();
  }
  if (w.withdrawn.count > 0) {
    // List 1 is the withdrawn units and list 0 the candidates. The withdrawn units are a
    // TUnitIdArray, not a vector, and so need their own save and load calls.
    Ints(kw::UNITS, {1});
    SaveIndent();
    SaveIntArray(w.withdrawn);
    SaveUnindent();
  }
  Ints(kw::LIMITS, {4});
  SaveIndent();
  // The high limit comes before the low one for people and then for vehicles. The reader fills its
  // fields in this same order, so the two lists must change together.
  for (int32_t v : {w.peopleHi, w.peopleLo, w.vehicleHi, w.vehicleLo}) SaveWriteInt(v);
  SaveNewLine();
  SaveUnindent();
  auto area = [](int32_t n, const TMcArea& a) {
    SaveWriteKeyword(kw::AREA);
    SaveWriteInt(n);
    SaveMcArea(a);
    SaveNewLine();
  };
  area(1, w.peopleArea);
  area(2, w.vehicleArea);
  // The corpse area has number 0, although it is written last; the reader goes by the number and
  // not by the position.
  area(0, w.corpseArea);
}

void ReadMcWithdrawSpecs(TMcWithdrawData& w) {
  using namespace mcfightsave;
  w = TMcWithdrawData{};
  // Without a LIMITS item all four limits are 0, not the 800, 400, 1000 and 400 of a fresh record.
  w.peopleHi = w.peopleLo = w.vehicleHi = w.vehicleLo = 0;
  for (;;) {
    const int k = ReadSectionKeyword();
    switch (k) {
      case kw::END_OF_SPECS: return;
      case kw::IDENT: w.id = LoadReadInt(); break;
      case kw::REGID: w.repairId = LoadReadInt(); break;
      case kw::SEQ_REC: w.stepCounter = static_cast<int16_t>(ReadBoundedInt(-32768, 32767)); break;
      case kw::UNITS: {
        const int32_t n = LoadReadInt();
        if (n == 0) w.candidates = LoadUnitNumbers();
        if (n == 1) LoadIntArray(w.withdrawn);
        break;
      }
      case kw::AREA: {
        const int32_t n = LoadReadInt();
        if (n == 0) w.corpseArea = LoadMcArea();
        if (n == 1) w.peopleArea = LoadMcArea();
        if (n == 2) w.vehicleArea = LoadMcArea();
        break;
      }
      case kw::LIMITS:
        // The pointers walk the fields in the order of WriteMcWithdrawSpecs, and each value is
        // held to the 16-bit range, so the cast cannot change it.
        if (LoadReadInt() == 4)
          for (int16_t* v : {&w.peopleHi, &w.peopleLo, &w.vehicleHi, &w.vehicleLo})
            *v = static_cast<int16_t>(ReadBoundedInt(-32768, 32767));
        break;
      default: RaiseUnexpectedKeyword(k);
    }
  }
}

}  // namespace zk
