// The command buttons' states, decided once a tick from the selection: which buttons are offered,
// which can be pressed, which are checked, and why a disabled one is disabled; the button menu of
// the selection and the unit that acts for it. Indexed by the button's action number.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/ui/UButtonDefs.h"
#include "engine/world/UUnitTable.h"

namespace zk {

constexpr int32_t kCommandButtonCount = 239;
enum TIconStateValue : uint8_t { kIconHidden = 0, kIconAvailable = 1, kIconDisabled = 2, kIconDone = 3 };

std::array<TIconState, kCommandButtonCount>& IconStates();

// What the update decided besides the states: the button menu of the selection, the unit whose
// buttons apply (a person in a building gives the building, one in a vehicle the vehicle), the
// unit the icons stand for and whether Shift was held.
struct TCommandIconResult {
  int32_t menu = 0;
  pjednotka acting = nullptr;
  pjednotka iconUnit = nullptr;
  bool shiftHeld = false;
  int32_t updates = 0;  // how many updates ran
};
TCommandIconResult& CommandIconResult();

struct TCommandIconHooks {
  // The hint text of a technology's research button; empty: none.
  std::u16string (*researchHint)(int32_t tech) = nullptr;
  // A unit's target priority for the local side; empty: 0.
  int32_t (*targetPriority)(pjednotka u) = nullptr;
  // The side holds an artefact; empty: none does.
  bool (*sideHasArtefact)(int32_t side) = nullptr;
  // Artefact n (1..15) of a side: its state (0 none, 1 charging, 2 ready) and the unit number of
  // the building it is bound to (0 none, negative: a laboratory module kind). Empty: none.
  int32_t (*artefact)(int32_t side, int32_t n, int32_t& boundTo) = nullptr;
  // Flag n of the side's state record (0 MakeInvisible allowed, 4 recycling and weapon change
  // allowed, 5 Hold checked, 6 Free checked); empty: clear.
  bool (*sideFlag)(int32_t side, int32_t n) = nullptr;
  // Shift is held (the keyboard's state); empty: not held.
  bool (*shiftHeld)() = nullptr;
  // The vehicle the info panel shows while no unit acts; empty: none.
  pjednotka (*infoVehicle)() = nullptr;
};
extern TCommandIconHooks CommandIconHooks;

// Researched 1, allowed 2 with the research button's hint, else 0 (offered only).
void TechIconState(int32_t tech, int32_t side, bool offered, TIconState& s);
// A research button: hidden, done, disabled with the first missing prerequisite's hint, or free.
void ResearchIconState(int32_t tech, int32_t side, int32_t nation, TIconState& s);
// The control tower state of LinkToCT: 1 when a tower's mechanic or a control vehicle's driver can
// control more vehicles, else 2 with the reason.
void LinkToControlTowerState(int32_t side, TIconState& s);
// A scratch copy of a person, vehicle or building (one record of each kind, reused) that the
// Shift prediction may change without touching the world; none for a crate or none.
pjednotka CopyUnitForPreview(const tclovek* u);
// The states from the selection leader (with an order pending only Stop and FortStop).
// The factory an extension building (kinds 16..25) stands at, through which it acts on the
// command panel; none for any other unit.
pjednotka ExtensionFactory(const tclovek* u);
void UpdateCommandIconStates();

}  // namespace zk
