// Built-ins of sight and fog (sources, revealing, showing and hiding areas, side groups, fog
// off), hex distances and shifts, and what stands on a hex.
#include "engine/foundation/UGameState.h"
#include "engine/script/SBuiltinKit.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/world/USight.h"
#include "engine/world/UWorldHooks.h"

#include <algorithm>

namespace zk {
namespace sightbuiltins {

// Numbers under which RegisterSightBuiltins installs the handlers. Where one handler serves
// several numbers, it compares call.index with these values to choose its behaviour.
enum : int32_t {
  kHiddenCamera = 244, kShiftX = 272, kShiftY = 273, kSee = 292, kSeeXY = 293, kSeeArea = 294,
  kGetDistUnits = 296, kGetDistUnitXY = 297, kGetDistXY = 298, kGetDistUnitArea = 299, kPlaceSeeing = 330,
  kRemoveSeeing = 331, kRevealFogArea = 332, kHideArea = 333, kShowArea = 334, kResetFog = 335,
  kGetSideFog = 342, kChangeSideFog = 343, kFogOff = 344, kSetAreaMapShow = 424, kMoveAreaXY = 425,
  kHexInfo = 428, kGetUnitNumber = 438, kFindNearestPoint = 439, kSeeGreyArea = 452, kValidHex = 488,
  kClearAllFogForSide = 520, kTurnFogOff = 537
};

// The always-visible and never-visible bias of a hex's sight counter.
constexpr int32_t kAreaBias = 16384;
// kFarUnit answers for a unit that is missing or not placed. kNoHex is where the search for the
// nearest area hex begins, so an area without hexes answers 9999.
constexpr int32_t kFarUnit = 99999, kNoHex = 9999;
// Index passed to techUpgradedValue to get the range of a hidden camera for its side.
constexpr int32_t kUpgradeCameraRange = 35;

// Sight counters, explored bits and seenBy are indexed by group, not by side, so sides with the
// same group share what they see. The side is not checked here; callers test it first.
int32_t GroupOf(int32_t side) { return sightGroup[side]; }

// Moves one coordinate n steps in direction d. A direction outside 0 to 5 gives the value back
// unchanged. With value 10, 3 steps and a table entry of -1 the answer is 7; the result is not
// tested against the map.
void ShiftBuiltin(TBuiltinCall& call) {
  const int32_t v = call.I(1), d = call.I(2), n = call.I(3);
  if (d < 0 || d > 5) return kit::Int(call, v);
  kit::Int(call, v + n * (call.index == kShiftX ? HexDX[d] : HexDY[d]));
}

// Needs a hex on the map that has environment. The map test has to stand first because HexAt is
// read right after it. Without the upgrade hook the range is 0.
void HiddenCameraBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2), side = call.I(3);
  if (IsHexOutsideMap(x, y) || !HexAt(x, y).environment || !kit::ValidSide(side)) return;
  const int32_t range = WorldRuleHooks.techUpgradedValue ? WorldRuleHooks.techUpgradedValue(kUpgradeCameraRange, side) : 0;
  AddSightSource(side, x, y, -1, range);
}

// A unit that is not placed counts as unseen, whatever its seenBy counter still holds.
void SeeBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1);
  const tclovek* u = kit::ArgUnit(call.I(2));
  kit::Bool(call, kit::ValidSide(side) && u && u->placed && u->seenBy[GroupOf(side)] > 0);
}

// A counter lowered by kAreaBias stays below zero under ordinary sources, so a hidden area reads
// as unseen here, and a raised one reads as seen without a source.
bool HexSeen(int32_t side, int32_t x, int32_t y) {
  return !IsHexOutsideMap(x, y) && HexAt(x, y).sightCount[GroupOf(side)] > 0;
}

// The side is tested before HexSeen, which uses it as an index.
void SeeXYBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1);
  kit::Bool(call, kit::ValidSide(side) && HexSeen(side, call.I(2), call.I(3)));
}

