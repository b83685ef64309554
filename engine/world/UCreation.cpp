/*
 * Checks and builds the units of the world: persons, crates, vehicles and buildings, with the hex
 * list helpers that describe building shapes. A request travels in a record: a CanCreate function
 * tests it and writes results back into it, such as the vehicle to board, the driver found or the
 * corrected site, and the matching Create function then reads them, so the check has to come first
 * for these to be filled in. Refusals leave their reason in a shared text. The remaining functions
 * change units in place, mostly taking them off the map around the change, and keep remote control
 * links in step.
 */
#include "engine/world/UCreation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <strings.h>

#include "engine/foundation/URandom.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/U_Map.h"
#include "engine/world/UUnitRegions.h"

namespace zk {

// Reason for the last refusal. It is empty after an accepted check, and also when a building site
// is merely occupied by units that do not rule it out, so an empty text alone does not mean
// success.
std::string CreationErrorText;
// Copied into each crate of type 2 when it is created, so a later change here affects new crates
// only.
int32_t CrateDamageValues[3] = {400, 300, 300};
// Optional callbacks. Each one is tested before it is called, so an unfilled slot skips that step
// and the rest of the creation goes on.
TCreationHooks CreationHooks;

// The record owns its shape until FillBuilding takes it and nulls the pointer; without that null
// the building's footprint would be freed here.
TBuildingCreate::~TBuildingCreate() { delete shape; }

// ---- hex lists -------------------------------------------------------------------------------

HexList* NewHexList(int32_t n) {
  // The caller owns the result. A negative count is treated as 0, and the pairs start as default
  // offsets, with count and pairs.size() equal.
  auto* l = new HexList;
  l->count = std::max(0, n);
  l->pairs.assign(static_cast<size_t>(l->count), HexOffset{});
  return l;
}

// Only the length is taken, not the offsets. A null list gives an empty one, which is why the
// rotate and offset loops never touch a null pointer.
HexList* NewHexListLike(const HexList* list) { return NewHexList(list ? list->count : 0); }

// Takes the pointer by reference and nulls it, so freeing the same variable twice does no harm.
void FreeHexList(HexList*& list) {
  delete list;
  list = nullptr;
}

// Returns a new list in the same order and leaves the source as it was, so the definition tables
// can be passed in directly.
HexList* RotateHexList(const HexList* list, int32_t dir) {
  HexList* r = NewHexListLike(list);
  for (int32_t i = 0; i < r->count; ++i) {
    int c = 0, w = 0;
    RotateHexOffset(list->pairs[i].x, list->pairs[i].y, dir, c, w);
    r->pairs[i] = {static_cast<int16_t>(c), static_cast<int16_t>(w)};
  }
  return r;
}

// The sums are narrowed to 16 bits, so the shifted offsets must stay within that range.
HexList* OffsetHexList(const HexList* list, int32_t dx, int32_t dy) {
  HexList* r = NewHexListLike(list);
  for (int32_t i = 0; i < r->count; ++i)
    r->pairs[i] = {static_cast<int16_t>(list->pairs[i].x + dx),
                   static_cast<int16_t>(list->pairs[i].y + dy)};
  return r;
}

// Keeps the order of the first list and appends what is new from the second. Since the search runs
// over the growing result, repeats inside the second list are dropped too; repeats inside the
// first stay. Null counts as empty.
HexList* UnionHexLists(const HexList* a, const HexList* b) {
  auto* r = new HexList;
  if (a) r->pairs = a->pairs;
  if (b)
    for (const HexOffset& h : b->pairs)
      if (std::find(r->pairs.begin(), r->pairs.end(), h) == r->pairs.end()) r->pairs.push_back(h);
  r->count = static_cast<int32_t>(r->pairs.size());
  return r;
}

// Collects the hexes that touch the list without belonging to it, each once. A single hex gives 6;
// two adjacent hexes give 8, since each has 5 outer neighbours and they share 2 of them.
HexList* HexListBorder(const HexList* list) {
  auto* r = new HexList;
  if (list)
    for (const HexOffset& h : list->pairs)
      for (int d = 0; d < 6; ++d) {
        const HexOffset n{static_cast<int16_t>(h.x + HexDX[d]), static_cast<int16_t>(h.y + HexDY[d])};
        if (std::find(list->pairs.begin(), list->pairs.end(), n) != list->pairs.end()) continue;
        if (std::find(r->pairs.begin(), r->pairs.end(), n) != r->pairs.end()) continue;
        r->pairs.push_back(n);
      }
  r->count = static_cast<int32_t>(r->pairs.size());
  return r;
}

// Puts x in the low 16 bits and y in the high 16, so (5, 3) becomes 3 * 65536 + 5 = 196613. The
// mask on x keeps a negative x from spilling into y: (-1, 0) becomes 65535.
int32_t PackHex(int32_t x, int32_t y) {
  return static_cast<int32_t>((static_cast<uint32_t>(x) & 0xFFFFu) | (static_cast<uint32_t>(y) << 16));
}

// The offset must be packed with PackHex. An empty or null list is an error here, not a plain
// "no", so callers must not ask about a building without a shape.
bool HexInList(int32_t packed, const HexList* list) {
  if (!list || list->count < 1 || list->count > 1000) throw std::runtime_error("Shape error (in_shape)");
  for (const HexOffset& h : list->pairs)
    if (PackHex(h.x, h.y) == packed) return true;
  return false;
}

// ---- checks ----------------------------------------------------------------------------------

namespace {

// Returns false so that a check can record its reason and leave in one statement.
bool Refuse(const std::string& text) {
  CreationErrorText = text;
  return false;
}

// Clears the text so that the reason of an earlier refusal is not taken for this one's.
bool Accept() {
  CreationErrorText.clear();
  return true;
}

// Having no map counts as being outside, so callers that test this first do not go on to read a
// hex without a map.
bool OutOrUnusable(int32_t x, int32_t y) { return !CurrentMap || IsHexOutsideOrUnusable(x, y); }

// Null for types below 1 as well as for those beyond the table, so 0 can stand for "no building".
const tdefbuilding* BuildingRow(int32_t type) {
  return (type >= 1 && decltype(defbuildings.buildings)::Contains(type)) ? &defbuildings.buildings[type]
                                                                         : nullptr;
}

const tdefchassis* ChassisRow(int32_t c) {
  return decltype(defvehicles.chassis)::Contains(c) ? &defvehicles.chassis[c] : nullptr;
}

int32_t ClassTypeOf(int32_t cls) {
  return decltype(defhuman.classes)::Contains(cls) ? defhuman.classes[cls].classType : 0;
}

// Indexed by sight group to test the explored flags of a hex. Group 0 has no bit, so no hex counts
// as explored for it.
constexpr uint8_t kExploredBits[9] = {0, 2, 4, 8, 16, 32, 64, 128, 1};

// Wraps a direction into 0 to 5, negative ones included: -1 gives -1 + 6 = 5, and 7 gives 1.
int Dir(int d) { return ((d % 6) + 6) % 6; }

bool CreationSideHasBase(int32_t side) {
  for (int i = 1; i <= BaseCount; ++i)
    if (Bases[i].side == side) return true;
  return false;
}

// The building would found a base (a depot with a negative base) that the table cannot hold.
bool BaseTableFullFor(const TBuildingCreate& rec) {
  // Only a placed depot without a given base can found one; a base of 0 or more means that nothing
  // new is needed.
  if (!rec.place || rec.base >= 0 || !IsDepotKind(BuildingTypeKind(rec.type))) return false;
  // With one base per side, a side that already has its base does not need another slot, so a full
  // table does not matter.
  if (!MultipleBasesPerSide && CreationSideHasBase(rec.side)) return false;
  return BaseCount >= kMaxBases;
}

}  // namespace

// Identifiers must be unique regardless of letter case, while an empty one may repeat. Success
// leaves the error text alone; clearing it is left to Accept at the end of the whole check.
bool CheckCreateIdent(const TCreationBlock& block) {
  if (block.ident[0] == 0) return true;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    const tclovek* u = UnitTable[id];
    if (u && strcasecmp(u->ident, block.ident) == 0)
      return Refuse(std::string("Identifier '") + block.ident + "' already used");
  }
  return true;
}

