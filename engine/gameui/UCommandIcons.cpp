/*
 * Works out, for the acting unit of the selection, the state of each command button (hidden,
 * disabled with a reason, available or done), the menu to show and the marks of task targets.
 * UpdateCommandIconStates drives it: it copies the leader and its linked units into shared scratch
 * records, plays the queued tasks on those copies while Shift is held, gives the buttons a common
 * starting state and lets the rule functions override it. The rules ask Known for technologies,
 * which during an update reads a working copy that the prediction may extend. The records and
 * working technologies are static, so updates must not overlap or nest.
 */
#include "engine/gameui/UCommandIcons.h"

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/UPlacement.h"
#include "engine/gameui/USelection.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/VehicleCombination.h"

#include "engine/graphics/Geometry.h"

#include <initializer_list>
#include <new>
#include <stdexcept>

namespace zk {

// Slots may stay empty: calls in this code test their slot first. A missing hook reads as an unset
// flag, an empty hint, no artefact, Shift up or priority 0.
TCommandIconHooks CommandIconHooks;

// Indexed directly by button code. The array lives as long as the program, so a reference to it
// stays valid between updates, while its contents change with each one.
std::array<TIconState, kCommandButtonCount>& IconStates() {
  static std::array<TIconState, kCommandButtonCount> states;
  return states;
}

TCommandIconResult& CommandIconResult() {
  static TCommandIconResult result;
  return result;
}

namespace {

// The technologies the rules see as researched: the acting side's states, copied at the start of
// every update so that the prediction can mark what the queued research will bring.
struct TWorkingTechs {
  int32_t side = -1;  // -1: no update running, the world's states count
  // Indexed by technology number, 1 to TechCount; slot 0 is unused, hence the extra element.
  std::array<bool, TechCount + 1> researched{};
};
TWorkingTechs& WorkingTechs() {
  static TWorkingTechs w;
  return w;
}

// Only questions about the side being updated are answered from the working copy. Another side, a
// number out of range or a call outside an update goes to the world's rules, so the public state
// functions also work on their own.
bool Known(int32_t side, int32_t tech) {
  const TWorkingTechs& w = WorkingTechs();
  if (side == w.side && tech >= 1 && tech <= TechCount) return w.researched[size_t(tech)];
  return RuleResearched(side, tech);
}

// Writes for whatever side the update is running for, without checking it, so callers must pass
// research of that side only. Numbers out of range, such as 0 for no research, are ignored.
void MarkResearched(int32_t tech) {
  if (tech >= 1 && tech <= TechCount) WorkingTechs().researched[size_t(tech)] = true;
}

// The three scratch records (a person, a vehicle, a building) the prediction changes in place of
// the world's units.
struct TPreviewRecords {
  tclovek person, vehicle, building;
  // Each record gets the tail of its own kind constructed in place, because CopyUnitForPreview
  // later assigns whole tails and an assignment needs a living object on its left side.
  TPreviewRecords() {
    new (&person.person) TPersonTail{};
    new (&vehicle.vehicle) TVehicleTail{};
    new (&building.building) TBuildingTail{};
  }
  ~TPreviewRecords() { person.person.~TPersonTail(); }
  // Compares addresses, not unit numbers: a copy carries the same id as its world unit, so the id
  // could not tell them apart.
  bool Holds(const tclovek* u) const { return u == &person || u == &vehicle || u == &building; }
  // The copies never own a task queue: theirs is the world unit's, cut off after every update.
  void CutTaskQueues() { person.tasks = vehicle.tasks = building.tasks = nullptr; }
};
TPreviewRecords& PreviewRecords() {
  static TPreviewRecords records;
  return records;
}

// The world's unit behind a scratch copy (the unit itself for any other).
pjednotka OriginalOf(pjednotka u) { return PreviewRecords().Holds(u) ? UnitById(u->id) : u; }

// Button codes, used as indexes into the icon states.
constexpr int32_t kStop = 3, kFortStop = 4, kAttack = 5, kAttackGround = 6, kAttackPrior = 7, kAttackNo = 8;
constexpr int32_t kArtefactTech = 24, kNoArtefactText = 464;
constexpr int32_t kVehicleMenuCode = 9;

// Side and technology are checked before the table is read, because both are indexes; a side of -1
// simply gives false.
bool TechAllowed(int32_t side, int32_t tech) {
  return side >= 0 && side < MaxSides && tech >= 1 && tech <= TechCount && TechStates[tech][side].enabled != 0;
}

bool KindAllowed(int32_t side, int32_t kind) {
  return side >= 0 && side < MaxSides && kind >= 0 && kind <= 40 && SideAvailability[kind][side] != 0;
}

std::u16string ResearchHint(int32_t tech) {
  return CommandIconHooks.researchHint ? CommandIconHooks.researchHint(tech) : std::u16string();
}

// A level technology hides once researched while its next level is allowed.
bool IsLevelTech(int32_t tech) {
  // Each number listed has a next level at number + 1: 48 leads to 49 and 49 to 50, while 50 is
  // absent because it ends its row. ResearchIconState relies on this when it looks at tech + 1.
  switch (tech) {
    case 48: case 49: case 51: case 52: case 54: case 55: case 57: case 58: case 60: case 61: case 63: case 64:
    case 66: case 67: return true;
    default: return false;
  }
}

bool NationMayResearch(int32_t tech, int32_t nation) {
  return decltype(deftech)::Contains(tech) && nation >= 1 && nation <= 3 && deftech[tech].nations[nation];
}

// The reason is kept only for a disabled button, so no old text survives a change of state. The
// value is left as it was, so rules may set state and value in either order.
void Set(TIconState& s, uint8_t state, std::u16string reason = {}) {
  s.state = state;
  s.reason = state == kIconDisabled ? std::move(reason) : std::u16string();
}

// 0, 1, or 2 with a language text.
void StateWithText(TIconState& s, bool offered, bool available, int32_t text) {
  // The language text is fetched only when the button ends up disabled; a button not offered is
  // hidden whatever its availability.
  if (!offered) return Set(s, kIconHidden);
  Set(s, available ? kIconAvailable : kIconDisabled, available ? std::u16string() : GetText(text));
}

bool SideFlag(int32_t side, int32_t n) { return CommandIconHooks.sideFlag && CommandIconHooks.sideFlag(side, n); }

bool Among(int32_t v, std::initializer_list<int32_t> set) {
  for (int32_t x : set)
    if (x == v) return true;
  return false;
}

bool IsAttackGroundClass(int32_t c) { return Among(c, {4, 6, 7, 19, 23}); }

int32_t WeaponOf(const tclovek* u) {
  if (IsVehicleUnit(u)) return u->vehicle.weapon;
  if (IsBuildingUnit(u)) return u->building.turretWeapon;
  return 0;
}

// A building counts as armed through a mounted weapon or through its type. Persons and vehicles
// need damage above zero in at least one of the entries 1 to 3.
bool IsArmed(const tclovek* u) {
  if (IsBuildingUnit(u)) return u->building.turretWeapon != 0 || defbuildings.buildings[u->building.btype].hasAttack;
  return u->damageVs[1] > 0 || u->damageVs[2] > 0 || u->damageVs[3] > 0;
}

int32_t ClassOf(const tclovek* u) { return IsPersonUnit(u) ? u->person.class_ : 0; }

bool HasQueuedTasks(const tclovek* u) { return u && u->tasks != nullptr; }
bool FirstTaskRepeats(const tclovek* u) { return u && u->tasks && u->tasks->repeat != 0; }

// Bases without a depot are not counted. BuildingRules wants more than one for button 198, so that
// there is another base besides the building's own.
int32_t CountSideBases(int32_t side) {
  int32_t n = 0;
  for (int32_t b = 1; b <= BaseCount && b <= kMaxBases; ++b)
    if (Bases[b].side == side && Bases[b].depot) ++n;
  return n;
}

// Accepts a placed building of kind 2 or 3 with the given nation, unless it is still under
// construction (action 18).
bool SideHasWorkshopOfNation(int32_t side, int32_t nation) {
  for (int32_t i = 1; i <= UnitCount; ++i) {
    const tclovek* u = UnitTable[i];
    if (!IsBuildingUnit(u) || !u->placed || u->side != side || u->nation != nation) continue;
    const int32_t k = BuildingKind(u);
    if ((k == 2 || k == 3) && u->action != 18) return true;
  }
  return false;
}

pjednotka ActiveRemoteController(const tclovek* building) {
  for (int32_t i = 0; i < building->building.insideCount && i < 16; ++i) {
    const tclovek* h = building->building.inside[i];
    if (IsPersonUnit(h) && h->person.remoteCount > 0) return const_cast<pjednotka>(h);
  }
  return nullptr;
}

// The classes the people inside (or the person itself) may train to.
std::array<bool, 22> TrainableClasses(const tclovek* building) {
  std::array<bool, 22> out{};
  if (!IsBuildingUnit(building)) return out;
  for (int32_t i = 0; i < building->building.insideCount && i < 16; ++i) {
    const tclovek* h = building->building.inside[i];
    // People who are not selected or are already in training (action 22) do not add any class.
    if (!IsPersonUnit(h) || !h->selected || h->action == 22) continue;
    for (int32_t c = 1; c <= 21; ++c) {
      // The question is asked with a copy of the loop counter and the result is filed under the
      // copy's value after the call, so a class replaced by CanTrainAs is marked as replaced and
      // the loop itself is not disturbed. The range test after the call protects the array index.
      int32_t cls = c;
      if (CanTrainAs(h, building, cls) && cls >= 1 && cls <= 21) out[size_t(cls)] = true;
    }
  }
  return out;
}

// Whether the menu a button opens lists a button (codes 2..238) in state 1..highest.
bool MenuHasButtonInState(int32_t code, uint8_t highest) {
  // Reads states that are already computed, so it must run after the rules of the buttons inside
  // the opened menu. An unknown code or a button that opens no menu gives false. Callers pass 3 to
  // let finished research count, or 2 to leave it out.
  const int row = FindButtonDef(code);
  if (row < 0) return false;
  const int menu = FindButtonMenu(ButtonDefs[size_t(row)].opensMenu);
  if (menu < 0) return false;
  const auto& states = IconStates();
  for (int32_t c = 2; c < kCommandButtonCount; ++c)
    if (ButtonMenus[size_t(menu)].ownButtons.test(size_t(c)) && states[c].state >= 1 && states[c].state <= highest)
      return true;
  return false;
}

// Holds a reference to the live icon states, so each rule takes effect at once and a later rule
// overrides an earlier one. Side and nation are those of the acting unit.
struct TRules {
  std::array<TIconState, kCommandButtonCount>& s;
  const tclovek* unit;
  int32_t side, nation, menu;
  bool shift;

