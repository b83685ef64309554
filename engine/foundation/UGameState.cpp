/*
 * Keeps the state of the running game in globals that other modules read and write directly, and
 * puts it into its start condition. InitGameState seeds the random streams and calls the Reset
 * functions; DoneGameState drops the player list and the pointers that lead out to other modules.
 * The questions about sides take the side number itself in a single-player game and search
 * MultiPlayers in a multiplayer one.
 */
#include "engine/foundation/UGameState.h"
#include "engine/foundation/UMultiplayerTables.h"

#include "engine/foundation/PLang.h"
#include "engine/foundation/URandom.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace zk {

TPointI ViewOrigin;
TSizeW ViewSize;
TSizeW AltViewSize;
bool ViewMode = false;
TMapViewLimits* MapView = nullptr;
uint8_t SideAttitudes[MaxSides][MaxSides];
uint8_t SideActive[MaxSides];
TTechState TechStates[TechCount + 1][MaxSides];
uint8_t SideAvailability[41][MaxSides];
uint8_t SideSwitch[MaxSides];
TSideSlot SideSlots15[MaxSides][15];
uint8_t SideFlagA[MaxSides];
int32_t SideNumber[MaxSides];
uint8_t SideFlagB[MaxSides];
TLinkRecord LinkTable[LinkTableSize + 1];
int LinkCount = 0;
TGameOptions GameOptions;
int InterfSide = 1;
bool ShownSides[MaxSides];
bool InfoRefreshPending = false;
bool InfoRefreshFull = false;
std::function<void(const std::u16string&, int, int)> MessageHandler;
int LocalPlayerSide = 0;
int CurrentMissionCampaign = 0;
bool IsMultiplayer = false;
std::vector<TMultiPlayerInfo> MultiPlayers;
std::function<bool(const void* unit)> IsUnitWatchedHook;
uint8_t SideGameOptions[4][MaxSides] = {};

int SideGameOptionRow(int option) {
  switch (option) {
    case 150: return 0;
    case 152: return 1;
    case 153: return 2;
    case 154: return 3;
    default: return -1;
  }
}

namespace {

// The position is counted from 1 and written only on a hit, so the caller presets its default. The
// returned pointer leads into MultiPlayers and is good only until that list changes.
const TMultiPlayerInfo* FirstPlayerOf(int side, int* position = nullptr) {
  for (size_t i = 0; i < MultiPlayers.size(); ++i) {
    if (MultiPlayers[i].side == side) {
      if (position) *position = static_cast<int>(i) + 1;
      return &MultiPlayers[i];
    }
  }
  return nullptr;
}

}  // namespace

// Mission sources come first and lose their leading character; higher indices are numbered from
// the end of that list. With two sources, "+intro" at index 0 gives "intro.src" and index 5 gives
// "3.src".
std::string GetScriptSourceName(int index, const std::vector<std::string>& missionSources) {
  const int m = static_cast<int>(missionSources.size());
  if (index >= 0 && index < m) return missionSources[index].substr(missionSources[index].empty() ? 0 : 1) + ".src";
  return std::to_string(index - m) + ".src";
}