// Also decides whether the person starts inside a vehicle: one standing on the hex without a
// driver is stored in boardVehicle for CreateHuman. The field is reset first, so a reused record
// cannot board a vehicle from an earlier check.
bool CanCreateHuman(thumancreate& rec) {
  if (!CheckCreateIdent(rec)) return false;
  if (!rec.place) {
    rec.boardVehicle = nullptr;
    if (!MapLoadingFlag) rec.crawl = false;
    return Accept();
  }
  if (OutOrUnusable(rec.x, rec.y)) return Refuse("Coordinates out of map!");
  rec.boardVehicle = nullptr;
  if (pjednotka u = HexAt(rec.x, rec.y).unit) {
    if (u->kind != kKindVehicle) return Refuse("Cannot create on another object!");
    if (!RuleVehicleFreeToBoard(u)) return Refuse("Cannot enter this vehicle!");
    if (u->vehicle.control == 4 && rec.class_ != 11)
      return Refuse("Only desert warrior can ride mastodont!");
    if (!u->vehicle.driver) rec.boardVehicle = u;
  }
  return Accept();
}

namespace {

// Whether (x, y) is an entrance of a building standing around it: a crate there would shut the
// way in and out, for nobody ever moves a crate but to pick it up.
bool IsBuildingEntranceHex(int32_t x, int32_t y) {
  // Scans the hexes up to 3 away for buildings and compares their position plus each entrance
  // offset with the given hex. An entrance further than 3 from its building's centre would not be
  // found.
  for (int32_t hy = y - 3; hy <= y + 3; ++hy)
    for (int32_t hx = x - 3; hx <= x + 3; ++hx) {
      if (IsHexOutsideMap(hx, hy) || HexDistance(hx, hy, x, y) > 3) continue;
      const tclovek* b = HexAt(hx, hy).unit;
      if (!b || b->kind != kKindBuilding || !b->building.entrance) continue;
      for (const HexOffset& o : b->building.entrance->pairs)
        if (b->x + o.x == x && b->y + o.y == y) return true;
    }
  return false;
}

}  // namespace

bool CanCreateCrate(TCrateCreate& rec) {
  if (!CheckCreateIdent(rec)) return false;
  if (OutOrUnusable(rec.x, rec.y)) return Refuse("Coordinates out of map!");
  if (!CanStandOnHex(rec.x, rec.y)) return Refuse("Cannot create here!");
  // Skipped while a map loads, so crates saved on such a hex can still be restored.
  if (!MapLoadingFlag && IsBuildingEntranceHex(rec.x, rec.y)) return Refuse("Cannot create here!");
  return Accept();
}

