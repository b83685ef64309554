/*
 * Runs the defending commander: on the ticks its registry marks as refreshed, it sets its own
 * strength against the registered enemies and commits units until the balance is good enough.
 * Classify sorts the candidates into the sets of a TAction, and Act then spends those sets in a
 * fixed order: occupied buildings, crewed vehicles, people for empty places, and finally people
 * sent to fight. Every commitment goes through Add, which updates the balance and the enough flag
 * that stops Act. People leave their set once claimed, so nobody is used twice in one action.
 * McdPersonCost chooses between walking and driving, and GiveTasks turns that choice into orders.
 */
#include <algorithm>

#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UUpgrades.h"
#include "engine/behaviour/UWeapons.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/commanders/UMcFight.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcOrders.h"
#include "engine/commanders/UMcRegistry.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCombatValues.h"
#include "engine/world/UHexGeometry.h"

namespace zk {
namespace mcdefend {

enum : int32_t { kBBreastwork = 31, kBBunker = 32, kBTurret = 33, kBArmoury = 4, kBBarracks = 5 };

// The class group of a person, 0 for classes of no group.
int32_t ClassGroup(int32_t cls) {
  switch (cls) {
    case 1: return 1;
    case 5: case 8: case 9: return 2;
    case 3: return 3;
    case 2: case 4: return 4;
    case 11: case 15: return 5;
    case 12: case 16: case 17: return 6;
    default: return 0;
  }
}

// A place to fill: a building (or a driverless vehicle) with the route of its class change.
struct TPlace {
  pjednotka unit;
};

// Working sets of one action, built by Classify and consumed by Act, with nothing kept for the
// next tick. The group arrays are indexed by ClassGroup directly, so index 0 stays empty. A
// building stands in barracksPlaces once for each free place.
struct TAction {
  TMcDefendData* d = nullptr;
  TMcRegistryData* reg = nullptr;
  std::vector<pjednotka> inside[7], onFoot[7];  // by class group 1..6
  std::vector<pjednotka> crewed, driverless, remoteless;
  std::vector<pjednotka> occupiedBunkers, emptyBunkers, occupiedBreastworks, emptyBreastworks;
  std::vector<pjednotka> occupiedBarracks, barracksPlaces;
};

// An ordinary chassis with a weapon that reaches.
bool ArmedMannedVehicle(const tclovek* v) {
  return IsVehicleUnit(v) && v->vehicle.chassisClass == 1 && v->range > 0 && v->weaponKind != 17 &&
         v->weaponKind != 18;
}

// Whether a shooter of that weapon kind and range at the unit's place reaches a registered enemy.
bool CanFireAtEnemy(const TAction& a, pjednotka from, int32_t range) {
  for (int32_t n : a.reg->result) {
    const pjednotka e = UnitById(n);
    if (e && CanFireAt(from, e, 0, range)) return true;
  }
  return false;
}

// The class a person takes on in this building: 1 in an armoury, and in a barracks the nation's
// special class once its side has researched the technology. A barracks of nation 1 gives 5 with
// technology 12 and 1 without it.
int32_t BarracksClass(const tclovek* b) {
  if (BuildingKindOf(b) != kBBarracks) return 1;
  const int32_t side = b->side;
  if (b->nation == 1 && SideResearched(side, 12)) return 5;
  if (b->nation == 2 && SideResearched(side, 41)) return 8;
  if (b->nation == 3 && SideResearched(side, 44)) return 9;
  return 1;
}

// The reach a person of the class would have, worked out from the rule tables so that a building
// can be judged before anyone is inside. The clamp keeps the index within classes 1..21; the
// side's upgrades count only for classes 1, 5 and 9.
int32_t ClassRange(int32_t cls, int32_t side) {
  int32_t range = defhuman.classes[std::clamp(cls, 1, 21)].attacks[1].range + 1;
  if (cls == 1) range += GetTechUpgradedValue(9, side);
  if (cls == 5) range += GetTechUpgradedValue(20, side);
  if (cls == 9) range += GetTechUpgradedValue(18, side);
  return range;
}

int32_t Distance(const tclovek* a, int32_t x, int32_t y) {
  const tclovek* at = IsPersonUnit(a) && a->person.container ? a->person.container : a;
  return HexDistance(at->x, at->y, x, y);
}

// All strength enters the balance here, which keeps enough in step with it. The comparison is in
// percent and strict: with an advantage of 150 a ratio of 1.5 is not enough, while 1.6 is.
void Add(TAction& a, const TStrengthTriple& s, int32_t category) {
  AddStrengthToBalance(a.d->own, category, s);
  a.d->enough = CompareBalances(a.d->own, a.reg->enemyStrength) * 100 > a.d->advantage;
}

void AddUnit(TAction& a, const tclovek* u) {
  Add(a, UnitStrength(u), GetUnitCategory(u));
}

// Removes the person from whichever set holds it (the set's last entry takes its place).
void TakeFromSets(TAction& a, const tclovek* p) {
  for (auto* sets : {a.inside, a.onFoot})
    for (int g = 1; g <= 6; ++g) {
      auto& s = sets[g];
      const auto it = std::find(s.begin(), s.end(), p);
      if (it == s.end()) continue;
      *it = s.back();
      // Order within a set is not preserved, so code that walks a set must not remove from it
      // through this function at the same time.
      s.pop_back();
      return;
    }
}

// Occupants fight along with their host, whose strength is counted by the caller. Claiming them
// and taking them out of the sets keeps Act from sending them elsewhere or counting them again.
// Those in no set, such as drivers of armed vehicles, are only claimed.
void ClaimOccupants(TAction& a, const tclovek* host) {
  std::vector<pjednotka> crew;
  if (IsVehicleUnit(host) && host->vehicle.driver) crew.push_back(host->vehicle.driver);
  if (IsBuildingUnit(host))
    for (int i = 0; i < host->building.insideCount && i < 16; ++i)
      if (i != 5 && host->building.inside[i]) crew.push_back(host->building.inside[i]);
  for (pjednotka p : crew) {
    McClaimUnit(p);
    TakeFromSets(a, p);
  }
}

// The own building of the route's kinds that lies on the way from x to (tx, ty).
pjednotka RouteBuilding(const TMcDefendData& d, const tclovek* x, int32_t tx, int32_t ty, int32_t route) {
  if (route == 0) return nullptr;
  const tclovek* at = IsPersonUnit(x) && x->person.container ? x->person.container : x;
  const int32_t direct = HexDistance(at->x, at->y, tx, ty);
  pjednotka best = nullptr;
  int32_t bestSum = 0;
  // The passes differ only for route 2, which looks for an armoury when no barracks qualifies.
  // Routes 1 and 3 would find the same nothing again.
  for (int pass = 0; pass < 2 && !best; ++pass)
    for (int32_t n = 1; n <= UnitCount; ++n) {
      const pjednotka b = UnitById(n);
      if (!IsBuildingUnit(b) || !b->placed || b->side != d.side || !IsUnitUsable(b)) continue;
      const int32_t k = BuildingKindOf(b);
      bool wanted = false;
      if (route == 1) wanted = k == kBArmoury || k == kBBarracks;
      if (route == 2) wanted = pass == 0 ? k == kBBarracks : k == kBArmoury;
      if (route == 3) wanted = k == 2 || k == 3;
      if (!wanted) continue;
      const int32_t sum = HexDistance(at->x, at->y, b->x, b->y) + HexDistance(b->x, b->y, tx, ty);
      // The detour must add less than 25 hexes: with a direct way of 10, a building giving 34 in
      // all is accepted and one giving 35 is not. Among those accepted the shortest total wins,
      // and a tie keeps the lower unit number.
      if (sum < 25 + direct && (!best || sum < bestSum)) {
        best = b;
        bestSum = sum;
      }
    }
  return best;
}

// A unit that cannot move costs nothing to compare by: it is never cheaper than any mover.
constexpr int32_t kImmobileCost = 1000000;

// Costs are comparable times, not distances: 10 hexes at speed 20 cost 50. Driving the same 10
// hexes at speed 50 costs 1300 / 50 + 50 = 76, because of the fixed 50 per leg, so vehicles pay
// off only on longer ways. DriveCost divides by the speed and must be called only for a vehicle
// that moves.
int32_t WalkCost(int32_t dist, const tclovek* x) { return x->speed > 0 ? dist * 100 / x->speed : kImmobileCost; }
int32_t DriveCost(int32_t dist, const tclovek* v) { return dist * 130 / v->speed + 50; }

}  // namespace mcdefend

// Compares three ways to the target: mode 0 walks throughout, mode 1 drives to the class-change
// building and walks on, mode 2 drives both legs. With a person at speed 20, a vehicle at 50 and
// legs of 40 and 5 hexes, the costs are 225, 179 and 217, so mode 1 wins. Ties favour the lower
// mode.
TMcdCost McdPersonCost(const TMcDefendData& d, const tclovek* x, int32_t tx, int32_t ty, int32_t route) {
  using namespace mcdefend;
  TMcdCost out;
  const tclovek* at = IsPersonUnit(x) && x->person.container ? x->person.container : x;
  const pjednotka b = RouteBuilding(d, x, tx, ty, route);
  out.building = b;
  const pjednotka v = IsPersonUnit(x) && IsVehicleUnit(x->person.container) ? x->person.container : nullptr;
  const bool drives = v && v->speed > 0;
  int32_t ca = 0, cb = 0, cc = 0;
  if (b) {
    const int32_t d1 = HexDistance(at->x, at->y, b->x, b->y), d2 = HexDistance(b->x, b->y, tx, ty);
    ca = WalkCost(d1, x) + WalkCost(d2, x);
    if (drives) {
      cb = DriveCost(d1, v) + WalkCost(d2, x);
      cc = DriveCost(d1, v) + DriveCost(d2, v);
    }
  } else {
    ca = WalkCost(HexDistance(at->x, at->y, tx, ty), x);
    // With no building on the way mode 1 has no meaning. Giving it the walking cost makes the tie
    // fall to mode 0, so only modes 0 and 2 can come out of this branch.
    cb = ca;
    if (drives) cc = DriveCost(HexDistance(at->x, at->y, tx, ty), v);
  }
  if (!drives || (ca <= cb && ca <= cc)) {
    out.cost = ca;
    out.mode = 0;
  } else if (cb <= cc && cb <= ca) {
    out.cost = cb;
    out.mode = 1;
  } else {
    out.cost = cc;
    out.mode = 2;
  }
  return out;
}

namespace mcdefend {

// The tasks for a chosen person: out of its vehicle or building, through the building of its
// class change, into the place.
void GiveTasks(pjednotka x, const TMcdCost& c, int32_t cls, const tclovek* place) {
  const pjednotka v = IsVehicleUnit(x->person.container) ? x->person.container : nullptr;
  // While the person sits in a vehicle the old orders are cleared from the vehicle's queue,
  // otherwise from the person's own.
  const pjednotka holder = v ? v : x;
  ClearTaskQueue(holder);
  // The first task is sent with add false and the later ones with true, so the orders form one
  // sequence. The calls below must therefore stay in the order in which they are to be carried
  // out.
  bool add = false;
  auto send = [&](pjednotka u, TTaskCode code, const tclovek* target, int32_t tx, int32_t ty, int32_t par) {
    McSendTask(u, code, add, target, tx, ty, par);
    add = true;
  };
  if (v && c.mode == 0) {
    send(x, 'U', nullptr, 0, 0, 0);
    send(x, 'U', nullptr, 0, 0, 0);
  } else if (IsBuildingUnit(x->person.container)) {
    send(x, 'u', nullptr, 0, 0, 0);
  }
  const pjednotka b = c.building;
  if (b) {
    if (v && c.mode >= 1) {
      // The vehicle stops five hexes from the building along its direction and the person goes in
      // on foot. The remainder by 6 keeps the direction within the six hex directions.
      send(v, 'M', nullptr, b->x + 5 * HexDX[b->dir % 6], b->y + 5 * HexDY[b->dir % 6], 0);
      send(v, 'U', nullptr, 0, 0, 0);
    }
    send(x, 'e', b, 0, 0, 0);
    if (cls != 0 && cls != x->person.class_) send(x, '!', nullptr, 0, 0, cls);
    // Without a place the person stays in the building; FillPlaces uses this for barracks, where
    // the building itself is the place. In mode 2 the person returns to the vehicle to drive the
    // second leg.
    if (place) {
      send(x, 'u', nullptr, 0, 0, 0);
      if (v && c.mode == 2) send(x, 'E', v, 0, 0, 0);
    }
  } else if (v && c.mode < 2) {
    send(x, 'U', nullptr, 0, 0, 0);
  }
  if (place) {
    if (c.mode == 2 && v) {
      send(v, 'M', nullptr, place->x + 5 * HexDX[place->dir % 6], place->y + 5 * HexDY[place->dir % 6], 0);
      send(v, 'U', nullptr, 0, 0, 0);
    }
    send(x, IsBuildingUnit(place) ? 'e' : 'E', place, 0, 0, 0);
  }
}

// The cheapest person for the place from one group set, or from any group with a route.
pjednotka BestPerson(TAction& a, std::vector<pjednotka>* sets, int32_t group, int32_t route, const tclovek* place,
                     TMcdCost& cost, int32_t& cls) {
  pjednotka best = nullptr;
  int32_t bestGroup = 0;
  auto consider = [&](int32_t g, int32_t r) {
    for (pjednotka p : sets[g]) {
      const TMcdCost c = McdPersonCost(*a.d, p, place->x, place->y, r);
      if (!best || c.cost < cost.cost) {
        best = p;
        cost = c;
        bestGroup = g;
      }
    }
  };
  if (group > 0) {
    consider(group, 0);
  } else {
    // Groups 5 and 6 keep their class and go straight to the place, as does the group that already
    // matches the route. Route 2 leaves groups 5 and 6 out altogether. Others are costed by way of
    // a building, but go directly and unchanged if none is near enough.
    for (int32_t g = 1; g <= (route == 2 ? 4 : 6); ++g) consider(g, g >= 5 || route == 0 || g == route ? 0 : route);
  }
  if (!best) return nullptr;
  auto& s = sets[bestGroup];
  *std::find(s.begin(), s.end(), best) = s.back();
  s.pop_back();
  cls = best->person.class_;
  // The class after the change depends on the building actually found: on route 2 an armoury gives
  // class 1, while a barracks gives whatever BarracksClass allows. Callers use it both for the
  // change order and for the strength they count.
  if (cost.building) {
    if (route == 1) cls = 1;
    if (route == 2) cls = BuildingKindOf(cost.building) == kBBarracks ? BarracksClass(cost.building) : 1;
    if (route == 3) cls = 3;
  }
  return best;
}

// Fills the places in order from a set; false when the action is to stop.
bool FillPlaces(TAction& a, std::vector<pjednotka>& places, std::vector<pjednotka>* sets, int32_t group, int32_t route,
                bool toBarracks) {
  // Filled places are erased from the caller's list, so a later call with another group continues
  // with those left over. Running out of people returns true, letting Act go on to its next step;
  // only reaching enough strength returns false.
  while (!places.empty()) {
    const pjednotka place = places.front();
    TMcdCost cost;
    int32_t cls = 0;
    const pjednotka p = BestPerson(a, sets, group, route, place, cost, cls);
    if (!p) return true;
    places.erase(places.begin());
    McClaimUnit(p);
    if (toBarracks) {
      // The barracks is both the place and the building to enter, so it replaces any building on
      // the route, and the null place tells GiveTasks to leave the person inside.
      cost.building = place;
      GiveTasks(p, cost, 1, nullptr);
      cls = 1;
    } else {
      GiveTasks(p, cost, cls, place);
    }
    // Strength is counted now, while the person is still on the way, as that of the manned place
    // with the place's own lives. Waiting for arrival would make Act commit too many units.
    Add(a, CombatStrength(GetComboCombatValues(place, p, cls), place->lives), GetUnitCategory(place));
    if (a.d->enough) return false;
  }
  return true;
}

pjednotka NearestEnemy(const TAction& a, const tclovek* u) {
  pjednotka best = nullptr;
  int32_t bestD = 0;
  for (int32_t n : a.reg->result) {
    const pjednotka e = UnitById(n);
    if (!e) continue;
    const int32_t d = HexDistanceBetweenUnits(u, e);
    if (!best || d < bestD) {
      best = e;
      bestD = d;
    }
  }
  return best;
}

// Claims the unit and orders an attack on the position of its nearest enemy. People of other
// classes than 1, 5, 8, 9 and 15 are first sent to an armoury or barracks on the way, if there is
// one, and then get no attack order in this action.
void SendToFight(TAction& a, pjednotka u) {
  McClaimUnit(u);
  ClearTaskQueue(u);
  bool add = false;
  if (IsPersonUnit(u) && IsBuildingUnit(u->person.container)) {
    McSendTask(u, 'u', false);
    add = true;
  }
  const pjednotka target = NearestEnemy(a, u);
  if (!target) return;
  if (IsPersonUnit(u)) {
    const int32_t cls = u->person.class_;
    if (cls != 1 && cls != 5 && cls != 8 && cls != 9 && cls != 15)
      if (const pjednotka b = RouteBuilding(*a.d, u, target->x, target->y, 1)) {
        McSendTask(u, 'e', add, b);
        const int32_t bc = BarracksClass(b);
        if (bc != cls) McSendTask(u, '!', true, nullptr, 0, 0, bc);
        return;
      }
  }
  McSendTask(u, 'a', add, nullptr, target->x, target->y);
}

// Ranks units by how well they suit this enemy: strength against each of three kinds, weighted by
// how much of that kind the enemy has. Enemy sums 10, 0, 5 and strengths 3, 9, 2 give 30 + 0 + 10
// = 40. The products are 64-bit to avoid overflow, and equal scores keep their order.
void SortByScore(const TAction& a, std::vector<pjednotka>& list) {
  const TStrengthBalance& e = a.reg->enemyStrength;
  std::vector<std::pair<int64_t, pjednotka>> scored;
  for (pjednotka u : list) {
    const TStrengthTriple s = UnitStrength(u);
    scored.emplace_back(static_cast<int64_t>(e.rowSums[0]) * s.vs[0] + static_cast<int64_t>(e.rowSums[1]) * s.vs[1] +
                            static_cast<int64_t>(e.rowSums[2]) * s.vs[2],
                        u);
  }
  std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  for (size_t i = 0; i < list.size(); ++i) list[i] = scored[i].second;
}

void Classify(TAction& a) {
  TMcDefendData& d = *a.d;
  // The person of longest reach: empty places are asked how far they would fire with it inside.
  pjednotka best = nullptr;
  for (int32_t n : d.candidates) {
    const pjednotka u = UnitById(n);
    if (IsPersonUnit(u) && CanMcTakeUnit(d.id, u) && u->placed && u->side == d.side && (!best || u->range > best->range))
      best = u;
  }
  for (int32_t n : d.candidates) {
    const pjednotka u = UnitById(n);
    // Candidates can die, be taken by another commander or change side after creation, so all this
    // is asked anew in each action.
    if (!u || !CanMcTakeUnit(d.id, u) || !u->placed || u->side != d.side || !IsUnitCombatReady(u)) continue;
    // Every usable candidate loses its orders here, including those that Act will not need.
    ClearTaskQueue(u);
    if (IsPersonUnit(u)) {
      if (u->lives < d.retreatLivesPeople) {
        McRetreatMove(u, d.areaRetreatPeople);
        continue;
      }
      const pjednotka c = u->person.container;
      // People in an armed vehicle are left to that vehicle: its strength is counted as a whole
      // and ClaimOccupants claims the driver.
      if (ArmedMannedVehicle(c)) continue;
      const int32_t g = ClassGroup(u->person.class_);
      if (g == 0) continue;  // animals and classes of no group are not used
      (c ? a.inside : a.onFoot)[g].push_back(u);
    } else if (IsVehicleUnit(u)) {
      if (!ArmedMannedVehicle(u)) continue;
      if (u->lives < d.retreatLivesVehicles) {
        McRetreatMove(u, d.areaRetreatVehicles);
        continue;
      }
      // Control 1 needs a driver and control 2 a remote controller; without one the vehicle cannot
      // join the crewed set. Kinds 3 and 5 count as crewed as they are, and other kinds are not
      // used.
      const int32_t control = u->vehicle.control;
      if (control == 1 && !u->vehicle.driver)
        a.driverless.push_back(u);
      else if (control == 2 && !GetRemoteController(u))
        a.remoteless.push_back(u);
      else if (control == 1 || control == 2 || control == 3 || control == 5)
        a.crewed.push_back(u);
    } else if (IsBuildingUnit(u) && u->action != kActionUnderConstruction) {
      const int32_t k = BuildingKindOf(u);
      const bool occupied = u->building.insideCount > 0;
      if (k == kBBreastwork) {
        if (occupied && CanFireAtEnemy(a, u, u->range))
          a.occupiedBreastworks.push_back(u);
        else if (!occupied && best && CanFireAtEnemy(a, u, ClassRange(1, d.side)))
          a.emptyBreastworks.push_back(u);
      } else if (k == kBBunker) {
        if (CanFireAtEnemy(a, u, u->range))
          (occupied ? a.occupiedBunkers : a.emptyBunkers).push_back(u);
      } else if (k == kBTurret) {
        // A turret that reaches an enemy is filed with the occupied bunkers, so it counts at once
        // and nobody is sent to it.
        if (CanFireAtEnemy(a, u, u->range)) a.occupiedBunkers.push_back(u);
      } else if (k == kBArmoury || k == kBBarracks) {
        const int32_t cls = BarracksClass(u);
        if (!best || !CanFireAtEnemy(a, u, ClassRange(cls, d.side))) continue;
        if (occupied) a.occupiedBarracks.push_back(u);
        // One entry per free place up to five: with three inside, the building is added twice, for
        // places 4 and 5.
        for (int32_t place = u->building.insideCount + 1; place <= 5; ++place) a.barracksPlaces.push_back(u);
      }
    }
  }
}

// Steps 3 to 9 of the action; returns when the own strength is enough.
void Act(TAction& a) {
  TMcDefendData& d = *a.d;
  // Strength already in position is counted first, since it costs no movement. The check for
  // enough comes only after all occupied buildings, so their occupants are all claimed and none is
  // pulled out to fight elsewhere.
  for (pjednotka b : a.occupiedBunkers) {
    AddUnit(a, b);
    McClaimUnit(b);
    ClaimOccupants(a, b);
  }
  for (auto* list : {&a.occupiedBreastworks, &a.occupiedBarracks})
    for (pjednotka b : *list) {
      AddUnit(a, b);
      ClaimOccupants(a, b);
    }
  if (d.enough) return;
  SortByScore(a, a.crewed);
  for (pjednotka v : a.crewed) {
    SendToFight(a, v);
    AddUnit(a, v);
    ClaimOccupants(a, v);
    if (d.enough) return;
  }
  SortByScore(a, a.emptyBunkers);
  SortByScore(a, a.driverless);
  // First people fill places that suit their group, without changing class. Those on foot are
  // tried before those already inside something, and groups 1 and 2 then take each other's
  // leftover places.
  for (auto* sets : {a.onFoot, a.inside}) {
    if (!FillPlaces(a, a.emptyBunkers, sets, 1, 0, false) || !FillPlaces(a, a.emptyBreastworks, sets, 2, 0, false) ||
        !FillPlaces(a, a.barracksPlaces, sets, 2, 0, true) || !FillPlaces(a, a.emptyBunkers, sets, 2, 0, false) ||
        !FillPlaces(a, a.emptyBreastworks, sets, 1, 0, false) || !FillPlaces(a, a.barracksPlaces, sets, 1, 0, true) ||
        !FillPlaces(a, a.driverless, sets, 3, 0, false))
      return;
  }
  // The second round accepts any group for the remaining places and allows class changes where the
  // options permit. With a change switched off the route is 0 and people go in with the class they
  // have.
  for (auto* sets : {a.onFoot, a.inside}) {
    if (!FillPlaces(a, a.driverless, sets, 0, d.changeToMechanics ? 3 : 0, false)) return;
    if (!FillPlaces(a, a.emptyBunkers, sets, 0, d.changeToSoldiers ? 1 : 0, false)) return;
    if (!FillPlaces(a, a.emptyBreastworks, sets, 0, d.changeToSoldiers ? 2 : 0, false)) return;
    if (!FillPlaces(a, a.barracksPlaces, sets, 0, d.changeToSoldiers ? 1 : 0, true)) return;
  }
  // Whoever is left is sent to attack: groups 5, 2 and 1 before 6, 3 and 4, within each row those
  // on foot first. The check after every person keeps the rest free once the strength suffices.
  static constexpr int32_t kFightGroups[2][3] = {{5, 2, 1}, {6, 3, 4}};
  for (const auto& groups : kFightGroups)
    for (auto* sets : {a.onFoot, a.inside})
      for (int32_t g : groups) {
        auto& s = sets[g];
        while (!s.empty()) {
          const pjednotka p = s.front();
          s.erase(s.begin());
          SendToFight(a, p);
          AddUnit(a, p);
          if (d.enough) return;
        }
      }
}

// A plain number switches a flag, the positive value on and the negative one off. A list carries a
// value: [kMcDefAdvantage, 150] asks for 150 percent. Retreat options are tried first; lists with
// fewer than two items and unknown numbers are ignored.
void ApplyOptions(TMcDefendData& d, const std::vector<TMcArg>& options) {
  for (const TMcArg& o : options) {
    if (!o.isList) {
      if (o.value == kMcDefChangeToSoldiers || o.value == -kMcDefChangeToSoldiers) d.changeToSoldiers = o.value > 0;
      if (o.value == kMcDefChangeToMechanics || o.value == -kMcDefChangeToMechanics) d.changeToMechanics = o.value > 0;
      continue;
    }
    if (o.items.size() < 2) continue;
    if (!ApplyMcRetreatOption(d, o.items[0].value, o.items[1]) && o.items[0].value == kMcDefAdvantage)
      d.advantage = o.items[1].value;
  }
}

}  // namespace mcdefend

// The registry's defendCount rises only when the link succeeds, and FreeMcDefend gives it back
// through UnlinkMcChild.
void CreateMcDefend(int slot, const std::vector<int32_t>& units, int32_t registryId, const std::vector<TMcArg>& options) {
  auto d = std::make_shared<TMcDefendData>();
  if (TMcRegistryData* reg = LinkMcChild(slot, *d, registryId)) ++reg->defendCount;
  d->candidates = McChildUnits(*d, units, false);
  mcdefend::ApplyOptions(*d, options);
  McTable.slots[slot].defend = d;
}

void McDefendTick(int slot) {
  TMcDefendData* d = McDefendOf(slot);
  if (!d) return;
  TMcRegistryData* reg = McRegistryOf(d->registryId);
  if (!reg) {
    // The id is copied because d is not to be touched after KillMc, while the event still needs
    // it.
    const int32_t id = d->id;
    KillMc(id);
    McEvent(24, id, kMcDoneKilledByReg);
    return;
  }
  // The commander acts only when the registry's refreshCount is exactly 1; on other ticks its
  // units keep the orders they have.
  if (reg->refreshCount != 1) return;
  McBeginUnitSweep(slot);
  if (reg->enemyStrength.total > 0) {
    mcdefend::TAction a;
    a.d = d;
    a.reg = reg;
    mcdefend::Classify(a);
    // The balance and the flag must be reset before Act, or strength from the previous action
    // would count again and could stop this one at once.
    ClearBalance(d->own);
    d->enough = false;
    mcdefend::Act(a);
  }
  McEndUnitSweep(slot);
}

// Unlinking needs the data, so it comes before the reset. The null test covers a slot whose
// creation failed before CreateMcDefend stored anything.
void FreeMcDefend(int slot) {
  TMcRecord& r = McTable.slots[slot];
  if (r.defend) UnlinkMcChild(*r.defend, &TMcRegistryData::defendCount);
  r.defend.reset();
}

}  // namespace zk