// SeeArea counts what the side sees now; SeeGreyArea also what it has explored. Both read the
// side's sight state of the simulation, never the fog drawn on this machine.
void SeeAreaBuiltin(TBuiltinCall& call) {
  // An unknown area or an invalid side leaves the count at 0, the same answer as an area of which
  // nothing is seen.
  const int32_t side = call.I(1);
  const TAreaBitmap* a = kit::AreaCells(call.I(2));
  int32_t n = 0;
  if (a && kit::ValidSide(side)) {
    const int32_t g = GroupOf(side);
    kit::ForEachAreaHex(*a, [&](int32_t x, int32_t y) {
      const HexRecord& h = HexAt(x, y);
      // A hex explored earlier whose counter is now 0 adds one for SeeGreyArea and nothing for
      // SeeArea.
      if (h.sightCount[g] > 0 || (call.index == kSeeGreyArea && (h.explored & kExploredBit[g]))) ++n;
    });
  }
  kit::Int(call, n);
}

// Serves three built-ins. For GetDistXY the first argument is a coordinate, so the unit looked up
// here is not used in that case.
void DistanceBuiltin(TBuiltinCall& call) {
  const tclovek* u = kit::ArgUnit(call.I(1));
  switch (call.index) {
    case kGetDistUnits: {
      const tclovek* v = kit::ArgUnit(call.I(2));
      return kit::Int(call, u && v && u->placed && v->placed ? HexDistanceBetweenUnits(u, v) : kFarUnit);
    }
    case kGetDistUnitXY: return kit::Int(call, u && u->placed ? HexDistance(u->x, u->y, call.I(2), call.I(3)) : kFarUnit);
    default: return kit::Int(call, HexDistance(call.I(1), call.I(2), call.I(3), call.I(4)));
  }
}

// Answers 99999 when the unit or area is missing, and otherwise the smallest distance to a hex of
// the area, at most 9999.
void GetDistUnitAreaBuiltin(TBuiltinCall& call) {
  const tclovek* u = kit::ArgUnit(call.I(1));
  const TAreaBitmap* a = kit::AreaCells(call.I(2));
  if (!u || !u->placed || !a) return kit::Int(call, kFarUnit);
  // A person inside a container is measured from the container's position, not from its own
  // coordinates.
  const tclovek* at = IsPersonUnit(u) && u->person.container ? u->person.container : u;
  int32_t best = kNoHex;
  kit::ForEachAreaHex(*a, [&](int32_t x, int32_t y) { best = std::min(best, HexDistance(at->x, at->y, x, y)); });
  kit::Int(call, best);
}

// A hex outside the map is ignored. The arguments come as x, y, side and range, while
// AddSightSource takes the side first.
void PlaceSeeingBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2);
  if (!IsHexOutsideMap(x, y)) AddSightSource(call.I(3), x, y, 0, call.I(4));
}

void RemoveSeeingBuiltin(TBuiltinCall& call) { RemoveSightSource(call.I(3), call.I(1), call.I(2)); }

// Leaves the area marked as explored without adding a sight source, so nothing has to be removed
// later as after PlaceSeeing.
void RevealFogAreaBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1);
  const TAreaBitmap* a = kit::AreaCells(call.I(2));
  if (!a || !kit::ValidSide(side)) return;
  kit::ForEachAreaHex(*a, [&](int32_t x, int32_t y) { MarkHexExplored(side, x, y); });
}

// Showing and hiding move a hex one step between hidden, normal and always seen, so that a
// second call of the same kind cannot carry the 16-bit counter over its edge.
void ShowHideAreaBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1);
  const TAreaBitmap* a = kit::AreaCells(call.I(2));
  if (!a || !kit::ValidSide(side)) return;
  const int32_t g = GroupOf(side);
  const bool show = call.index == kShowArea;
  kit::ForEachAreaHex(*a, [&](int32_t x, int32_t y) {
    HexRecord& h = HexAt(x, y);
    const int32_t c = h.sightCount[g];
    // A counter of 2 becomes 16386; a second call finds it above 8192 and leaves it. A hidden hex
    // at -16382 returns to 2, so the count of real sources survives under the bias.
    if (show && c < kAreaBias / 2) h.sightCount[g] = static_cast<int16_t>(c + kAreaBias);
    if (!show) {
      if (c > -kAreaBias / 2) h.sightCount[g] = static_cast<int16_t>(c - kAreaBias);
      // The explored bit goes even when the counter did not move, so hiding an area that is
      // already hidden still clears what was explored since.
      h.explored &= static_cast<uint8_t>(~kExploredBit[g]);
    }
  });
  // Runs once, after every hex of the area has its new counter.
  RecomputeAllSight();
}