// Besides refusing bad sites, it looks for one person standing on the hexes it visits and stores
// that person as the driver for CreateVehicle. A second person, or any other kind of unit, refuses
// the site.
bool CanCreateVehicle(TVehicleCreate& rec) {
  if (!CheckCreateIdent(rec)) return false;
  if (!rec.place) {
    rec.driver = nullptr;
    return Accept();
  }
  // The centre and its neighbours must all be usable, whatever the size of the chassis.
  for (int k = 0; k <= 6; ++k)
    if (OutOrUnusable(rec.x + HexDX[k], rec.y + HexDY[k])) return Refuse("Vehicle out of map!");
  rec.driver = nullptr;
  // Chassis 15 is looked up as 31, the same swap that CreateVehicle makes; both must agree or the
  // check would use another size than the vehicle gets.
  const tdefchassis* ch = ChassisRow(rec.chassis == 15 ? 31 : rec.chassis);
  const int32_t size = ch ? ch->unitSize : 0;
  const int rings = size == 4 ? 3 : size == 5 ? 2 : 1;
  const int d = rec.dir;
  for (int r = 1; r <= rings; ++r)
    for (int k = 0; k <= 6; ++k)
      for (int s = 1; s <= r; ++s) {
        if (rings == 3 && r == 2 && k == 1 && s == 2) return Accept();
        int x = rec.x, y = rec.y;
        if (r == 1) {
          x += HexDX[k];
          y += HexDY[k];
        } else {
          const int back = Dir(d + k), fwd = Dir(d + (s == 1 ? 2 : 3) + k);
          x += HexDX[fwd] - HexDX[back];
          y += HexDY[fwd] - HexDY[back];
        }
        // Hexes beyond the first ring have not been tested against the map edge, so those that
        // fall outside are passed over, not refused.
        if (!CurrentMap || IsHexOutsideMap(x, y)) continue;
        const HexRecord& h = HexAt(x, y);
        if (h.environment) return Refuse("Cannot create on environment!");
        pjednotka u = h.unit;
        if (!u || u == rec.driver) continue;  // a hex seen twice does not make a second driver
        if (u->kind != kKindPerson) return Refuse("Cannot create on another object!");
        // Only controls 1 and 4 accept a person, and 4 only one of class 11, so any other vehicle
        // cannot be created on top of a person.
        if (rec.control != 1 && rec.control != 4)
          return Refuse("This vehicle cannot be driven by human");
        if (rec.control == 4 && u->person.class_ != 11)
          return Refuse("This animal can be rided only by Desert Warrior");
        if (rec.driver) return Refuse("Only one man can drive a vehicle!");
        rec.driver = u;
      }
  return Accept();
}

// There are three outcomes: true, false with a reason, and false with an empty text when only
// units that may still move away are on the site. In the last case siteUsable stays true. With
// returnShape the rotated shape is left in the record, which owns it. The position and direction
// may be changed to fit a factory slot or a deposit.
bool CanCreateBuilding(TBuildingCreate& rec, bool returnShape, int32_t& code, bool checkExplored) {
  code = 0;
  rec.siteUsable = false;
  if (!CheckCreateIdent(rec)) return false;
  const tdefbuilding* row = BuildingRow(rec.type);
  if (!row) return Refuse("Building definition error: druh=" + std::to_string(rec.type));
  FreeHexList(rec.shape);
  if (!rec.place) {
    if (returnShape) rec.shape = RotateHexList(&row->shape, rec.dir);
    return Accept();
  }
  if (row->reserved != 0) return Refuse("Building shape error!");
  const int32_t kind = row->kind;
  if (!MapLoadingFlag) {
    if (kind >= 16 && kind <= 25) {
      // The search works on copies, so a failed one leaves the record's position and direction
      // untouched.
      int32_t x = rec.x, y = rec.y, dir = rec.dir;
      pjednotka f = FindExtensionSlot(x, y, dir, rec.nation, rec.side);
      if (!f) return Refuse("Cannot link extension to factory");
      rec.x = x;
      rec.y = y;
      rec.dir = static_cast<uint8_t>(dir);
      if (BuildingKind(f) == kBFactory)
        for (const tclovek* e : f->building.linkedExtensions)
          if (e && e->building.btype == rec.type) {
            // Lets the caller tell a duplicate extension from every other refusal, for which the
            // code stays 0.
            code = 444;
            return Refuse("Extension already exist");
          }
    } else if (kind == kBOilMine || kind == kBSiberiteMine) {
      const bool oil = kind == kBOilMine;
      int32_t x = rec.x, y = rec.y;
      auto nearest = oil ? NearestOilSource : NearestSiberiteSource;
      bool found = nearest(x, y, rec.side);
      // When both lab kinds are 255, a failed search for the side is repeated with side -1.
      if (!found && rec.labKind1 == 255 && rec.labKind2 == 255) found = nearest(x, y, -1);
      if (!found) return Refuse(oil ? "Oil source not found" : "Siberium source not found");
      rec.x = x;
      rec.y = y;
    }
  }
  if (BaseTableFullFor(rec)) return Refuse("Too many bases!");

  // Nobody is ignored on the site: the interface's active unit is local state, and every peer
  // must come to the same answer.
  const tclovek* ignored = nullptr;
  rec.shape = RotateHexList(&row->shape, rec.dir);
  rec.siteUsable = true;
  int32_t steep = -1;
  bool occupied = false;
  // Every refusal from here on must also drop the shape and the siteUsable flag, or the record
  // would still describe a usable site.
  auto refuse = [&](const char* text) {
    rec.siteUsable = false;
    FreeHexList(rec.shape);
    return Refuse(text);
  };
  const int32_t localGroup = RuleSightGroup(RuleLocalSide());
  for (const HexOffset& o : rec.shape->pairs) {
    const int32_t x = rec.x + o.x, y = rec.y + o.y;
    if (OutOrUnusable(x, y)) return refuse("Cannot build on map border");
    const HexRecord& h = HexAt(x, y);
    const tclovek* u = h.unit;
    // Crates other than type 4 do not hinder building; CreateBuilding destroys whatever is left on
    // the footprint.
    if (u && u != ignored && !(u->kind == kKindCrate && u->crateType != 4)) {
      occupied = true;
      // Decides between a final refusal and a site that is only occupied for now. When the shape
      // is asked for the test is stricter: the unit must also be usable and its side's attitude to
      // the builder must be 1.
      const bool hard = u->kind == kKindCrate || u->kind == kKindBuilding || u->state == 4 ||
                        (u->nation == 0 && u->side == 0) ||
                        (returnShape && (!RuleUnitUsable(u) || RuleAttitude(u->side, rec.side) != 1));
      if (hard) return refuse("Cannot build on another unit");
    }
    if (!returnShape && RuleFogOn() && checkExplored && !(h.explored & kExploredBits[localGroup]))
      return refuse("Cannot build on uknown");
    if (h.environment) return refuse("Cannot build on environment");
    if (h.ground == 4 || h.ground == 5) return refuse("Cannot build on water");
    if (!MapLoadingFlag && (h.ground == 3 || h.ground == 6)) return refuse("Cannot build on this terrain");
    // A blocked hex counts as steepness 99, so the single limit of 3 after the loop covers both
    // blocked and steep ground. The steepest hex decides for the whole site.
    steep = std::max(steep, h.blocked ? 99 : SlopeSteepness(h.slope));
  }
  if (!MapLoadingFlag && steep >= 3) return refuse("Cannot build on this terrain");
  // One reachable entrance is enough. The offsets come from the unrotated definition, so each is
  // turned by the building's direction before its hex is read.
  if (!MapLoadingFlag && !RuleDeadUnitSwitch() && row->entrances.count > 0) {
    bool ok = false;
    for (const HexOffset& o : row->entrances.pairs) {
      int c = 0, w = 0;
      RotateHexOffset(o.x, o.y, rec.dir, c, w);
      const int32_t x = rec.x + c, y = rec.y + w;
      if (!OutOrUnusable(x, y) && HexAt(x, y).blockFlags != 10) ok = true;
    }
    if (!ok) return refuse("Entrance cannot be on blocking hex");
  }
  // CreateBuilding makes its own shape when the record has none, so nothing is lost by freeing it
  // here.
  if (!returnShape) FreeHexList(rec.shape);
  if (occupied) {
    CreationErrorText.clear();
    return false;
  }
  return Accept();
}