  TIconState& at(int32_t code) { return s[size_t(code)]; }
  // Offered by a nation condition; then the technology and the building kind's mask decide.
  void Tech(int32_t code, int32_t tech, bool offered) { TechIconState(tech, side, offered, at(code)); }
  // The kind mask can only take away: a researched technology still gives no button if the side
  // may not build that kind, and a button hidden by Tech stays hidden.
  void TechMasked(int32_t code, int32_t tech, bool offered, int32_t kind) {
    Tech(code, tech, offered);
    if (offered && !KindAllowed(side, kind)) Set(at(code), kIconHidden);
  }
  void Masked(int32_t code, bool offered, int32_t kind) {
    Set(at(code), offered && KindAllowed(side, kind) ? kIconAvailable : kIconHidden);
  }
  void Offer(int32_t code, bool offered) { Set(at(code), offered ? kIconAvailable : kIconHidden); }
  bool Nation(std::initializer_list<int32_t> nations) const { return Among(nation, nations); }
};

// Runs first and also for units the player may not command, where own is false and these buttons
// end up hidden. The rules by unit kind come later and may offer some of them again.
void GeneralRules(TRules& r, bool own, bool armed) {
  const tclovek* u = r.unit;
  const int32_t weapon = WeaponOf(u);
  // The non-combat weapon test applies to vehicles and buildings only, since a person has no
  // mounted weapon and WeaponOf gives 0 for it.
  const bool combat = own && armed && !((IsVehicleUnit(u) || IsBuildingUnit(u)) && IsNonCombatWeapon(weapon)) &&
                      u->weaponKind != 23;
  r.Offer(kAttack, combat);
  r.Offer(kAttackGround, combat && IsAttackGroundClass(u->weaponKind));
  // Hidden here so that buildings do not keep them from the common starting state; StandRules
  // offers them again for persons and vehicles.
  for (int32_t c : {10, 11, 12}) r.Offer(c, false);
  const bool manual = IsVehicleUnit(u) && (u->vehicle.control == 1 || u->vehicle.control == 4);
  r.Offer(9, own && r.menu == kVehicleMenuCode && manual && u->vehicle.driver);
  // UpdateCommandIconStates offers this button again after these rules, when a person acts from
  // inside a building.
  r.Offer(46, false);
  const bool mobile = IsPersonUnit(u) || IsVehicleUnit(u);
  // With Shift held and tasks queued, button 234 takes the place of Stop, so only one of the two
  // is offered. Its value tells whether the queue already repeats.
  const bool patrol = own && r.shift && mobile && HasQueuedTasks(u);
  r.Offer(234, patrol);
  r.at(234).value = patrol && FirstTaskRepeats(u);
  r.Offer(kStop, own && mobile && !patrol);
}

// StandGround, Free and Hold of persons and vehicles.
void StandRules(TRules& r) {
  const tclovek* u = r.unit;
  // Leaving early keeps buttons 10 to 12 hidden, which holds only because GeneralRules has hidden
  // them before.
  if (IsVehicleUnit(u) && u->vehicle.control == 2) return;
  // The side option chooses between the single button 12 and the pair 10 and 11. With both side
  // flags off, exactly one of the pair has its value set, depending on unitMode.
  const bool permanent = u->side < MaxSides && SideGameOptions[0][u->side] != 0;
  r.Offer(12, !permanent);
  r.at(12).value = !u->unitMode;
  r.Offer(10, permanent);
  r.at(10).value = SideFlag(r.side, 6) || u->unitMode;
  r.Offer(11, permanent);
  r.at(11).value = SideFlag(r.side, 5) || !u->unitMode;
}

void BuildingRules(TRules& r) {
  const tclovek* b = r.unit;
  const int32_t action = b->action, kind = BuildingKind(b);
  const auto& type = defbuildings.buildings[b->building.btype];
  // Research comes first because button 206 below is offered only if its menu has a research
  // button that is not hidden.
  for (int32_t code = 75; code <= 146; ++code) ResearchIconState(ButtonTechnology(code), r.side, r.nation, r.at(code));
  const bool labIdle = !Among(action, {18, 26, 30});
  r.Offer(206, labIdle && MenuHasButtonInState(206, 3));
  r.Offer(182, labIdle && kind == 6 && KindAllowed(r.side, 7));
  r.Offer(183, labIdle && kind == 7 && KindAllowed(r.side, 8));
  // Each module kind has two neighbouring codes, one per module slot. For i = 2 the kind is 10, so
  // button 188 shows it as the first module and 189 as the second.
  static const int32_t kModuleKinds[6] = {15, 13, 10, 14, 12, 11};
  for (int32_t i = 0; i < 6; ++i) {
    r.Offer(184 + 2 * i, b->building.labKind1 == kModuleKinds[i]);
    r.Offer(185 + 2 * i, b->building.labKind2 == kModuleKinds[i]);
  }
  const auto cls = TrainableClasses(b);
  const int32_t m = r.menu;
  r.Offer(148, (m == 16 || m == 17) && (cls[1] || cls[15]));
  r.Offer(149, (m == 14 || m == 15) && cls[3]);
  r.Offer(150, m >= 18 && m <= 20 && cls[4]);
  r.Offer(151, (m == 12 || m == 13) && (cls[2] || cls[16]));
  // The position in the table gives the button: class 3 stands at index 1 and so belongs to button
  // 157.
  static const int32_t kFortClasses[4] = {1, 3, 4, 2};
  for (int32_t i = 0; i < 4; ++i) r.Offer(156 + i, m == 36 && cls[size_t(kFortClasses[i])]);
  r.Offer(152, m == 17 && cls[5]);
  r.Offer(153, m == 17 && cls[9]);
  r.Offer(154, m == 17 && cls[8]);
  r.Offer(155, m == 17 && cls[17] && !cls[8]);
  // In these kinds the people inside do the fighting, so Stop and Attack from GeneralRules are
  // replaced by a test for occupants. One person who can use an ability is enough to offer its
  // button.
  if (Among(kind, {4, 5, 31})) {
    const bool somebody = b->building.insideCount > 0;
    for (int32_t c : {kStop, kFortStop, kAttack}) r.Offer(c, somebody);
    bool ground = false, space = false, time = false, sleep = false, fire = false;
    for (int32_t i = 0; i < b->building.insideCount && i < 16; ++i) {
      const tclovek* h = b->building.inside[i];
      if (!IsPersonUnit(h)) continue;
      ground = ground || IsAttackGroundClass(h->weaponKind);
      space = space || (ClassOf(h) == 9 && Known(r.side, 29));
      time = time || (ClassOf(h) == 9 && Known(r.side, 28));
      sleep = sleep || (ClassOf(h) == 5 && Known(r.side, 13));
      fire = fire || (h->nation == 2 && Known(r.side, 18) && h->person.charge > 0);
    }
    r.Offer(kAttackGround, ground);
    r.Offer(16, space);
    r.Offer(17, time);
    // Buttons give way to each other here: 13 is dropped when 17 is offered, and 22 when the
    // training button 148 is available. Button 148 must therefore be decided earlier.
    r.Offer(13, sleep && !time);
    r.Offer(22, fire && r.at(148).state != kIconAvailable);
  }
  static const int32_t kLabTargets[6] = {10, 11, 12, 13, 14, 15};
  const bool labNations[6] = {r.Nation({1, 2, 3}), r.Nation({1, 2, 3}), r.Nation({1, 3}),
                              r.Nation({2}),       r.Nation({3}),       r.Nation({1, 2})};
  // A laboratory with one module does not offer the same module again: with kind 7 and first
  // module 12, button 162 (i = 2) is hidden while the others follow nation and mask.
  for (int32_t i = 0; i < 6; ++i)
    r.Masked(160 + i, labNations[i] && !(kind == 7 && b->building.labKind1 == kLabTargets[i]), kLabTargets[i]);
  // A negative upgradedTo means there is no upgrade. The building must also be idle (action 0).
  r.Masked(43, action == 0 && type.upgradedTo >= 0, type.upgradedTo);
  r.Masked(44, action == 0 && type.upgradedTo >= 0, type.upgradedTo);
  r.Offer(45, b->building.insideCount > 0 && (action == 0 || (action >= 23 && action <= 26) || action == 60));
  r.Offer(208, Among(action, {23, 26, 60}) || (m == 23 && action != 30));
  r.Offer(209, action == 30);
  r.Offer(210, m != 23 && Among(action, {23, 26, 30, 60}));
  // The four chosen parts are tested as a whole vehicle. Parts out of range throw, which is caught
  // and treated like a bad combination, so the button stays visible but disabled with text 471.
  if (action == 0) {
    const int32_t* p = b->building.ui;
    TVehicleCombinationResult fit;
    try {
      fit = CheckVehicleCombination(p[0], p[1], p[2], p[3]);
    } catch (const std::exception&) {
      fit = {false, 471};  // parts out of range: nothing chosen yet
    }
    StateWithText(r.at(47), true, fit.fits, fit.textNumber);
  } else {
    r.Offer(47, false);
  }
  const bool inBase = b->building.base > 0;
  StateWithText(r.at(72), KindAllowed(r.side, 32), inBase, 459);
  r.TechMasked(73, 32, r.Nation({1, 3}), 33);
  // Only an available button is changed, so a missing technology keeps its research hint and the
  // missing base is named once the research is done.
  if (r.at(73).state == kIconAvailable && !inBase) Set(r.at(73), kIconDisabled, GetText(459));
  r.Offer(198, b->building.transportKind == 0 && CountSideBases(r.side) > 1);
  r.Offer(181, b->building.transportKind != 0);
  bool canControl = false;
  for (int32_t i = 0; i < b->building.insideCount && i < 16; ++i)
    canControl = canControl || CanControlMoreVehicles(b->building.inside[i]);
  const bool local = b->side == LocalSide();
  StateWithText(r.at(213), local, canControl, 469);
  r.Offer(214, local && ActiveRemoteController(b));
  r.Tech(37, 38, r.Nation({3}));
  // Asks about the world's building, found by its id, because the copy may already hold predicted
  // changes.
  r.Offer(236, BuildingBaseChangeable(OriginalOf(const_cast<pjednotka>(b))));
  for (int32_t n = 1; n <= 15; ++n) {
    // The hook reports through bound where the artefact may be used: a building's id means that
    // building, 0 any laboratory (kinds 6 to 8), and a negative number a laboratory with that
    // module. A bound of -12 matches a module of kind 12 in either slot. State 0 hides the button
    // and state 1 disables it.
    int32_t bound = 0;
    const int32_t state = CommandIconHooks.artefact ? CommandIconHooks.artefact(r.side, n, bound) : 0;
    const bool lab = kind >= 6 && kind <= 8;
    const bool offered = state != 0 && (bound == b->id || (lab && bound == 0) ||
                                        (lab && bound < 0 && (b->building.labKind1 == -bound ||
                                                              b->building.labKind2 == -bound)));
    StateWithText(r.at(218 + n), offered, state != 1, 465);
  }
  const bool mounted = b->building.turretWeapon != 0;
  if (m == 30 || m == 31) r.Offer(kFortStop, mounted && !IsNonCombatWeapon(b->building.turretWeapon));
  // Mounting and removing exclude each other: 216 is for a building without a weapon, 207 for one
  // with a weapon, and during action 37 both are replaced by 218.
  StateWithText(r.at(216), action != 37 && !mounted, SideHasWorkshopOfNation(r.side, b->nation), 439);
  StateWithText(r.at(217), true, b->building.ui[3] != b->building.turretWeapon, 440);
  StateWithText(r.at(207), action != 37 && mounted, SideFlag(r.side, 4), 439);
  r.Offer(218, action == 37);
  const bool patrol = r.shift && (kind == 2 || kind == 3) && (HasQueuedTasks(b) || action == 23);
  r.Offer(235, patrol);
  r.at(235).value = patrol && FirstTaskRepeats(b);
  const bool patrolFort = r.shift && Among(kind, {4, 5, 31, 32, 33}) && HasQueuedTasks(b);
  r.Offer(234, patrolFort);
  // Repeated for buildings because the occupant rule above may have offered Stop again; a patrol
  // button and Stop are not shown together.
  if (patrol || patrolFort) r.Offer(kStop, false);
}

void VehicleRules(TRules& r) {
  const tclovek* v = r.unit;
  const int32_t weapon = v->vehicle.weapon, control = v->vehicle.control;
  const bool bay = Among(weapon, {12, 32, 51}), crane = weapon == 13 || weapon == 52;
  r.Offer(197, bay);
  r.Offer(201, crane);
  r.Offer(39, crane);
  r.Offer(24, control != 2 && control != 3 && SideFlag(r.side, 4));
  StandRules(r);
  bool cargo = false;
  for (int32_t i = 1; i <= 4; ++i) cargo = cargo || v->vehicle.cargo[i] > 0;
  r.Offer(51, bay && cargo);
  r.Offer(52, false);
  // A vehicle with weapon 31 works as a control tower, as LinkToControlTowerState also assumes.
  // Without a driver button 213 is shown but disabled.
  const bool tower = weapon == 31;
  const pjednotka driver = v->vehicle.driver;
  StateWithText(r.at(213), tower, tower && driver && CanControlMoreVehicles(driver), 469);
  r.Offer(214, tower && driver && driver->person.remoteCount > 0);
  // Uses the state of button 214 and so must follow it: 238 is hidden while the driver already
  // controls vehicles remotely.
  r.Offer(238, control == 1 && IsPersonUnit(driver) && driver->person.class_ == 3 && r.at(214).state != kIconAvailable);
  r.Offer(211, false);
  r.Offer(212, control == 2);
  r.Tech(50, 43, r.Nation({2}));
}

void PlacementRules(TRules& r) {
  const int32_t side = r.side;
  r.Masked(166, r.Nation({1, 2, 3}), 16);
  r.TechMasked(167, 39, true, 17);
  r.TechMasked(168, 40, true, 18);
  r.Masked(169, r.Nation({1, 3}), 19);
  r.TechMasked(171, 21, true, 21);
  // Button 170 stands for two building kinds, 20 and 22, so it cannot use TechMasked. One
  // permitted kind and either of the technologies 6 and 15 are enough.
  const bool radarKinds = (r.Nation({1, 2}) && KindAllowed(side, 20)) || (r.nation == 2 && KindAllowed(side, 22));
  if (!radarKinds)
    Set(r.at(170), kIconHidden);
  else if (Known(side, 6) || Known(side, 15))
    Set(r.at(170), kIconAvailable);
  else if (TechAllowed(side, 6) || TechAllowed(side, 15))
    Set(r.at(170), kIconDisabled, ResearchHint(6));
  else
    Set(r.at(170), kIconHidden);
  r.Offer(172, false);
  r.Masked(173, r.nation == 2, 23);
  r.TechMasked(174, 27, r.Nation({1, 3}), 24);
  r.TechMasked(175, 10, r.nation == 1, 25);
  r.TechMasked(63, 35, r.Nation({1, 2}), 27);
  r.TechMasked(65, 21, true, 28);
  r.TechMasked(64, 46, true, 26);
  r.Masked(66, true, 29);
  r.TechMasked(67, 20, true, 30);
  r.TechMasked(61, 15, r.nation == 1, 36);
  r.Masked(69, true, 32);
  r.TechMasked(70, 32, r.Nation({1, 3}), 33);
  r.Masked(68, true, 31);
  r.Masked(57, true, 0);
  r.Masked(58, true, 2);
  r.Masked(59, true, 4);
  r.Masked(60, true, 6);
  r.TechMasked(62, 38, r.nation == 3, 34);
  // These buttons open sub-menus and come last, because they are offered only when a button set
  // above is not hidden in the menu they open.
  r.Offer(202, MenuHasButtonInState(202, 2));
  r.Offer(204, MenuHasButtonInState(204, 2));
  r.Offer(205, KindAllowed(side, 3) && MenuHasButtonInState(205, 2));
}

void PersonRules(TRules& r) {
  const tclovek* h = r.unit;
  const bool inside = h->person.container != nullptr;
  const int32_t cls = ClassOf(h);
  StandRules(r);
  r.Tech(41, 17, r.nation == 2);
  r.Tech(35, 26, r.nation == 2);
  r.Offer(53, h->person.cargoAmount > 0);
  r.Offer(18, true);
  // Both buttons are offered together and their values are opposite, so exactly one shows the
  // current posture.
  r.at(18).value = !h->person.crawl;
  r.Offer(19, true);
  r.at(19).value = h->person.crawl;
  r.Tech(215, 16, r.nation == 1 && !inside && h->action != 43);
  // The side flag is tested only after the technology made the button available; otherwise text
  // 437 would replace the research hint.
  if (r.at(215).state == kIconAvailable && !SideFlag(r.side, 0)) Set(r.at(215), kIconDisabled, GetText(437));
  r.Tech(36, 38, r.nation == 3);
  const bool pair = r.nation == 3;
  if (!pair) {
    Set(r.at(71), kIconHidden);
  } else if (Known(r.side, 22) && Known(r.side, 23)) {
    // Both technologies are needed. The hint names the first one missing: 22 if it is unknown,
    // else 23.
    Set(r.at(71), kIconAvailable);
  } else if (TechAllowed(r.side, 22) && TechAllowed(r.side, 23)) {
    Set(r.at(71), kIconDisabled, ResearchHint(Known(r.side, 22) ? 23 : 22));
  } else {
    Set(r.at(71), kIconHidden);
  }
  r.Tech(34, 33, r.nation == 3);
  r.Tech(20, 42, r.nation == 2 && !inside);
  // Buttons 21 and 22 swap on the charge. With charge 0 the first is offered; a queued 'p' task
  // with param1 1 makes it 99 in the copy and the second appears; a queued '*' task sets it back
  // to 0.
  const bool placed = h->person.charge > 0;
  r.Tech(21, 18, r.nation == 2 && !inside && !placed);
  r.Tech(22, 18, r.nation == 2 && !inside && placed);
  r.Tech(16, 29, cls == 9);
  r.Tech(17, 28, cls == 9);
  r.Tech(13, 13, cls == 5);
  r.Offer(14, false);
  r.Tech(27, 1, cls == 4 && !inside);
  r.Offer(28, cls == 11);
  // otherA set to 1 hides button 48 and set to 2 hides 49, so a person of class 11 is offered the
  // choice it does not have yet.
  r.Offer(48, cls == 11 && h->person.otherA != 1);
  r.Offer(49, cls == 11 && h->person.otherA != 2);
}

// Once the list is full, further marks are dropped silently. A pair is a hex (x, y), or a negative
// first number with a unit number behind it; MarkOtherUnits notices a full list by the unchanged
// count.
void AddMark(int32_t a, int32_t b) {
  TTaskTargetMarks& m = TaskTargetMarks();
  if (m.count < int32_t(m.marks.size())) m.marks[size_t(m.count++)] = {a, b};
}
void AddUnitMark(const tclovek* u) {
  if (u) AddMark(-1, u->id);
}
// The position (0, 0) counts as no hex, which leaves out tasks without a place.
void AddHexMark(int32_t x, int32_t y) {
  if ((x != 0 || y != 0) && IsHexOnMap(x, y)) AddMark(x, y);
}
// A task aims at its target unit, else at its hex.
void AddTaskMark(const TTaskNode& t) {
  if (t.target)
    AddUnitMark(t.target);
  else
    AddHexMark(t.x, t.y);
}

// The acting unit and the copies the prediction works on.
struct TPrediction {
  pjednotka acting = nullptr;
  pjednotka person = nullptr;  // the person copy (the leader, or a vehicle's driver)
};

// The unit's current action taken as done: a building under construction stands, a person in
// training has its new class, a laboratory's research is known.
void FinishCurrentAction(pjednotka u) {
  // Queued tasks start after the current action, so the buttons must fit the unit as it will be
  // then. Clearing the action also lets a building under construction pass the usable test in
  // UpdateCommandIconStates, so its later orders can be given in advance.
  if (!u) return;
  if (u->action == 22 && IsPersonUnit(u) && u->person.otherA >= 1 && u->person.otherA <= 21)
    u->person.class_ = static_cast<uint8_t>(u->person.otherA);
  if (u->action == 26 && IsBuildingUnit(u)) MarkResearched(u->building.research);
  u->action = 0;
}

void LeaveContainer(TPrediction& p) {
  if (!p.person) return;
  // Only copies are changed: the container here is a scratch record linked by CopySelectionLeader
  // or by a queued entry. Its link to the person is cut before the person's link to it, since the
  // container is reached through the latter.
  if (const pjednotka c = p.person->person.container) {
    if (IsVehicleUnit(c) && c->vehicle.driver == p.person) c->vehicle.driver = nullptr;
    if (IsBuildingUnit(c)) c->building.insideCount = 0;
  }
  p.person->person.container = nullptr;
  p.acting = p.person;
}

// A person carries one kind of material, while a vehicle has a slot for each of the kinds 1 to 4.
// The amounts are set, not added: a '<' task leaves 10 with a person or 50 in a vehicle slot.
void LoadCargo(TPrediction& p, int32_t material, int32_t personAmount, int32_t vehicleAmount) {
  if (IsPersonUnit(p.acting)) {
    p.acting->person.cargoKind = material;
    p.acting->person.cargoAmount = personAmount;
  } else if (IsVehicleUnit(p.acting) && material >= 1 && material <= 4) {
    p.acting->vehicle.cargo[material] = vehicleAmount;
  }
}

void EmptyCargo(pjednotka u) {
  if (IsPersonUnit(u)) u->person.cargoAmount = 0;
  if (IsVehicleUnit(u))
    for (int32_t& c : u->vehicle.cargo) c = 0;
}

// A building turned into its upgrade type; a laboratory given a module kind (10..15) takes it as
// its first module (becoming a one-module laboratory, kind 7) or, with one already, as its second
// (kind 8).
void PredictUpgrade(pjednotka b, int32_t moduleKind) {
  if (!IsBuildingUnit(b) || !defbuildings.buildings.Contains(b->building.btype)) return;
  const int32_t kind = BuildingKind(b);
  int32_t to = defbuildings.buildings[b->building.btype].upgradedTo;
  // The old kind decides both the slot and the result: module 12 on kind 6 becomes the first
  // module and gives kind 7, on kind 7 it becomes the second and gives kind 8. Other module
  // numbers fall through to the type's normal upgrade.
  if ((kind == 6 || kind == 7) && moduleKind >= 10 && moduleKind <= 15) {
    (kind == 6 ? b->building.labKind1 : b->building.labKind2) = static_cast<uint8_t>(moduleKind);
    to = kind + 1;
  }
  // If there is no upgrade or no such type for the nation, the building keeps its type.
  const int32_t type = to >= 0 ? LookupBuildingType(to, b->nation) : 0;
  if (type > 0) b->building.btype = static_cast<uint8_t>(type);
}

// Changes only what later button rules look at. A task without a case here leaves the copies alone
// but still gets its mark from the caller.
void ApplyQueuedTask(TPrediction& p, const TTaskNode& t) {
  pjednotka person = p.person;
  const pjednotka building = IsBuildingUnit(p.acting) ? p.acting : nullptr;
  switch (t.code) {
    case '!':
      if (person && IsBuildingUnit(person->person.container)) {
        int32_t cls = t.param1;
        if (CanTrainAs(person, person->person.container, cls) && cls >= 1 && cls <= 21)
          person->person.class_ = static_cast<uint8_t>(cls);
      }
      break;
    case '*':
      if (person) person->person.charge = 0;
      break;
    case 'p':
      // The rules only test for a charge above zero, so the exact amount does not matter.
      if (person && t.param1 == 1) person->person.charge = 99;
      break;
    case 'M':
      if (person && IsBuildingUnit(person->person.container)) {
        // A person copy inside a building steps out. If the building itself was selected, there is
        // no person copy yet, so the first occupant is copied and becomes the acting unit for the
        // remaining tasks.
        LeaveContainer(p);
      } else if (!person && building && building->building.insideCount > 0 && building->building.inside[0]) {
        p.person = CopyUnitForPreview(building->building.inside[0]);
        p.person->person.container = nullptr;
        p.acting = p.person;
      }
      break;
    case 'u': case 131:
      if (person && IsBuildingUnit(person->person.container)) LeaveContainer(p);
      break;
    case 'U':
      if (person && IsVehicleUnit(person->person.container)) LeaveContainer(p);
      break;
    case '<': LoadCargo(p, t.param1, 10, 50); break;
    case 'C': case 's': {
      // A crate that is the target decides the material by its own type; otherwise the task's
      // parameter does.
      const int32_t material = t.target && t.target->kind == kKindCrate ? t.target->crateType : t.param1;
      LoadCargo(p, material, 10, 10);
      break;
    }
    case 'm': case 'v': EmptyCargo(p.acting); break;
    case 'O':
      if (person) person->person.cargoAmount = 0;
      break;
    case 'E':
      if (person && IsVehicleUnit(t.target)) {
        // From here on the vehicle acts, with the person as its driver. There is one vehicle
        // record, so a second queued entry overwrites the copy of the first vehicle.
        const pjednotka v = CopyUnitForPreview(t.target);
        v->vehicle.driver = person;
        person->person.container = v;
        p.acting = v;
      }
      break;
    case 'e':
      if (person && IsBuildingUnit(t.target)) {
        const pjednotka b = CopyUnitForPreview(t.target);
        // The person is made the only occupant and the building idle, so training and similar
        // buttons are worked out for this person alone.
        b->building.insideCount = 1;
        b->building.inside[0] = person;
        b->action = 0;
        person->person.container = b;
        p.acting = b;
      }
      break;
    case 'W':
      // The weapon number is in bits 8 to 15: a param2 of 0x1F00 gives 0x1F, which is 31.
      if (building) building->building.turretWeapon = static_cast<uint8_t>((t.param2 >> 8) & 0xFF);
      break;
    case 'b': PredictUpgrade(building, t.param1); break;
    case 'i': MarkResearched(t.param1); break;
    default: break;
  }
}

// The other units of the side with queued tasks: a separator (-2 selected, -3 not, with the unit's
// number) and their marks; a selected building's queued and current research count as known.
void MarkOtherUnits(const tclovek* leader, int32_t side) {
  TTaskTargetMarks& m = TaskTargetMarks();
  for (int32_t i = 1; i <= UnitCount; ++i) {
    const tclovek* u = UnitTable[i];
    if (!u || u == leader || !u->placed || u->side != side) continue;
    // Research running or queued in another selected building counts as known, so the same
    // technology is not offered a second time.
    if (IsBuildingUnit(u) && u->selected) {
      if (u->action == 26) MarkResearched(u->building.research);
      for (const TTaskNode* t = u->tasks; t; t = t->next)
        if (t->code == 'i') MarkResearched(t->param1);
    }
    if (!u->tasks) continue;
    const int32_t before = m.count;
    AddMark(u->selected ? -2 : -3, u->id);
    if (m.count == before) return;  // full
    int32_t steps = 0;
    for (const TTaskNode* t = u->tasks; t && steps < 1000; t = t->next, ++steps) AddTaskMark(*t);
    // Takes the separator back if no mark followed it: with 5 marks before, the separator makes 6
    // and the count returns to 5.
    if (m.count == before + 1) m.count = before;  // nothing followed the separator
  }
}

// The copies changed to their state after the leader's queued tasks, with the marks of the hexes
// and units the tasks aim at.
void PredictQueuedTasks(TPrediction& p, const tclovek* leader) {
  if (!leader || leader->side != LocalSide()) return;
  FinishCurrentAction(p.acting);
  // The person inside is a separate copy with an action of its own, such as training; when the
  // person itself acts, one call is enough.
  if (p.person != p.acting) FinishCurrentAction(p.person);
  int32_t steps = 0;
  for (const TTaskNode* t = leader->tasks; t && steps < 1000; t = t->next, ++steps) {
    ApplyQueuedTask(p, *t);
    AddTaskMark(*t);
  }
  // A repeating queue leads back to its start, so the unit is marked again at the end.
  if (FirstTaskRepeats(leader)) AddUnitMark(leader);
  // Marks up to this count belong to the leader and those after it to other units, so it must be
  // stored before MarkOtherUnits adds any.
  TaskTargetMarks().ownCount = TaskTargetMarks().count;
  MarkOtherUnits(leader, leader->side);
}

// The factory an extension building (kinds 16..25) stands at; none for any other unit.
const tclovek* ParentFactory(const tclovek* u) {
  if (!IsBuildingUnit(u)) return nullptr;
  const int32_t kind = BuildingKind(u);
  const tclovek* f = kind >= 16 && kind <= 25 ? u->building.linkedExtensions[0] : nullptr;
  return IsBuildingUnit(f) && BuildingKind(f) == 3 ? f : nullptr;
}

// The leader copied with the units linked to it: a person inside a building acts through a copy
// of the building holding only the person, one inside a vehicle through a copy of the vehicle it
// drives; a vehicle's driver is copied with it.
TPrediction CopySelectionLeader(const tclovek* leader) {
  TPrediction p;
  p.acting = CopyUnitForPreview(leader);
  if (IsPersonUnit(p.acting)) {
    p.person = p.acting;
    // Links must run between the copies. If the person's copy still pointed at the world's
    // building or vehicle, a predicted exit or entry would change the real unit.
    if (const pjednotka c = leader->person.container; IsBuildingUnit(c) || IsVehicleUnit(c)) {
      const pjednotka cc = CopyUnitForPreview(c);
      if (IsBuildingUnit(cc)) {
        cc->building.insideCount = 1;
        cc->building.inside[0] = p.person;
      } else {
        cc->vehicle.driver = p.person;
      }
      p.person->person.container = cc;
      p.acting = cc;
    }
  } else if (IsVehicleUnit(p.acting) && IsPersonUnit(leader->vehicle.driver)) {
    p.person = CopyUnitForPreview(leader->vehicle.driver);
    p.person->person.container = p.acting;
    p.acting->vehicle.driver = p.person;
  }
  return p;
}

}  // namespace

// A technology that is neither researched nor allowed to the side hides the button; disabled with
// a hint is kept for one the side can still research.
void TechIconState(int32_t tech, int32_t side, bool offered, TIconState& s) {
  if (!offered) return Set(s, kIconHidden);
  if (Known(side, tech)) return Set(s, kIconAvailable);
  if (TechAllowed(side, tech)) return Set(s, kIconDisabled, ResearchHint(tech));
  Set(s, kIconHidden);
}

void ResearchIconState(int32_t tech, int32_t side, int32_t nation, TIconState& s) {
  if (!decltype(deftech)::Contains(tech)) return Set(s, kIconHidden);
  const bool researched = Known(side, tech);
  // Level 48 disappears once it is researched and 49 is allowed; if 49 is not allowed, 48 stays
  // and shows as done for a nation that may research it.
  if (IsLevelTech(tech) && researched && TechAllowed(side, tech + 1)) return Set(s, kIconHidden);
  const bool mayHere = NationMayResearch(tech, nation);
  if (researched && mayHere) return Set(s, kIconDone);
  bool anyNation = false;
  for (int32_t n = 1; n <= 3; ++n) anyNation = anyNation || NationMayResearch(tech, n);
  if (!mayHere || researched || !TechAllowed(side, tech) || !anyNation) return Set(s, kIconHidden);
  // A requirement of 0 means none. The first unmet one supplies the hint, so the player sees one
  // missing technology at a time.
  for (int32_t i = 1; i <= 2; ++i) {
    const int32_t need = deftech[tech].requiresTech[i];
    if (need != 0 && !Known(side, need)) return Set(s, kIconDisabled, ResearchHint(need));
  }
  if (tech == kArtefactTech) {
    const bool artefact = CommandIconHooks.sideHasArtefact && CommandIconHooks.sideHasArtefact(side);
    if (!artefact) return Set(s, kIconDisabled, GetText(kNoArtefactText));
  }
  Set(s, kIconAvailable);
}

// Looks through the side's placed units for a tower, either a building of kind 36 or a vehicle
// with weapon 31, whose operator can take another vehicle. The reason names the furthest step
// reached: 467 without a tower, 468 with a tower but nobody suitable in it, 469 when the operators
// have no room left. A driver of a tower vehicle counts whatever the class.
void LinkToControlTowerState(int32_t side, TIconState& s) {
  bool tower = false, mechanics = false, free = false;
  for (int32_t i = 1; i <= UnitCount; ++i) {
    const tclovek* u = UnitTable[i];
    if (!u || !u->placed || u->side != side) continue;
    if (IsBuildingUnit(u) && BuildingKind(u) == 36) {
      tower = true;
      for (int32_t k = 0; k < u->building.insideCount && k < 16; ++k) {
        const tclovek* h = u->building.inside[k];
        if (IsPersonUnit(h) && h->person.class_ == 3) mechanics = true;
        free = free || CanControlMoreVehicles(h);
      }
    } else if (IsVehicleUnit(u) && u->vehicle.weapon == 31) {
      tower = true;
      if (u->vehicle.driver) mechanics = true;
      free = free || (u->vehicle.driver && CanControlMoreVehicles(u->vehicle.driver));
    }
  }
  if (free) return Set(s, kIconAvailable);
  Set(s, kIconDisabled, GetText(!tower ? 467 : mechanics ? 469 : 468));
}

void UpdateCommandIconStates() {
  auto& states = IconStates();
  TCommandIconResult& result = CommandIconResult();
  ++result.updates;
  const TSelectionState& sel = Selection();
  const int32_t local = LocalSide();
  result.shiftHeld = CommandIconHooks.shiftHeld && CommandIconHooks.shiftHeld();
  TPreviewRecords& records = PreviewRecords();
  TWorkingTechs& techs = WorkingTechs();
  techs.side = sel.leader ? sel.leader->side : -1;
  // Copied before the prediction, which adds its marks on top; doing it later would erase them.
  // Without a leader the side is -1 and all entries are cleared.
  for (int32_t t = 1; t <= TechCount; ++t) techs.researched[size_t(t)] = techs.side >= 0 && RuleResearched(techs.side, t);
  TTaskTargetMarks& marks = TaskTargetMarks();
  marks.count = marks.ownCount = 0;
  TPrediction p = sel.leader ? CopySelectionLeader(sel.leader) : TPrediction{};
  // An extension of a factory acts through a copy of its factory, usable while that is usable and
  // not under construction.
  const tclovek* parent = ParentFactory(p.acting);
  // The factory copy goes into the same record that held the extension, so acting keeps its
  // address but changes its contents. The parent pointer comes from the world's links and stays
  // valid.
  if (parent) p.acting = CopyUnitForPreview(parent);
  if (p.acting) AddUnitMark(p.acting);
  marks.ownCount = marks.count;
  if (result.shiftHeld) PredictQueuedTasks(p, sel.leader);
  // Read after the prediction, because queued tasks may have moved the action to another copy, for
  // example from a person to the vehicle it will enter.
  pjednotka acting = p.acting;
  const pjednotka personInside = p.person && p.person != acting && p.person->person.container == acting ? p.person : nullptr;
  bool usable = acting && IsUnitUsable(acting);
  // Replaces the general test for buildings: one that is not placed still acts if the person copy
  // is inside it, and one under construction does not act.
  if (IsBuildingUnit(acting)) usable = acting->action != 18 && (acting->placed || personInside);
  if (parent) usable = IsUnitUsable(parent) && parent->action != 18;
  if (IsVehicleUnit(acting) && personInside) usable = usable || acting->vehicle.driver == personInside;
  // A vehicle or building the person is yet to enter acts as it will with the person in it.
  if (personInside && IsPersonUnit(sel.leader) && !sel.leader->person.container) usable = acting->side == local;
  // The results name world units, because the scratch records are overwritten by the next update.
  result.acting = OriginalOf(acting);
  result.iconUnit = result.acting;
  const int32_t kind = IsBuildingUnit(acting) ? BuildingKind(acting) : 0;
  result.menu = acting ? SelectButtonMenu(IsVehicleUnit(acting), IsPersonUnit(acting), IsBuildingUnit(acting), kind,
                                          ClassRowOf(acting) ? int32_t(acting->person.class_) : 0)
                       : 0;

  // While the mouse is pending, only the two stop buttons are left; resetting the others also
  // clears their values and reasons.
  if (GameMouse().mode == kMousePending) {
    for (TIconState& s : states) s = TIconState{};
    Set(states[kStop], kIconAvailable);
    Set(states[kFortStop], kIconAvailable);
  } else {
    const bool own = acting && acting->side == local && usable;
    // Buttons of a commanded unit start as available, and the rules then hide or disable them. A
    // code that no rule touches therefore stays available.
    for (TIconState& s : states) {
      Set(s, own ? kIconAvailable : kIconHidden);
      s.value = 0;
    }
    if (acting) {
      TRules r{states, acting, acting->side, acting->nation, result.menu, result.shiftHeld};
      // Must come before the other rules, which rely on what it hides and replace some of its
      // answers.
      GeneralRules(r, own, IsArmed(acting));
      if (personInside && IsBuildingUnit(acting)) r.Offer(46, own);
      if (own) {
        if (IsBuildingUnit(acting)) BuildingRules(r);
        if (IsVehicleUnit(acting)) VehicleRules(r);
        // Weapons 13 and 52 are the ones VehicleRules treats as cranes, so such a vehicle gets the
        // building placement buttons as a person does.
        if (IsPersonUnit(acting) || (IsVehicleUnit(acting) && (acting->vehicle.weapon == 13 || acting->vehicle.weapon == 52)))
          PlacementRules(r);
        if (IsPersonUnit(acting)) PersonRules(r);
      }
    }
  }
  // For a single selected unit that is not a friend, the two buttons show its target priority: 0
  // or more sets the first value, below -1 the second, and -1 neither.
  if (!acting && sel.sole && !IsFriendOfLocalSide(sel.sole)) {
    const int32_t priority = CommandIconHooks.targetPriority ? CommandIconHooks.targetPriority(sel.sole) : 0;
    Set(states[kAttackPrior], kIconAvailable);
    Set(states[kAttackNo], kIconAvailable);
    states[kAttackPrior].value = priority >= 0;
    states[kAttackNo].value = priority < -1;
    result.menu = IsPersonUnit(sel.sole) ? 1 : IsVehicleUnit(sel.sole) ? 9 : 10;
  }
  if (!acting && CommandIconHooks.infoVehicle)
    if (const tclovek* v = CommandIconHooks.infoVehicle(); IsVehicleUnit(v)) {
      result.menu = kVehicleMenuCode;
      if (v->side == local && GameMouse().mode != kMousePending) {
        // A vehicle with control 2 shows button 212 while it has a remote driver; without one, 212
        // is hidden and 211 tells whether a tower can take it.
        if (v->vehicle.control == 2) {
          Set(states[212], v->vehicle.remoteDriver ? kIconAvailable : kIconHidden);
          if (!v->vehicle.remoteDriver) LinkToControlTowerState(local, states[211]);
        } else if (v->vehicle.control == 1 || v->vehicle.control == 4) {
          Set(states[9], v->vehicle.driver ? kIconAvailable : kIconHidden);
        }
        TechIconState(43, local, v->nation == 2, states[50]);
      }
    }
  if (sel.sole && IsSelectableDeadBody(sel.sole)) Set(states[237], kIconAvailable);
  // The copies share the task pointers of the world units, which the rules needed until now.
  // Cutting them keeps no pointer to tasks that may be gone by the next frame.
  records.CutTaskQueues();
  // Ends the use of the working technologies, so predicted research does not show in later calls
  // to Known.
  techs.side = -1;
}

pjednotka CopyUnitForPreview(const tclovek* u) {
  // Null and units of other kinds, such as crates, have no scratch record and give null, so
  // callers must be ready for that.
  if (!u || u->kind < kKindPerson || u->kind > kKindBuilding) return nullptr;
  TPreviewRecords& r = PreviewRecords();
  tclovek& copy = u->kind == kKindPerson ? r.person : u->kind == kKindVehicle ? r.vehicle : r.building;
  // A unit that already is the scratch record is returned as it stands, with its predicted
  // changes.
  if (&copy == u) return &copy;
  // The header and the tail of the unit's kind are assigned separately. Each kind has one record,
  // so copying another unit of the same kind changes what earlier returned pointers see.
  static_cast<TUnitHeader&>(copy) = static_cast<const TUnitHeader&>(*u);
  if (u->kind == kKindPerson) copy.person = u->person;
  if (u->kind == kKindVehicle) copy.vehicle = u->vehicle;
  if (u->kind == kKindBuilding) copy.building = u->building;
  return &copy;
}

}  // namespace zk
