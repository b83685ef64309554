// The command buttons: the fixed table of the 239 button definitions (a row's code is its action
// number), the 68 button menus that decide which buttons a unit offers, the research order, the
// places and icons Buttons.txt gives the buttons, and the lookups built on them.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "engine/world/UUnitTable.h"

namespace zk {

constexpr int kButtonDefCount = 239;
constexpr int kButtonMenuCount = 68;
constexpr int kResearchButtonCount = 72;
constexpr uint8_t kRootMenu = 69;  // the character "E"

struct TIconState {
  uint8_t state = 0;  // 0 not offered, 1 offered (the command-icon state sets 0..3)
  std::u16string reason;
  uint8_t value = 0;
};

struct TButtonDef {
  uint8_t code = 0;
  int32_t technology = 0;  // research buttons: 1..72
  std::string name;
  TIconState iconState;
  int32_t x = 0, y = 0, width = 0, height = 0;  // place in the command panel, from Buttons.txt
  int32_t opensMenu = 0;
  int32_t hintText = 0;
  int32_t secondText = 0;  // research buttons: the hint while the technology is still to come
  int32_t iconNumber = 0;
};

// A set of button codes 0..239.
using TButtonSet = std::bitset<240>;

struct TButtonMenu {
  uint8_t code = 0;
  std::string name;
  uint8_t parentCode = 0;
  TButtonSet ownButtons;
  TButtonSet baseButtons;  // offered only by the menu a chain starts at
  uint16_t flags = 0;
};

extern std::array<TButtonDef, kButtonDefCount> ButtonDefs;
extern const std::array<TButtonMenu, kButtonMenuCount>& ButtonMenus;
// Indexed by technology 1..72 (entry 0 unused).
extern const std::array<uint8_t, kResearchButtonCount + 1> ResearchButtonOrder;

// Every place, icon number and icon state back to their start (0).
void ResetButtonDefs();
// Reads "Interface\Buttons.txt" into the table; a missing file or a line whose numbers cannot be
// read raises EInOutError.
void LoadButtonsTxt();
// The lines of a Buttons.txt (tests feed them directly); `file` names the source in errors.
void ReadButtonsTxt(const std::string& text, const std::string& file);

int FindButtonDef(int32_t code);  // row index, -1 when no row has the code
int FindButtonByName(const std::string& name);  // the first row of that name (any case), -1
int32_t ButtonTechnology(int32_t code);
int32_t ButtonCodeAt(int32_t technology);
// The building type a placement button places; otherwise -1, or with `raise` an EToolkitError.
int32_t BuildingTypeOfButton(int32_t code, bool raise);
int FindButtonMenu(int32_t menuCode);
bool IsButtonInMenu(int32_t menuCode, int32_t target);
TButtonSet CollectMenuChain(int32_t menuCode);
uint16_t MenuChainMask(int32_t menuCode);
int32_t SelectButtonMenu(bool isVehicle, bool isPerson, bool isBuilding, int32_t buildingKind, int32_t personKind);
int32_t ButtonMenuForUnit(const tclovek* unit);
// The name of a building's menu for its interface picture; empty for the menus 0 and 37.
std::string BuildingMenuName(const tclovek* building);

void SetIconEnabled(int32_t flag, TIconState& state);
void SetIconStateValue(int32_t flag, uint8_t value, TIconState& state);
void SetIconEnabledMasked(uint32_t a, uint32_t b, TIconState& state);

}  // namespace zk