// ---- creators --------------------------------------------------------------------------------

void AssignUnitVoice(pjednotka p) {
  // Voice 0 means not yet chosen; a voice already set is kept and draws no random number. Sex 1
  // gets odd numbers, others even ones, and nation 3 is shifted by 10: a draw of 2 for sex 1 in
  // nation 3 gives 2 * 2 + 1 + 10 = 15. Class type 6 ends with 255 in any case.
  if (!p || p->kind != kKindPerson) return;
  TPersonTail& h = p->person;
  if (h.voice == 0) {
    const int32_t r = RandomStream7(3);
    h.voice = static_cast<uint8_t>((h.sex == 1 ? 2 * r + 1 : 2 * r + 2) + (p->nation == 3 ? 10 : 0));
  }
  if (ClassTypeOf(h.class_) == 6) h.voice = 255;
}

// Outside multiplayer the answer is true even for a null unit; in multiplayer null gives false.
bool IsLocalOrSinglePlayer(const tclovek* u) {
  return !RuleMultiplayer() || (u && u->side == RuleLocalSide());
}

namespace {

// Returns a pointer so that callers can put another seed in place and restore the counter
// afterwards. The local counter serves when no hook supplies one.
int32_t* PortraitSeedCounter() {
  static int32_t own = 0;
  return CreationHooks.portraitSeedCounter ? CreationHooks.portraitSeedCounter() : &own;
}

// The colours of the person's face and its colour code: the portrait's code without its second
// character, its first digit apart.
void TakePortraitColours(pjednotka p) {
  if (!CreationHooks.portraitColours) return;
  TPersonTail& h = p->person;
  std::string code;
  CreationHooks.portraitColours(p, h.colors, code);
  // A code of "3A5B" becomes "35B", and the digit stored apart is 3. A first character that is not
  // a digit gives 0.
  if (code.size() >= 2) code.erase(1, 1);
  SetShortString(h.colorCode, code.substr(0, 8).c_str());
  h.colorDigit = !code.empty() && code[0] >= '0' && code[0] <= '9' ? static_cast<uint8_t>(code[0] - '0') : 0;
}

// The portrait of a new person and what the person takes from it. A generated face is made from
// the seed counter: a seed given in the record stands in for it while the face is made; without
// one the counter's value (1 when it is 0) is used and written back into the record.
void BuildNewPersonPortrait(pjednotka p, thumancreate& rec) {
  TPersonTail& h = p->person;
  h.portrait = nullptr;
  // Mode 2 is handled as a generated face, the same as 0.
  h.portraitMode = rec.portraitMode == 2 ? 0 : rec.portraitMode;
  h.randomSeed = rec.randomSeed;
  int32_t* counter = PortraitSeedCounter();
  const int32_t kept = *counter;
  const bool replaced = h.portraitMode == 0 && rec.randomSeed != 0;
  if (h.portraitMode == 0) {
    if (replaced) {
      *counter = rec.randomSeed;
    } else {
      if (*counter == 0) *counter = 1;
      rec.randomSeed = *counter;
    }
    h.randomSeed = rec.randomSeed;
    h.gallery.clear();
    h.face = 0;
  } else if (h.portraitMode == 1) {
    h.gallery = rec.gallery;
    h.face = rec.face;
  }
  if (CreationHooks.buildPortrait) CreationHooks.buildPortrait(p, rec.portraitObject);
  TakePortraitColours(p);
  // Puts the counter back only if a given seed stood in for it, so making a face from a known seed
  // does not shift the faces generated later. Without a given seed, any change the portrait hook
  // made to the counter stays.
  if (replaced) *counter = kept;
}

}  // namespace

void RemakePersonFace(pjednotka p, int32_t seed) {
  if (!IsPersonUnit(p) || p->person.portraitMode == 1) return;
  TPersonTail& h = p->person;
  h.randomSeed = seed;
  h.gallery.clear();
  h.face = 0;
  // Without a portrait only the new seed is recorded and no face is drawn.
  if (!h.portrait) return;
  // The face is made from the seed in place of the counter's value; the counter stays.
  int32_t* counter = PortraitSeedCounter();
  const int32_t kept = *counter;
  *counter = seed;
  h.portraitMode = 0;
  if (CreationHooks.buildPortrait) CreationHooks.buildPortrait(p, nullptr);
  TakePortraitColours(p);
  *counter = kept;
}