void ClampViewport() {
  if (!MapView) return;
  // Clearing the low bit rounds down for negative origins too: 7 becomes 6 and -3 becomes -4.
  // Sizes are rounded up instead, and before the limits are applied, because the clamping uses
  // them.
  ViewOrigin.x &= ~1;
  ViewOrigin.y &= ~1;
  for (TSizeW* s : {&ViewSize, &AltViewSize}) {
    if (s->width & 1) ++s->width;
    if (s->height & 1) ++s->height;
  }
  const TRectI& r = MapView->limits[ViewMode ? 0 : 1];
  const TSizeW& size = ViewMode ? AltViewSize : ViewSize;
  // in 64 bits: an origin near the ends of the 32-bit range must not wrap past the limits
  const auto clamp = [](int32_t& origin, int32_t low, int32_t high, int32_t extent) {
    int64_t v = origin;
    if (v < low) v = low;
    // Tested last, so the high limit wins when the view is larger than the area: with limits 0 to
    // 100 and an extent of 120 the origin becomes -20.
    if (v + extent > high) v = int64_t(high) - extent;
    origin = int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  clamp(ViewOrigin.x, r.left, r.right, size.width);
  clamp(ViewOrigin.y, r.top, r.bottom, size.height);
}

TRectI GetViewRect() {
  return {ViewOrigin.x, ViewOrigin.y, ViewOrigin.x + ViewSize.width, ViewOrigin.y + ViewSize.height};
}

void ResetSideFlagTables() {
  for (int t = 0; t <= TechCount; ++t)
    for (int s = 0; s < MaxSides; ++s) TechStates[t][s] = TTechState{static_cast<uint8_t>(s == 0 ? 0 : 1), 1, 0, 0};
  // A byte fill sets each element to 1 only because the elements are single bytes; a wider type
  // would need a loop.
  std::memset(SideAvailability, 1, sizeof SideAvailability);
  std::memset(SideSwitch, 0, sizeof SideSwitch);
  std::memset(SideActive, 1, sizeof SideActive);
  for (int s = 0; s < MaxSides; ++s) {
    SideFlagA[s] = s == 0 ? 0 : 1;
    SideNumber[s] = s == 0 ? 0 : s;
    SideFlagB[s] = s == 0 ? 0 : 1;
  }
}

// Equality is tested first, so every side has 1 towards itself, side 0 included. Side 0 and any
// other side have 0 towards each other, and two different sides from 1 to 8 have 2.
void ResetSideRelations() {
  for (int a = 0; a < MaxSides; ++a)
    for (int b = 0; b < MaxSides; ++b) SideAttitudes[a][b] = a == b ? 1 : (a == 0 || b == 0) ? 0 : 2;
}

void ResetLinkTable() {
  for (auto& l : LinkTable) l = TLinkRecord{};
  LinkCount = 0;
}

void ResetSideSlots() {
  for (auto& side : SideSlots15)
    for (auto& slot : side) slot = TSideSlot{};
}

// A local side of 0 lets the messages of every side through. Without a handler the text is
// dropped.
void ShowMessageToSide(int side, const std::u16string& text, int a, int b) {
  if (LocalPlayerSide != 0 && LocalPlayerSide != side) return;
  if (MessageHandler) MessageHandler(text, a, b);
}

void ShowTextToSide(int side, int textNumber, int a, int b) { ShowMessageToSide(side, GetText(textNumber, true), a, b); }

// Merges requests into two flags. A full request upgrades a pending partial one, while a partial
// request never downgrades a pending full one. The flags stay set until the code that does the
// refresh clears them.
void RequestUnitInfoRefresh(const void* unit, bool full) {
  if (!unit || !IsUnitWatchedHook || !IsUnitWatchedHook(unit)) return;
  if (InfoRefreshPending && (InfoRefreshFull || !full)) return;
  InfoRefreshPending = true;
  if (full) InfoRefreshFull = true;
}

// This is a snapshot: run it again after LocalPlayerSide, IsMultiplayer or the player list
// changes.
void UpdateShownSides() {
  for (int s = 0; s < MaxSides; ++s) {
    bool taken = false;
    if (IsMultiplayer && s >= 1 && s <= 8) taken = FirstPlayerOf(s) != nullptr;
    ShownSides[s] = s == LocalPlayerSide || taken;
  }
}

std::string GetPlayerNamesOfSide(int side) {
  if (!IsMultiplayer) return std::to_string(side);
  std::string names;
  for (const auto& p : MultiPlayers) {
    if (p.side != side) continue;
    if (!names.empty()) names += " + ";
    names += p.name;
  }
  return names.empty() ? "-" : names;
}

// A side without a player also gives 1, so the result cannot tell that case from the first player
// in the list.
int SideToPlayerPosition(int side) {
  if (!IsMultiplayer) return side;
  int position = 1;
  return FirstPlayerOf(side, &position) ? position : 1;
}

// The stored team counts from 0 and the result from 1, which leaves 0 free to mean that the side
// has no player.
int SideToPlayerTeam(int side) {
  if (!IsMultiplayer) return side;
  const auto* p = FirstPlayerOf(side);
  return p ? p->team + 1 : 0;
}

uint8_t SidePlayerFlag(int side) {
  if (!IsMultiplayer) return 0;
  const auto* p = FirstPlayerOf(side);
  return p ? p->flag : 0;
}

uint8_t SidePlayerAttr(int side) {
  if (!IsMultiplayer) return 0;
  const auto* p = FirstPlayerOf(side);
  return p ? p->attr : 0;
}

int CurrentCampaign() { return CurrentMissionCampaign; }

// SideGameOptions, MultiPlayers, LocalPlayerSide and the hooks are not touched here and keep what
// they hold.
void InitGameState(uint32_t clockSeed) {
  RuntimeRandom.Seed = clockSeed;
  SeedRandomStreams(clockSeed);
  ViewOrigin = {};
  ViewSize = AltViewSize = {};
  ViewMode = false;
  InfoRefreshPending = InfoRefreshFull = false;
  ResetSideSlots();
  ResetSideFlagTables();
  ResetSideRelations();
  ResetLinkTable();
  GameOptions = TGameOptions{};
  CampaignQuery = CurrentCampaign;
}

void DoneGameState() {
  CampaignQuery = nullptr;
  MessageHandler = nullptr;
  MultiPlayers.clear();
  ResetMultiplayerTables();
  IsMultiplayer = false;
  // The limits are only forgotten, not freed, as they belong to someone else. ClampViewport does
  // nothing until the pointer is set again.
  MapView = nullptr;
  SideTeamMode = 2;
}

uint8_t SideTeamMode = 2;

}  // namespace zk