void ResetFogBuiltin(TBuiltinCall&) { ResetFogOfWar(); }

// Gives the side's group; sides outside 1 to 8 answer 0.
void GetSideFogBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1);
  kit::Int(call, side >= 1 && side <= 8 ? sightGroup[side] : 0);
}

// Redraws what this machine shows after a change of fog or group. Both hooks are optional, and the
// fog objects are brought up to date before the view is repainted.
void RefreshFogViews() {
  if (SightHooks.refreshFogObjects) SightHooks.refreshFogObjects();
  RepaintFogForView();
  FogRefreshDisplay();
  if (auto mark = WorldBuiltinHooks().markInterfaceRefresh) mark();
}

// Puts a side into another sight group. A bad number or the group it already has returns early,
// which spares the full recomputation at the end.
void ChangeSideFogBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1), index = call.I(2);
  if (side < 1 || side > 8 || index < 1 || index > 8 || sightGroup[side] == index) return;
  sightGroup[side] = static_cast<uint8_t>(index);
  // Only the machine whose player owns this side changes its view group and drops its selection.
  if (side == LocalPlayerSide) {
    viewGroup = static_cast<uint8_t>(index);
    if (auto deselect = WorldBuiltinHooks().deselectAllUnits) deselect();
    RefreshFogViews();
  }
  // Stays outside the local branch because sight belongs to the simulation and must change alike
  // on every machine.
  RecomputeAllSight();
}

// Any argument but 0 turns the fog off, stored as mode 2. Asking for the mode already set does no
// redrawing.
void FogOffBuiltin(TBuiltinCall& call) {
  const uint8_t mode = call.I(1) != 0 ? 2 : 0;
  if (fogOff == mode) return;
  fogOff = mode;
  RefreshFogViews();
  InfoRefreshPending = true;
}

// Takes no argument and repaints even if the fog is already off. It skips the fog objects and the
// interface refresh that FogOff does; FogOff with 0 brings the fog back.
void TurnFogOffBuiltin(TBuiltinCall&) {
  fogOff = 2;
  RepaintFogForView();
  FogRefreshDisplay();
}

void SetAreaMapShowBuiltin(TBuiltinCall& call) {
  if (kit::AreaExists(call.I(1)) && call.I(2) <= 10) SetAreaMapShow(call.I(1), call.I(2));
}

void MoveAreaXYBuiltin(TBuiltinCall& call) {
  if (kit::AreaExists(call.I(1))) MoveAreaXY(call.I(1), call.I(2), call.I(3));
}

// Answers the unit's id, else -1 for environment, else 0, which stands for an empty hex as well as
// one outside the map. A unit takes precedence over environment on the same hex.
void HexInfoBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2);
  if (IsHexOutsideMap(x, y)) return kit::Int(call, 0);
  const HexRecord& h = HexAt(x, y);
  kit::Int(call, h.unit ? h.unit->id : h.environment ? -1 : 0);
}

// Unlike HexInfo it ignores environment, and it accepts only a placed unit with a positive id.
void GetUnitNumberBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2);
  const tclovek* u = IsHexOutsideMap(x, y) ? nullptr : HexAt(x, y).unit;
  kit::Int(call, u && u->placed && u->id > 0 ? u->id : 0);
}