// Builds the person in dependent steps: skills, portrait, statistics, experience of missed
// missions, and last the place on the map or in a vehicle. Returns null, with nothing further
// done, when no unit record could be made.
pjednotka CreateHuman(thumancreate& rec, bool dead) {
  pjednotka p = NewUnitRecord(rec, kKindPerson, rec.id);
  if (!p) return nullptr;
  TPersonTail& h = p->person;
  SetShortString(h.name, rec.name.c_str());
  h.sex = rec.sex;
  h.class_ = rec.class_;
  p->deadUnit = dead;
  const int32_t classType = ClassTypeOf(h.class_);
  if (classType < 1 || classType > 4) h.sex = 1;
  h.importance = rec.importance;
  int32_t aggr = rec.aggressivity;
  // The value -99 asks for a random aggressivity; any other is clamped to -50 to 50, so 80 becomes
  // 50.
  if (aggr == -99) aggr = RandomStream15(100) - 50;
  h.aggressivity = std::clamp(aggr, -50, 50);
  h.wildState = 0;
  h.tameMeter = h.fearLevel = h.comfortLevel = 0;
  h.tamer = nullptr;
  h.activeAttack = 1;
  h.stunTicks = 0;
  h.attr[1] = static_cast<int16_t>(rec.attr[0]);
  h.attr[2] = static_cast<int16_t>(rec.attr[1]);
  for (int i = 1; i <= 4; ++i) h.basicSkill[i] = static_cast<uint8_t>(rec.basicSkill[i - 1]);
  // The record's four numbers are either experience, from which the hook works out the skills, or
  // skill levels, from which it works out the experience. Levels are added to the basic skill: 8
  // with a basic 3 gives 11, cut to 10 unless noSkillCap is set.
  if (rec.isExperience) {
    for (int i = 1; i <= 4; ++i) h.experience[i] = rec.skillOrExperience[i - 1];
    if (CreationHooks.skillsFromExperience) CreationHooks.skillsFromExperience(p);
  } else {
    for (int i = 1; i <= 4; ++i) {
      int32_t level = rec.skillOrExperience[i - 1] + h.basicSkill[i];
      if (!rec.noSkillCap) level = std::min(level, 10);
      h.skill[i] = static_cast<uint8_t>(std::max(0, level));
    }
    if (CreationHooks.experienceFromSkills) CreationHooks.experienceFromSkills(p);
  }
  BuildNewPersonPortrait(p, rec);
  AssignUnitVoice(p);
  h.container = rec.boardVehicle;
  h.crawl = rec.crawl;
  h.speaker = rec.speaker;
  h.cargoKind = h.cargoAmount = h.charge = h.otherA = h.otherC = h.otherD = 0;
  h.notYetMoved = true;
  h.animLegs = true;
  h.shelterKind = 0;
  h.taskDelay = 0;
  h.remoteCount = 0;
  p->footprintKind = (h.crawl || h.class_ == 14 || h.class_ == 21) ? 2 : 1;
  p->footprint = nullptr;
  p->maxLives = 1000;
  if (CreationHooks.loadPictures) CreationHooks.loadPictures(p);
  RecomputeHumanStats(p);
  // Only a person without a name gets one. The nation and class choose the name group; characters
  // above 255 become '?', and the name stops at 30 characters.
  if (h.name[0] == 0 && WorldRuleHooks.randomName) {
    int32_t group = 1, entry = 0;
    if (p->nation == 2) group = h.class_ == 11 ? 2 : 3;
    else if (p->nation == 3) group = 4;
    else if (p->nation == 0 && classType == 6) entry = 28;
    if (const char16_t* n = WorldRuleHooks.randomName(group, h.sex, entry)) {
      std::string s;
      for (; *n && s.size() < 30; ++n) s.push_back(static_cast<char>(*n < 256 ? *n : '?'));
      SetShortString(h.name, s.c_str());
    }
  }
  const int32_t last = rec.lastMission;
  // Cleared so that using the record again does not grant the same missions twice.
  rec.lastMission = 0;
  for (int i = 1; i <= 4; ++i) h.limit[i] = -1;
  const int32_t c = RuleCampaignMission();
  // Grants experience for the missions between the person's last one and the current one, both
  // excluded: last 3 and current 7 gives missions 4, 5 and 6.
  if (last > 0 && c - 1 >= last + 1 && CreationHooks.addEventExperience)
    for (int32_t m = last + 1; m <= c - 1; ++m) CreationHooks.addEventExperience(p, m);
  h.lastMission = static_cast<uint8_t>(c);
  // The limits stay at -1 in multiplayer and outside a campaign.
  if (!RuleMultiplayer() && c > 0 && WorldRuleHooks.campaignLimit)
    for (int i = 1; i <= 4; ++i) h.limit[i] = 30 * WorldRuleHooks.campaignLimit(c);
  if (rec.boardVehicle && !MapLoadingFlag) {
    p->modeX = -1;
    p->modeY = rec.boardVehicle->id;
  }
  if (p->placed) {
    pjednotka v = h.container;
    // A person who boards is not put on the map; the vehicle gets them as driver and takes their
    // side, after which its statistics are worked out again.
    if (!v) {
      PutUnitOnMap(p, true);
    } else if (v->kind == kKindVehicle) {
      v->vehicle.driver = p;
      v->side = p->side;
      NoteUnitSide(v);
      if (CreationHooks.recolourVehiclePalettes) CreationHooks.recolourVehiclePalettes(v);
      RecomputeVehicleStats(v);
      if (WorldRuleHooks.repaintFog) WorldRuleHooks.repaintFog();
    }
  }
  return p;
}

