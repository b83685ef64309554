// The shared state of a running game that many subsystems read: the view, the per-side tables,
// the game options and the questions about sides and multiplayer players. The unit and
// map-object tables live with the world model.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk {

constexpr int MaxSides = 9;        // sides 0 to 8
constexpr int TechCount = 72;      // technologies 1 to 72
constexpr int LinkTableSize = 400;

struct TPointI {
  int32_t x = 0, y = 0;
};
struct TSizeW {
  uint16_t width = 0, height = 0;
};
struct TRectI {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct TTechState {
  uint8_t flag = 0;
  uint8_t enabled = 1;
  uint8_t researched = 0;
  int32_t value = 0;
};
struct TSideSlot {
  int16_t a = 0, b = 0;
};
struct TLinkRecord {
  int32_t data[4] = {0, 0, 0, 0};
};
struct TGameOptions {
  bool autoMissionObjectives = true;
  bool permanentStandGround = false;
  bool runAwayWounded = false;
  bool runAwayNonCombat = true;
  bool runAwayVehicles = false;
};

// The map display's two scroll-limit rectangles (the first one in the alternative view mode).
struct TMapViewLimits {
  TRectI limits[2];
};

extern TPointI ViewOrigin;
extern TSizeW ViewSize;
extern TSizeW AltViewSize;
extern bool ViewMode;
extern TMapViewLimits* MapView;

extern uint8_t SideAttitudes[MaxSides][MaxSides];
extern uint8_t SideActive[MaxSides];
extern TTechState TechStates[TechCount + 1][MaxSides];
extern uint8_t SideAvailability[41][MaxSides];
extern uint8_t SideSwitch[MaxSides];
extern TSideSlot SideSlots15[MaxSides][15];
// Three arrays of sides 1 to 8 (element 0 unused): a flag, the side's own number, a flag.
extern uint8_t SideFlagA[MaxSides];
extern int32_t SideNumber[MaxSides];
extern uint8_t SideFlagB[MaxSides];
extern TLinkRecord LinkTable[LinkTableSize + 1];
extern int LinkCount;
extern TGameOptions GameOptions;
extern int InterfSide;
extern bool ShownSides[MaxSides];
extern bool InfoRefreshPending;
extern bool InfoRefreshFull;
extern std::function<void(const std::u16string&, int, int)> MessageHandler;

// The local player's side (0 when there is none) and the campaign of the current mission; set
// by the session.
extern int LocalPlayerSide;
extern int CurrentMissionCampaign;

// The multiplayer player list, kept by the multiplayer session.
struct TMultiPlayerInfo {
  int side = 0;
  std::string name;
  uint8_t team = 0, flag = 0, attr = 0;
};
extern bool IsMultiplayer;
extern std::vector<TMultiPlayerInfo> MultiPlayers;
// Which units the info panel shows (the selected one and the second watched one).
extern std::function<bool(const void* unit)> IsUnitWatchedHook;

// The mission's source names (each with a leading "+") and the number of library sources.
std::string GetScriptSourceName(int index, const std::vector<std::string>& missionSources);

void ClampViewport();
TRectI GetViewRect();
void ResetSideFlagTables();
void ResetSideRelations();
void ResetLinkTable();
void ResetSideSlots();
void ShowMessageToSide(int side, const std::u16string& text, int a, int b);
void ShowTextToSide(int side, int textNumber, int a, int b);
void RequestUnitInfoRefresh(const void* unit, bool full);
void UpdateShownSides();
std::string GetPlayerNamesOfSide(int side);
int SideToPlayerPosition(int side);
int SideToPlayerTeam(int side);
uint8_t SidePlayerFlag(int side);
uint8_t SidePlayerAttr(int side);
int CurrentCampaign();

// Module start-up: seeds the random streams from `clockSeed` and sets every table to its start
// value; installs the campaign query of the language texts.
void InitGameState(uint32_t clockSeed);
void DoneGameState();

// The game-wide team mode: while it is 2 (its start value) every side counts as sharing the local
// player's team; otherwise the teams of the multiplayer tables decide.
extern uint8_t SideTeamMode;

// The standing behaviour options of each side, rows in option order 150 (permanent stand ground),
// 152 (run away when wounded), 153 (run away non-combat units), 154 (run away with vehicles); set
// by the side-option order, zeroed by the session's data start-up.
extern uint8_t SideGameOptions[4][MaxSides];
// The row of SideGameOptions for option 150, 152, 153 or 154; -1 for any other.
int SideGameOptionRow(int option);

}  // namespace zk