// Reads the list as x, y pairs and returns the pair closest to the point in arguments 2 and 3.
// With {1, 1, 5, 5, 9} and the point 5, 5 the answer is {5, 5}; the lone 9 is not read.
void FindNearestPointBuiltin(TBuiltinCall& call) {
  const std::vector<int32_t> v = ListIntegers(call.L(1));
  int32_t best = -1;
  size_t at = 0;
  // Comparing i + 1 with the size keeps an empty or odd list from being read past its end.
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    const int32_t d = HexDistance(v[i], v[i + 1], call.I(2), call.I(3));
    // The strict comparison lets the earlier of two equally near points win.
    if (best < 0 || d < best) {
      best = d;
      at = i;
    }
  }
  call.result = best < 0 ? TScriptValue::EmptyList() : HexPairValue(v[at], v[at + 1]);
}

// 0 is outside the map, 1 on the map but unusable, 2 usable. The outside test comes first because
// the second test is true for both of the lower cases.
void ValidHexBuiltin(TBuiltinCall& call) {
  const int32_t x = call.I(1), y = call.I(2);
  kit::Int(call, IsHexOutsideMap(x, y) ? 0 : IsHexOutsideOrUnusable(x, y) ? 1 : 2);
}

// Walks the map row by row, as each row has its own first and last column. Does nothing without a
// current map.
void ClearAllFogForSideBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1);
  const HexGrid* g = CurrentMap;
  if (!g || !kit::ValidSide(side)) return;
  for (int32_t y = g->firstRow; y <= g->lastRow; ++y)
    for (int32_t x = g->firstCol[y]; x <= g->lastCol[y]; ++x) MarkHexExplored(side, x, y);
}

}  // namespace sightbuiltins

// Ties each number to its handler; a new built-in needs an entry in the enum and a line here.
void RegisterSightBuiltins() {
  using namespace sightbuiltins;
  RegisterBuiltinHandler(kHiddenCamera, HiddenCameraBuiltin);
  RegisterBuiltinHandler(kShiftX, ShiftBuiltin);
  RegisterBuiltinHandler(kShiftY, ShiftBuiltin);
  RegisterBuiltinHandler(kSee, SeeBuiltin);
  RegisterBuiltinHandler(kSeeXY, SeeXYBuiltin);
  RegisterBuiltinHandler(kSeeArea, SeeAreaBuiltin);
  RegisterBuiltinHandler(kSeeGreyArea, SeeAreaBuiltin);
  for (int32_t n : {kGetDistUnits, kGetDistUnitXY, kGetDistXY}) RegisterBuiltinHandler(n, DistanceBuiltin);
  RegisterBuiltinHandler(kGetDistUnitArea, GetDistUnitAreaBuiltin);
  RegisterBuiltinHandler(kPlaceSeeing, PlaceSeeingBuiltin);
  RegisterBuiltinHandler(kRemoveSeeing, RemoveSeeingBuiltin);
  RegisterBuiltinHandler(kRevealFogArea, RevealFogAreaBuiltin);
  RegisterBuiltinHandler(kHideArea, ShowHideAreaBuiltin);
  RegisterBuiltinHandler(kShowArea, ShowHideAreaBuiltin);
  RegisterBuiltinHandler(kResetFog, ResetFogBuiltin);
  RegisterBuiltinHandler(kGetSideFog, GetSideFogBuiltin);
  RegisterBuiltinHandler(kChangeSideFog, ChangeSideFogBuiltin);
  RegisterBuiltinHandler(kFogOff, FogOffBuiltin);
  RegisterBuiltinHandler(kTurnFogOff, TurnFogOffBuiltin);
  RegisterBuiltinHandler(kSetAreaMapShow, SetAreaMapShowBuiltin);
  RegisterBuiltinHandler(kMoveAreaXY, MoveAreaXYBuiltin);
  RegisterBuiltinHandler(kHexInfo, HexInfoBuiltin);
  RegisterBuiltinHandler(kGetUnitNumber, GetUnitNumberBuiltin);
  RegisterBuiltinHandler(kFindNearestPoint, FindNearestPointBuiltin);
  RegisterBuiltinHandler(kValidHex, ValidHexBuiltin);
  RegisterBuiltinHandler(kClearAllFogForSide, ClearAllFogForSideBuiltin);
}

}  // namespace zk