pjednotka CreateVehicle(TVehicleCreate& rec) {
  pjednotka v = NewUnitRecord(rec, kKindVehicle, rec.id);
  if (!v) return nullptr;
  TVehicleTail& t = v->vehicle;
  t.chassis = static_cast<uint8_t>(rec.chassis == 15 ? 31 : rec.chassis);
  if (const tdefchassis* ch = ChassisRow(t.chassis)) {
    v->footprintKind = ch->unitSize;
    t.movementType = ch->movementType;
    t.chassisClass = ch->vehicleType;
  }
  // Chassis classes 2 and 3 have a fixed engine, control and weapon, so what the record says about
  // them is ignored.
  switch (t.chassisClass) {
    case 2: t.engine = 3; t.control = 3; t.weapon = 59; break;
    case 3: v->nation = 0; t.engine = 3; t.control = 4; t.weapon = 61; break;
    default:
      t.engine = static_cast<uint8_t>(rec.engine);
      t.control = static_cast<uint8_t>(rec.control);
      t.weapon = static_cast<uint8_t>(rec.weapon);
      break;
  }
  const tdefweapon* w = decltype(defvehicles.weapons)::Contains(t.weapon) ? &defvehicles.weapons[t.weapon] : nullptr;
  t.turretKind = w ? w->rotateType : 0;
  t.headings = t.movementType == 4 ? 24 : t.chassisClass == 2 ? 36 : 16;
  t.vehB = 1;
  v->maxLives = 1000;
  t.driverTick = 0;
  t.driver = rec.driver;
  t.remoteDriver = nullptr;
  for (auto& c : t.cargo) c = 0;
  int32_t capacity = 0;
  if (t.engine == 1) capacity = 100000;
  if (t.engine == 2) capacity = 10000;
  t.fuelMax = capacity;
  // Fuel of 0 or more is a percentage of the tank, a negative value an absolute amount: with
  // engine 2, 50 gives 50 * 10000 / 100 = 5000, and -250 gives 250. Engines without a tank get 1,
  // so they never start out of fuel.
  if (capacity > 0) t.fuel = rec.fuel >= 0 ? rec.fuel * capacity / 100 : -rec.fuel;
  else t.fuel = 1;
  t.outOfFuel = t.fuel == 0;
  const bool firm = t.turretKind == 1 || t.turretKind == 3 || t.turretKind == 4;
  // Turret directions run in 36 steps against the body's 6, hence the factor 6: direction 4 gives
  // 24. Other turrets start at 0.
  v->turretDir = static_cast<int8_t>((firm || t.chassisClass == 2) ? v->dir * 6 : 0);
  t.weaponDestDir = v->turretDir;
  t.animOn = true;
  t.animFrame = 0;
  for (auto& l : t.lean) l = 0;
  // The link has to be made on both sides, and the vehicle takes its driver's side before its
  // statistics are computed.
  if (t.driver) {
    v->side = t.driver->side;
    NoteUnitSide(v);
    t.driver->person.container = v;
  }
  if (CreationHooks.loadPictures) CreationHooks.loadPictures(v);
  RecomputeVehicleStats(v);
  if (v->placed) PutUnitOnMap(v, true);
  if (t.chassisClass == 2 && !MapLoadingFlag) {
    // Each row holds weapon, a, part and b in the order CreateBehemothPart takes them; the pieces
    // fill slots 1 to 9 of the owner.
    static constexpr int32_t kParts[9][4] = {{56, 1, 4, -1},  {56, 1, 14, 2},  {56, -1, 22, 1},
                                             {56, -1, 32, -2}, {57, 2, 8, 1},   {57, -2, 26, -1},
                                             {58, 0, 0, 0},    {58, 0, 12, 0},  {58, 0, 24, 0}};
    for (int i = 0; i < 9; ++i)
      t.parts[i + 1] = CreateBehemothPart(v, kParts[i][0], kParts[i][1], kParts[i][2], kParts[i][3]);
  }
  return v;
}

pjednotka CreateBehemothPart(pjednotka owner, int32_t weapon, int32_t a, int32_t part, int32_t b) {
  if (!owner) return nullptr;
  TVehicleCreate rec;
  rec.chassis = 26;
  rec.engine = 3;
  rec.control = 3;
  rec.weapon = weapon;
  rec.fuel = 100;
  rec.nation = 3;
  rec.lives = 1000;
  rec.side = owner->side;
  rec.dir = owner->dir;
  int c = 0, r = 0;
  // The offsets are given for direction 0 and turned with the owner, so the pieces keep their
  // places whichever way it faces.
  RotateHexOffset(a, b, owner->dir, c, r);
  rec.x = owner->x + c;
  rec.y = owner->y + r;
  pjednotka v = CreateVehicle(rec);
  if (!v) return nullptr;
  v->vehicle.partIndex = static_cast<uint8_t>(part);
  // Stored unsigned, so an offset of -1 is kept as 255.
  v->vehicle.partOffsetA = static_cast<uint8_t>(a);
  v->vehicle.partOffsetB = static_cast<uint8_t>(b);
  // On a part, slot 1 points back to the owner, unlike on the owner, where it holds the first
  // part.
  v->vehicle.parts[1] = owner;
  v->vehicle.weaponDestDir = static_cast<int16_t>(owner->dir * 6);
  return v;
}

pjednotka CreateDefaultVehicle(int32_t x, int32_t y, int32_t dir, int32_t side) {
  TVehicleCreate rec;
  rec.place = true;
  rec.x = x;
  rec.y = y;
  rec.dir = static_cast<uint8_t>(dir);
  rec.side = static_cast<uint8_t>(side);
  rec.chassis = 25;
  rec.nation = 3;
  rec.lives = 1000;
  rec.fuel = 100;
  // Runs the same check as any other vehicle, so a person standing there may become the driver,
  // and a refused site gives null with the reason in the error text.
  if (!CanCreateVehicle(rec)) return nullptr;
  pjednotka v = CreateVehicle(rec);
  if (v) RecomputeMoveDataAround(x, y, 3);
  return v;
}

