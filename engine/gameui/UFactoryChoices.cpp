/*
 * Works out which vehicle parts a factory, or which weapons a bunker or turret, can be given, and
 * keeps the choice in the building's own record. ShowFactoryChoices fills the lists for one
 * building, finds its stored rows in them and calls ApplyFactoryChoices, which writes the chosen
 * rows back. All functions share the single FactoryChoices state, whose shown unit is checked
 * against the unit table through ShownUnit before it is used.
 */
#include "engine/gameui/UFactoryChoices.h"

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/foundation/PLang.h"
#include "platform/text/CodePage.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UWorldHooks.h"

namespace zk {

TFactoryChoices& FactoryChoices() {
  static TFactoryChoices choices;
  return choices;
}

namespace {

constexpr int32_t kNoEngineText = 359;
constexpr int32_t kWorkshopKind = 2, kFactoryKind = 3, kBunkerKind = 32, kTurretKind = 33;
constexpr int32_t kComputerControl = 3, kArabianNation = 2, kLaserWeapon = 25, kLaserExtension = 18;

// The part's name as the language texts give it (their parts are numbered as the lists:
// chassis, engines, controls, weapons), the rule table's name where they give none.
std::u16string RowName(int32_t list, const std::string& name, int32_t row) {
  // The text table is read only for rows 0 to 100, while weapon rows run to 200, so higher rows
  // take the rule table's name.
  if (row >= 0 && row <= 100 && !vehicleNames[list][row].empty()) return vehicleNames[list][row];
  return AnsiToWide(name);
}

// Technology 0 stands for a part that needs no research.
bool Researched(int32_t side, int32_t tech) { return tech == 0 || RuleResearched(side, tech); }

void Add(TFactoryChoiceList& list, int32_t kind, const std::string& name, int32_t row) {
  // Entries beyond the list's limit are dropped.
  if (int32_t(list.entries.size()) < kFactoryChoiceEntries) list.entries.push_back({RowName(kind, name, row), row});
}

// The chosen position: the entry of the building's chosen row, else the first.
void ChooseRow(TFactoryChoiceList& list, int32_t row) {
  // Positions count from 1. A row that is no longer offered leaves the first entry chosen.
  list.chosen = 1;
  for (size_t i = 0; i < list.entries.size(); ++i)
    if (list.entries[i].row == row) list.chosen = int32_t(i) + 1;
}

// One suitable factory is enough. It must be placed, of the same side and nation, and not in
// action 18.
bool SideHasFactoryExtension(int32_t side, int32_t nation, int32_t kind) {
  for (int32_t id = 1; id <= UnitCount && id <= kMaxUnits; ++id) {
    const pjednotka f = UnitTable[id];
    if (!IsBuildingUnit(f) || !f->placed || f->side != side || f->nation != nation) continue;
    const int32_t k = BuildingKindOf(f);
    if ((k == kWorkshopKind || k == kFactoryKind) && f->action != 18 && FactoryHasExtension(f, kind)) return true;
  }
  return false;
}

// Each part needs a name, finished research and the extension it is produced in. Chassis and
// weapons must also match the factory's nation; engines and controls are not tied to one in this
// way.
void BuildFactoryLists(pjednotka f, std::array<TFactoryChoiceList, 4>& lists) {
  const int32_t side = f->side, nation = f->nation;
  for (int32_t r = 1; r <= 100; ++r) {
    const tdefchassis& c = defvehicles.chassis[r];
    if (!c.name.empty() && c.nation == nation && Researched(side, c.technology) && FactoryHasExtension(f, c.producedIn))
      Add(lists[kChoiceChassis], kChoiceChassis, c.name, r);
  }
  for (int32_t r = 1; r <= 5; ++r) {
    const tdefengine& e = defvehicles.engines[r];
    if (!e.name.empty() && Researched(side, e.technology) && FactoryHasExtension(f, e.producedIn))
      Add(lists[kChoiceEngine], kChoiceEngine, e.name, r);
  }
  // An empty engine list gets a text entry with row -1, so the list has something to show and -1
  // is what ends up stored in the building.
  if (lists[kChoiceEngine].entries.empty()) lists[kChoiceEngine].entries.push_back({GetText(kNoEngineText), -1});
  for (int32_t r = 1; r <= 5; ++r) {
    const tdefcontrol& c = defvehicles.controls[r];
    if (r == kComputerControl && nation != kArabianNation) continue;
    if (!c.name.empty() && Researched(side, c.technology) && FactoryHasExtension(f, c.producedIn))
      Add(lists[kChoiceControl], kChoiceControl, c.name, r);
  }
  for (int32_t r = 1; r <= 200; ++r) {
    const tdefweapon& w = defvehicles.weapons[r];
    if (w.name.empty() || w.nation != nation || !Researched(side, w.technology)) continue;
    // This weapon needs the laser extension in addition to the one its rule names.
    if (r == kLaserWeapon && !FactoryHasExtension(f, kLaserExtension)) continue;
    if (FactoryHasExtension(f, w.producedIn)) Add(lists[kChoiceWeapon], kChoiceWeapon, w.name, r);
  }
}

// The weapons a bunker or turret can mount: combat weapons of its nation that the side has
// researched and that one of its factories can make.
void BuildTurretList(pjednotka b, TFactoryChoiceList& list) {
  for (int32_t r = 1; r <= 200; ++r) {
    const tdefweapon& w = defvehicles.weapons[r];
    if (w.name.empty() || !w.hasAttack || w.nation != b->nation || !Researched(b->side, w.technology)) continue;
    if (SideHasFactoryExtension(b->side, b->nation, w.producedIn)) Add(list, kChoiceWeapon, w.name, r);
  }
}

// The shown unit while it is still the one in its slot of the unit table (a new world frees
// units without telling the panels).
pjednotka ShownUnit() {
  // The number is kept beside the pointer so that the check only compares addresses and never
  // reads a unit that may already be freed. On a mismatch the whole state is reset, lists
  // included.
  TFactoryChoices& c = FactoryChoices();
  if (c.shown && UnitById(c.shownId) != c.shown) c = TFactoryChoices{};
  return c.shown;
}

// Turns the position, counted from 1, back into a row; an empty list gives 0.
int32_t ChosenRow(const TFactoryChoiceList& list) {
  const int32_t i = list.chosen - 1;
  return i >= 0 && i < int32_t(list.entries.size()) ? list.entries[i].row : 0;
}

}  // namespace

void ShowFactoryChoices(pjednotka unit) {
  TFactoryChoices& c = FactoryChoices();
  // Showing the same unit again keeps the lists and the choice as they are.
  if (unit && unit == ShownUnit()) return;
  c = TFactoryChoices{};
  if (!IsBuildingUnit(unit)) return;
  const int32_t kind = BuildingKindOf(unit);
  int32_t* chosen = unit->building.ui;
  if (kind == kWorkshopKind || kind == kFactoryKind) {
    BuildFactoryLists(unit, c.lists);
    for (int part = 0; part < 4; ++part) ChooseRow(c.lists[part], chosen[part]);
  } else if (kind == kBunkerKind || kind == kTurretKind) {
    BuildTurretList(unit, c.lists[kChoiceWeapon]);
    ChooseRow(c.lists[kChoiceWeapon], chosen[kChoiceWeapon]);
  } else {
    // Other kinds of building leave the state empty, with nothing shown.
    return;
  }
  // The unit must be recorded before the call below, which finds the building through ShownUnit.
  c.shown = unit;
  c.shownId = unit->id;
  ApplyFactoryChoices();
}

// Replaces stored rows that are no longer on offer: with 7 stored and rows 3 and 5 listed, the
// first entry is chosen and 3 is written.
void ApplyFactoryChoices() {
  TFactoryChoices& c = FactoryChoices();
  if (!IsBuildingUnit(ShownUnit())) return;
  const int32_t kind = BuildingKindOf(c.shown);
  const bool factory = kind == kWorkshopKind || kind == kFactoryKind;
  for (int part = 0; part < 4; ++part) {
    // A bunker or turret has only a weapon, so its other three slots are left untouched.
    if (!factory && part != kChoiceWeapon) continue;
    const TFactoryChoiceList& list = c.lists[part];
    // An empty list writes nothing, and the building keeps its stored row.
    if (!list.entries.empty()) c.shown->building.ui[part] = ChosenRow(list);
  }
}

// The rows come from the building's record, not from the lists. When nothing is shown, the
// caller's variables stay unchanged.
bool ShownFactoryChoice(pjednotka& unit, int32_t parts[4]) {
  if (!ShownUnit()) return false;
  const TFactoryChoices& c = FactoryChoices();
  unit = c.shown;
  for (int part = 0; part < 4; ++part) parts[part] = c.shown->building.ui[part];
  return true;
}

// Compares only the pointer, so forgetting a unit other than the shown one has no effect.
void ForgetFactoryChoicesOf(pjednotka unit) {
  if (unit && FactoryChoices().shown == unit) FactoryChoices() = TFactoryChoices{};
}

}  // namespace zk
