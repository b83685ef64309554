// The last built-ins of the table: killed people, areas as lists, multiplayer questions, bulk
// healing, building shapes, the next-mission choice and the small video of the minimap.
#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"
#include "engine/foundation/URegTree.h"
#include "engine/script/SBuiltinKit.h"
#include "engine/script/SBuiltinSupport.h"
#include "engine/script/SFilterBuiltins.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/session/UMissionEnd.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/USpecialHexes.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace zk {

// Indexed directly by side number, so every access by side goes through kit::ValidSide first;
// there is no slot past 8. The counts are shared state that lives as long as the program, not as
// long as one script.
int32_t HumansKilled[9] = {};

void CountHumanKilled(int32_t side) {
  if (kit::ValidSide(side)) ++HumansKilled[side];
}

namespace lastbuiltins {

// These are the numbers under which the handlers are registered. TeamCountBuiltin and
// RegenerateBuiltin also branch on them through call.index, so a changed number changes behaviour
// there too. 520, 527 and 537 get no handler in RegisterLastBuiltins.
enum : int32_t {
  kGetHumansKilled = 515, kClearHumansKilled = 516, kAreaToList = 517, kIAmServer = 518, kPlayerCount = 519,
  kLooseMessage = 521, kEnemyCount = 522, kFriendsCount = 523, kTeamsCount = 524, kPlayerSideNum = 525,
  kPlayerSex = 526, kRegenerateArea = 528, kRegenerateUnits = 529, kPlayerIsSpec = 530, kIAmSpec = 531,
  kPlayerIsComp = 532, kGetBuildingShape = 533, kGetBuildingShapeEnlarge = 534,
  kRemoveBuildingShapeFromArea = 535, kSetNextMission = 536, kMiniMapVideoPlay = 538,
  kMiniMapVideoStop = 539, kMiniMapVideoIsActive = 540
};

// At this size EnlargedShape stops adding pairs and goes on with what it has; reaching the cap is
// not an error.
constexpr size_t kMaxShapePairs = 65535;

// An invalid side gives -1, which a script can tell from a valid side with 0 killed.
void GetHumansKilledBuiltin(TBuiltinCall& call) {
  const int32_t side = call.I(1);
  kit::Int(call, kit::ValidSide(side) ? HumansKilled[side] : -1);
}

void ClearHumansKilledBuiltin(TBuiltinCall&) { std::fill(std::begin(HumansKilled), std::end(HumansKilled), 0); }

// The result is two parallel lists, not a list of pairs: hexes (3,4) and (5,6) give [[3,5],[4,6]].
// An area without cells gives an empty list, while a mode other than 0 or 1 gives two empty lists
// inside one.
void AreaToListBuiltin(TBuiltinCall& call) {
  const int32_t area = call.I(1), mode = call.I(2);
  const TAreaBitmap* a = kit::AreaCells(area);
  if (!a) return void(call.result = TScriptValue::EmptyList());
  std::vector<int32_t> xs, ys;
  if (mode == 0) {
    kit::ForEachAreaHex(*a, [&](int32_t x, int32_t y) {
      xs.push_back(x);
      ys.push_back(y);
    });
  } else if (mode == 1) {
    // SpecialHexes is read from entry 1 up to and including SpecialHexCount; entry 0 is skipped.
    for (int32_t i = 1; i <= SpecialHexCount; ++i) {
      const SpecialHexEntry& e = SpecialHexes[i];
      if (kit::HexInArea(*a, e.x, e.y)) {
        xs.push_back(e.x);
        ys.push_back(e.y);
      }
    }
  }
  call.result = TScriptValue::List({kit::IntList(xs), kit::IntList(ys)});
}

// ---- multiplayer -------------------------------------------------------------------------------------

const TMultiPlayerInfo* LocalPlayer() {
  // The index is checked against the current size, so callers get nullptr rather than an entry out
  // of range. The pointer refers into MultiPlayers and must not be kept across a change of that
  // list.
  const int32_t i = MultiplayerTables.localPlayer;
  return i >= 0 && i < static_cast<int32_t>(MultiPlayers.size()) ? &MultiPlayers[static_cast<size_t>(i)] : nullptr;
}

bool Spectator(const TMultiPlayerInfo& p) { return p.flag != 0; }

// The first player that plays the side and its index; nullptr outside multiplayer or for none.
const TMultiPlayerInfo* FirstPlayerOfSide(int32_t side, int32_t* index = nullptr) {
  if (!IsMultiplayer) return nullptr;
  // The index is written only on a hit, so a caller that needs to know about a miss sets its own
  // start value or tests the pointer.
  for (size_t i = 0; i < MultiPlayers.size(); ++i)
    if (MultiPlayers[i].side == side) {
      if (index) *index = static_cast<int32_t>(i);
      return &MultiPlayers[i];
    }
  return nullptr;
}

void IAmServerBuiltin(TBuiltinCall& call) {
  auto host = WorldBuiltinHooks().isHost;
  // Evaluated left to right: outside multiplayer the hook is not called, and an unset hook answers
  // false.
  kit::Bool(call, IsMultiplayer && host && host());
}

void PlayerCountBuiltin(TBuiltinCall& call) {
  const TMultiPlayerInfo* local = LocalPlayer();
  int32_t n = 0;
  // The local player is recognised by address, which is why the loop takes references; with copies
  // he would be counted too. Without a local player every non-spectator counts.
  for (const TMultiPlayerInfo& p : MultiPlayers)
    if (&p != local && !Spectator(p)) ++n;
  kit::Int(call, n);
}

void LooseMessageBuiltin(TBuiltinCall&) {
  const TMultiPlayerInfo* local = LocalPlayer();
  if (!local || Spectator(*local)) return;
  // The text is cut twice. "Player " takes 7 characters and " was defeated" 13, so a name of up to
  // 20 fits the 40 whole; a name of 27 leaves room for " was d" only.
  const std::string text = ("Player " + local->name.substr(0, 27) + " was defeated").substr(0, 40);
  if (auto send = WorldBuiltinHooks().sendTeamMessage) send(text);
}

void TeamCountBuiltin(TBuiltinCall& call) {
  const TMultiPlayerInfo* local = LocalPlayer();
  // Without a local player the team is -1, so players with any other team number count as enemies.
  const int32_t team = local ? local->team : -1;
  int32_t n = 0;
  // Marks the foreign teams already counted, so each adds one however many players it has. With
  // the local player on team 1 and others on 2, 2 and 3, the enemy count is 3, the friend count 1
  // (himself) and the team count 2.
  bool teams[9] = {};
  for (const TMultiPlayerInfo& p : MultiPlayers) {
    if (Spectator(p)) continue;
    if (call.index == kEnemyCount && p.team != team) ++n;
    if (call.index == kFriendsCount && p.team == team) ++n;
    if (call.index == kTeamsCount && p.team != team && p.team >= 1 && p.team <= 8 && !teams[p.team]) {
      teams[p.team] = true;
      ++n;
    }
  }
  kit::Int(call, n);
}

void PlayerSideNumBuiltin(TBuiltinCall& call) { kit::Int(call, SideToPlayerPosition(call.I(1))); }

void PlayerSexBuiltin(TBuiltinCall& call) {
  // Outside multiplayer the argument itself is the answer. In multiplayer attr is shifted by one,
  // so attr 0 reads as 1 and 0 is left for a side that nobody plays.
  if (!IsMultiplayer) return kit::Int(call, call.I(1));
  const TMultiPlayerInfo* p = FirstPlayerOfSide(call.I(1));
  kit::Int(call, p ? p->attr + 1 : 0);
}

void PlayerIsSpecBuiltin(TBuiltinCall& call) {
  const TMultiPlayerInfo* p = FirstPlayerOfSide(call.I(1));
  kit::Bool(call, p && Spectator(*p));
}

void IAmSpecBuiltin(TBuiltinCall& call) {
  const TMultiPlayerInfo* local = LocalPlayer();
  kit::Bool(call, local && Spectator(*local));
}

void PlayerIsCompBuiltin(TBuiltinCall& call) {
  int32_t index = -1;
  auto computer = WorldBuiltinHooks().playerIsComputer;
  // The order matters: FirstPlayerOfSide fills index, and only after a hit is the hook asked about
  // it.
  kit::Bool(call, FirstPlayerOfSide(call.I(1), &index) && computer && computer(index));
}

// ---- lives -------------------------------------------------------------------------------------------

void RegenerateBuiltin(TBuiltinCall& call) {
  // The amount is argument 1 in both forms, but the area form has the area second and the filter
  // third, while the other has its filter second. The ids are gathered before any unit changes, so
  // healing cannot alter which units the filter picks.
  const std::vector<int32_t> ids = call.index == kRegenerateArea ? FilterUnitsInArea(call.I(2), call.L(3), &call)
                                                                  : FilterAllUnits(call.L(2), &call);
  for (int32_t id : ids)
    if (pjednotka u = kit::ArgUnit(id)) u->lives += call.I(1);
}

// ---- building shapes ---------------------------------------------------------------------------------

// Enlarging grows a shape by about six hexes a ring; past this many times the list is long full.
constexpr int32_t kMaxShapeEnlargement = 150;

// Each step keeps every pair and adds its six neighbours that are new, in order. A grid of stamps
// over the bounds the steps can reach tells in one look whether a pair is in the list already.
std::vector<HexOffset> EnlargedShape(std::vector<HexOffset> pairs, int32_t times) {
  // The {0, 0} entry carries a pair over into the next list, which starts empty at every step;
  // without it only the neighbours would remain.
  static constexpr int kAround[7][2] = {{0, 0}, {-1, 1}, {1, 1}, {-1, 0}, {-1, -1}, {1, -1}, {1, 0}};
  times = std::max(times, 1);
  // The error of the thread that asked, not of the script tick.
  if (times > kMaxShapeEnlargement)
    throw EScriptLimit{"Range check error: enlargement " + std::to_string(times) + " above " +
                       std::to_string(kMaxShapeEnlargement)};
  // The bounds below start from pairs[0], so an empty shape has to leave here.
  if (pairs.empty()) return pairs;
  int32_t x0 = pairs[0].x, x1 = x0, y0 = pairs[0].y, y1 = y0;
  for (const HexOffset& h : pairs) {
    x0 = std::min<int32_t>(x0, h.x);
    x1 = std::max<int32_t>(x1, h.x);
    y0 = std::min<int32_t>(y0, h.y);
    y1 = std::max<int32_t>(y1, h.y);
  }
  // One step moves a pair by at most one in x and in y, so a margin of `times` on each side holds
  // every pair that can arise. For x from 0 to 2 and 3 steps, x0 becomes -3 and the width 9,
  // covering -3 to 5.
  x0 -= times;
  y0 -= times;
  const int32_t width = x1 + times - x0 + 1, height = y1 + times - y0 + 1;
  // A cell holds the number of the last step that added its pair. Steps count from 1, so 0 means
  // never added, and the grid needs no clearing between steps.
  std::vector<int32_t> stamp(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  std::vector<HexOffset> next;
  for (int32_t k = 1; k <= times; ++k) {
    next.clear();
    for (const HexOffset& h : pairs)
      for (const auto& d : kAround) {
        // This leaves only the loop over the offsets; the remaining pairs each stop here at once,
        // so the list ends at the cap.
        if (next.size() >= kMaxShapePairs) break;
        const HexOffset o{static_cast<int16_t>(h.x + d[0]), static_cast<int16_t>(h.y + d[1])};
        int32_t& seen = stamp[static_cast<size_t>(o.x - x0) + static_cast<size_t>(o.y - y0) * static_cast<size_t>(width)];
        if (seen == k) continue;
        seen = k;
        next.push_back(o);
      }
    pairs.swap(next);
  }
  return pairs;
}

// The shape of a building type, enlarged `times` times when above 0, turned to the direction;
// false for a type outside 1..100.
bool TurnedShape(int32_t type, int32_t dir, int32_t times, std::vector<HexOffset>& out) {
  if (type < 1 || type > 100) return false;
  // A copy, so enlarging leaves the building table's own shape as it was.
  HexList shape = defbuildings.buildings[type].shape;
  if (times > 0) {
    shape.pairs = EnlargedShape(shape.pairs, times);
    // HexList carries its count beside the pairs, so both have to change together before the list
    // is rotated.
    shape.count = static_cast<int32_t>(shape.pairs.size());
  }
  // The returned list is owned here and deleted on return. When rotation returns null, the
  // unturned shape is used.
  std::unique_ptr<HexList> turned(RotateHexList(&shape, dir));
  out = turned ? turned->pairs : shape.pairs;
  return true;
}

void ShapeResult(TBuiltinCall& call, int32_t type, int32_t dir, int32_t times) {
  std::vector<HexOffset> pairs;
  // For a type out of range call.result is left untouched. Otherwise each hex becomes its own
  // [x,y] list, unlike the parallel lists of AreaToListBuiltin.
  if (!TurnedShape(type, dir, times, pairs)) return;
  std::vector<TScriptValue> items;
  for (const HexOffset& h : pairs) items.push_back(kit::IntList({h.x, h.y}));
  call.result = TScriptValue::List(std::move(items));
}

void GetBuildingShapeBuiltin(TBuiltinCall& call) { ShapeResult(call, call.I(1), call.I(2), 0); }

void GetBuildingShapeEnlargeBuiltin(TBuiltinCall& call) {
  // At least one ring is added even when the script passes 0 or less;
  // RemoveBuildingShapeFromAreaBuiltin passes its count unchanged, so there 0 means the plain
  // shape.
  ShapeResult(call, call.I(1), call.I(2), std::max(call.I(3), 1));
}

void RemoveBuildingShapeFromAreaBuiltin(TBuiltinCall& call) {
  std::vector<HexOffset> pairs;
  if (!TurnedShape(call.I(1), call.I(2), call.I(3), pairs)) return;
  const int32_t area = ValueAsInteger(call.V(6));
  // Has to come before the next line, which dereferences the area and its cells.
  if (!kit::AreaCells(area)) return;
  TAreaBitmap& a = *Areas[area]->cells;
  for (const HexOffset& h : pairs) {
    const int32_t x = call.I(4) + h.x, y = call.I(5) + h.y;
    // Hexes of the shape that fall outside the area are skipped, which also keeps the index within
    // the bitmap. Cells lie row by row from the area's corner: with x0 10, y0 20 and width 5, hex
    // (12,21) is cell 2 + 1 * 5 = 7.
    if (kit::HexInArea(a, x, y)) a.cells[static_cast<size_t>((x - a.x0) + (y - a.y0) * a.width)] = 0;
  }
}

// ---- mission and minimap -----------------------------------------------------------------------------

void SetNextMissionBuiltin(TBuiltinCall& call) {
  ChooseNextMission(call.I(1));
  // Choosing the next mission also sets the mission result, as a list whose first item is 1.
  WriteGameVariable(gamevar::kMissionResult, TScriptValue::List({TScriptValue::Integer(1), TScriptValue::String("")}));
}

void MiniMapVideoPlayBuiltin(TBuiltinCall& call) {
  // The video comes from the mod's own folder; a name that leaves it plays nothing.
  if (!kit::PlainFileName(call.S(1)) || ModDir.empty()) return;
  const std::string path = "mods\\" + ModDir + "\\" + call.S(1) + ".avi";
  // A missing video is passed over without a warning, and the hook is not called.
  if (!fs::FileExists(path)) return;
  if (auto play = WorldBuiltinHooks().playMiniMapVideo) play(path, call.B(2), call.B(3));
}

void MiniMapVideoStopBuiltin(TBuiltinCall&) {
  if (auto stop = WorldBuiltinHooks().stopMiniMapVideo) stop();
}

void MiniMapVideoIsActiveBuiltin(TBuiltinCall& call) {
  auto active = WorldBuiltinHooks().miniMapVideoActive;
  kit::Bool(call, active && active());
}

}  // namespace lastbuiltins

// Besides filling the handler table this clears the kill counts, so calling it during a mission
// would lose them.
void RegisterLastBuiltins() {
  using namespace lastbuiltins;
  // A script that starts counts the killed people from nothing.
  std::fill(std::begin(HumansKilled), std::end(HumansKilled), 0);
  RegisterBuiltinHandler(kGetHumansKilled, GetHumansKilledBuiltin);
  RegisterBuiltinHandler(kClearHumansKilled, ClearHumansKilledBuiltin);
  RegisterBuiltinHandler(kAreaToList, AreaToListBuiltin);
  RegisterBuiltinHandler(kIAmServer, IAmServerBuiltin);
  RegisterBuiltinHandler(kPlayerCount, PlayerCountBuiltin);
  RegisterBuiltinHandler(kLooseMessage, LooseMessageBuiltin);
  // One handler serves three numbers and tells them apart by call.index.
  for (int32_t n : {kEnemyCount, kFriendsCount, kTeamsCount}) RegisterBuiltinHandler(n, TeamCountBuiltin);
  RegisterBuiltinHandler(kPlayerSideNum, PlayerSideNumBuiltin);
  RegisterBuiltinHandler(kPlayerSex, PlayerSexBuiltin);
  RegisterBuiltinHandler(kRegenerateArea, RegenerateBuiltin);
  RegisterBuiltinHandler(kRegenerateUnits, RegenerateBuiltin);
  RegisterBuiltinHandler(kPlayerIsSpec, PlayerIsSpecBuiltin);
  RegisterBuiltinHandler(kIAmSpec, IAmSpecBuiltin);
  RegisterBuiltinHandler(kPlayerIsComp, PlayerIsCompBuiltin);
  RegisterBuiltinHandler(kGetBuildingShape, GetBuildingShapeBuiltin);
  RegisterBuiltinHandler(kGetBuildingShapeEnlarge, GetBuildingShapeEnlargeBuiltin);
  RegisterBuiltinHandler(kRemoveBuildingShapeFromArea, RemoveBuildingShapeFromAreaBuiltin);
  RegisterBuiltinHandler(kSetNextMission, SetNextMissionBuiltin);
  RegisterBuiltinHandler(kMiniMapVideoPlay, MiniMapVideoPlayBuiltin);
  RegisterBuiltinHandler(kMiniMapVideoStop, MiniMapVideoStopBuiltin);
  RegisterBuiltinHandler(kMiniMapVideoIsActive, MiniMapVideoIsActiveBuiltin);
}

}  // namespace zk