namespace {

// Steps 2 to 9 of the building creator, shared with the detached records of a load.
void FillBuilding(pjednotka b, TBuildingCreate& rec, const tdefbuilding& row, bool shapes) {
  TBuildingTail& t = b->building;
  // From and to both equal the present position, so the new building has no movement pending.
  b->fromX = b->toX = static_cast<int16_t>(b->x);
  b->fromY = b->toY = static_cast<int16_t>(b->y);
  b->state = 4;
  b->unitMode = false;
  b->maxLives = 1000;
  b->lives = rec.lives;
  t.btype = static_cast<uint8_t>(rec.type);
  t.level = rec.level;
  b->footprintKind = row.reserved;
  if (shapes) {
    // Takes the shape over from the record, or makes one if the check did not leave it. Nulling
    // the record's pointer keeps it from being freed twice; a shape not used as the footprint is
    // deleted here.
    HexList* shape = rec.shape ? rec.shape : RotateHexList(&row.shape, b->dir);
    rec.shape = nullptr;
    if (b->footprintKind == 0) b->footprint = shape;
    else delete shape;
    t.entrance = RotateHexList(&row.entrances, b->dir);
    t.border = HexListBorder(b->footprint ? b->footprint : &row.shape);
  }
  // Turns the turret half a circle from the building's direction, in 36 steps: direction 4 gives
  // (24 + 18) % 36 = 6.
  b->turretDir = static_cast<int8_t>((b->dir * 6 + 18) % 36);
  t.mason = rec.mason;
  t.insideCount = 0;
  b->buildingChanged = true;
  for (auto& v : t.ui) v = 1;
  if (row.kind >= kBLab && row.kind <= kBFullLab) {
    t.isLab = true;
    const int32_t basic = FindNationBuildingType(9, b->nation);
    // A lab kind of 0 is replaced by the nation's own type found for 9; other values are kept.
    t.labKind1 = static_cast<uint8_t>(rec.labKind1 ? rec.labKind1 : basic);
    t.labKind2 = static_cast<uint8_t>(rec.labKind2 ? rec.labKind2 : basic);
  }
}

}  // namespace

pjednotka CreateBuilding(TBuildingCreate& rec) {
  const tdefbuilding* row = BuildingRow(rec.type);
  if (!row) throw std::runtime_error("Building definition error: druh=" + std::to_string(rec.type));
  // Tested again before a record is made, so a full base table leaves no half-built unit behind.
  if (BaseTableFullFor(rec)) {
    CreationErrorText = "Too many bases!";
    return nullptr;
  }
  pjednotka b = NewUnitRecord(rec, kKindBuilding, rec.id);
  if (!b) return nullptr;
  FillBuilding(b, rec, *row, true);
  TBuildingTail& t = b->building;
  if (!b->placed) t.base = 0;
  else if (rec.base < 0) {
    t.base = 0;
    CreateBaseForDepot(b);
  } else {
    t.base = rec.base;
  }
  const int32_t kind = row->kind;
  if (!MapLoadingFlag && (kind == kBWorkshop || kind == kBFactory || (kind >= 16 && kind <= 25)))
    LinkFactoryExtensions(b->side);
  if (CreationHooks.loadPictures) CreationHooks.loadPictures(b);
  RecomputeBuildingStats(b);
  if (CurrentMap && b->footprint) {
    // The units are gathered first and destroyed afterwards, since destroying changes the hexes
    // being read. A unit that covers several hexes is listed once. This must come before the
    // building itself is put on the map.
    std::vector<pjednotka> doomed;
    for (const HexOffset& o : b->footprint->pairs) {
      const int32_t x = b->x + o.x, y = b->y + o.y;
      if (IsHexOutsideMap(x, y)) continue;
      pjednotka u = HexAt(x, y).unit;
      if (u && u != b && std::find(doomed.begin(), doomed.end(), u) == doomed.end()) doomed.push_back(u);
    }
    for (pjednotka u : doomed) destroy_unit(u, true);
  }
  if (b->placed) PutUnitOnMap(b, true);
  t.teleportX = t.teleportY = 0;
  t.dismantle = 0;
  t.livesAtStart = b->lives;
  return b;
}

// Makes a detached record without footprint, entrances or border, and without founding a base or
// touching the map; the load has to supply these.
pjednotka CreateBuildingForLoad(TBuildingCreate& rec) {
  const tdefbuilding* row = BuildingRow(rec.type);
  if (!row) throw std::runtime_error("Building definition error: druh=" + std::to_string(rec.type));
  pjednotka b = NewDetachedBuildingRecord(rec);
  FillBuilding(b, rec, *row, false);
  return b;
}

pjednotka CreateCrate(TCrateCreate& rec) {
  // A negative id in the record is kept, and any other becomes -1.
  pjednotka c = NewUnitRecord(rec, kKindCrate, rec.id < 0 ? rec.id : -1);
  if (!c) return nullptr;
  c->ident[0] = 0;
  c->state = 4;
  c->footprintKind = 1;
  c->animState2 = rec.amount;
  c->side = 0;
  c->lives = 200;
  c->maxLives = 200;
  c->armour = 5;
  c->crateType = rec.crateType;
  int32_t dx = RandomStream15(11) - 10;
  int32_t dy = RandomStream15(11) - 10;
  // If the starting point of the drop lies off the map, it is mirrored to the opposite side of the
  // crate.
  if (!CurrentMap || IsHexOutsideMap(c->x + dx, c->y + dy)) {
    dx = -dx;
    dy = -dy;
  }
  c->dropDX = static_cast<int8_t>(dx);
  c->dropDY = static_cast<int8_t>(dy);
  if (c->crateType == 2)
    for (int i = 0; i < 3; ++i) c->damageVs[i + 1] = CrateDamageValues[i];
  c->placed = true;
  // animState3 holds the tick at which the fall ends, or -1 for none. At tick 1000 an ordinary
  // fall gives 1065; a delayed one gives 1525, and the crate stays off the map for now.
  if (!rec.fall) {
    c->animState3 = -1;
  } else if (rec.delayed) {
    c->animState3 = RuleTick() + 525;
    c->placed = false;
  } else {
    c->animState3 = RuleTick() + 65;
  }
  if (c->placed) PutUnitOnMap(c, false);
  return c;
}

// ---- changes in place ------------------------------------------------------------------------

namespace {

void RescaleArmour(pjednotka b) {
  const tdefbuilding* row = BuildingRow(b->building.btype);
  // Level 1 gives exactly the defence of the type, and a type without a definition gives 0.
  b->armour = static_cast<int32_t>(
      std::nearbyint(((b->building.level - 1) / 10 + 1) * static_cast<double>(row ? row->defense : 0)));
}

}  // namespace

// Does nothing when the type has no upgrade or the nation has no such building. The lab type
// matters only for half labs, where it sets the first kind, and full labs, where it sets the
// second.
void UpgradeBuildingType(pjednotka b, int32_t labType) {
  if (!b || b->kind != kKindBuilding) return;
  const tdefbuilding* row = BuildingRow(b->building.btype);
  if (!row || row->upgradedTo < 0) return;
  const int32_t type = FindNationBuildingType(row->upgradedTo, b->nation);
  if (type == 0) return;
  b->building.btype = static_cast<uint8_t>(type);
  RescaleArmour(b);
  b->buildingChanged = true;
  const int32_t kind = BuildingTypeKind(type);
  if (kind == kBHalfLab) b->building.labKind1 = static_cast<uint8_t>(labType);
  if (kind == kBFullLab) b->building.labKind2 = static_cast<uint8_t>(labType);
  if (CreationHooks.loadPictures) CreationHooks.loadPictures(b);
  // Remembered so that a building that was not on the map is not put there by the upgrade.
  const bool placed = b->placed;
  if (placed) TakeUnitOffMap(b, true);
  b->action = 18;
  NoteUnitAction(b);
  if (placed) PutUnitOnMap(b, true);
  RecomputeBuildingStats(b);
}

void RebuildBuildingAs(pjednotka b, int32_t type) {
  if (!b || b->kind != kKindBuilding || !BuildingRow(type)) return;
  const bool placed = b->placed;
  if (placed) TakeUnitOffMap(b, true);
  b->building.btype = static_cast<uint8_t>(type);
  b->action = 18;
  NoteUnitAction(b);
  RescaleArmour(b);
  b->buildingChanged = true;
  const int32_t kind = BuildingTypeKind(type);
  // The turret weapon must be saved here first, because the next call sets it to 0.
  b->actionDir = (kind == kBBunker || kind == kBTurret) ? b->building.turretWeapon : 0;
  // The last argument leaves the map alone, as this function has already taken the building off
  // and will put it back itself.
  ChangeUnitWeapon(b, 0, true);
  if (placed) PutUnitOnMap(b, true);
  if (CreationHooks.loadPictures) CreationHooks.loadPictures(b);
}

void ChangeUnitWeapon(pjednotka u, int32_t weapon, bool keep) {
  if (!u || (u->kind != kKindBuilding && u->kind != kKindVehicle)) return;
  const bool placed = u->placed && !keep;
  if (placed) TakeUnitOffMap(u, true);
  // Effects of the old weapon must be cleared before it is overwritten, since these tests look at
  // the unit as it is armed now.
  if (RuleDoubleLaser(u) && WorldRuleHooks.clearDoubleLaserLinks) WorldRuleHooks.clearDoubleLaserLinks(u);
  else if (RuleTimeLapser(u) && WorldRuleHooks.removeLapserField) WorldRuleHooks.removeLapserField(u);
  if (u->kind == kKindBuilding) u->building.turretWeapon = static_cast<uint8_t>(weapon);
  else u->vehicle.weapon = static_cast<uint8_t>(weapon);
  if (CreationHooks.loadPictures) CreationHooks.loadPictures(u);
  RecomputeUnitStats(u);
  if (placed) PutUnitOnMap(u, true);
}

bool LinkRemoteVehicle(pjednotka v, pjednotka ctrl) {
  if (!v || v->kind != kKindVehicle || v->vehicle.control != 2 || !ctrl) return false;
  // An earlier link is released first so that the former controller's count is corrected. It is
  // not restored if the new link fails.
  if (v->vehicle.remoteDriver) UnlinkRemoteVehicle(v);
  v->vehicle.remoteDriver = ctrl;
  bool ok = RecountRemoteLinks(ctrl);
  // The recount already includes this vehicle, so a refusal is undone by dropping the link again.
  if (!ok) v->vehicle.remoteDriver = nullptr;
  UnitsChanged = true;
  if (v->placed) {
    TakeUnitOffMap(v, true);
    RecomputeVehicleStats(v);
    PutUnitOnMap(v, true);
  } else {
    RecomputeVehicleStats(v);
  }
  return ok;
}

bool UnlinkRemoteVehicle(pjednotka v) {
  if (!v || v->kind != kKindVehicle || !v->vehicle.remoteDriver) return false;
  pjednotka ctrl = v->vehicle.remoteDriver;
  // The link is cleared before the recount, or the controller would still be counted as driving
  // this vehicle.
  v->vehicle.remoteDriver = nullptr;
  RecountRemoteLinks(ctrl);
  if (v->placed) {
    TakeUnitOffMap(v, true);
    RecomputeVehicleStats(v);
    PutUnitOnMap(v, true);
  }
  return true;
}

// Frees every placed vehicle that the given controller drives, one at a time, so the controller's
// count and each vehicle's statistics are updated at each step.
void UnlinkRemoteVehiclesOf(pjednotka p) {
  if (!p) return;
  for (int32_t id = 1; id <= UnitCount; ++id) {
    pjednotka v = UnitTable[id];
    if (v && v->kind == kKindVehicle && v->placed && v->vehicle.control == 2 &&
        v->vehicle.remoteDriver == p)
      UnlinkRemoteVehicle(v);
  }
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots CreationHookSlots() {
  const auto& h = CreationHooks;
  return {
      {"skillsFromExperience", HookSet(h.skillsFromExperience)},
      {"experienceFromSkills", HookSet(h.experienceFromSkills)},
      {"buildPortrait", HookSet(h.buildPortrait)},
      {"loadPictures", HookSet(h.loadPictures)},
      {"addEventExperience", HookSet(h.addEventExperience)},
  };
}

}  // namespace zk
