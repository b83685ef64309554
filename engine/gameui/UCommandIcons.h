// The command buttons' states, decided once a tick from the selection: which buttons are offered,
// which can be pressed, which are checked, and why a disabled one is disabled. Indexed by the
// button's action number.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/world/UUnitTable.h"

namespace zk {

constexpr int32_t kCommandButtonCount = 239;
enum TIconStateValue : uint8_t { kIconHidden = 0, kIconAvailable = 1, kIconDisabled = 2, kIconDone = 3 };

struct TIconState {
  uint8_t state = kIconHidden;
  std::u16string reason;  // why a disabled button is disabled
  uint8_t value = 0;      // a toggle's checked mark
};
std::array<TIconState, kCommandButtonCount>& IconStates();

struct TCommandIconHooks {
  // The hint text of a technology's research button; empty: none.
  std::u16string (*researchHint)(int32_t tech) = nullptr;
  // A unit's target priority for the local side; empty: 0.
  int32_t (*targetPriority)(pjednotka u) = nullptr;
  // The side holds an artefact; empty: none does.
  bool (*sideHasArtefact)(int32_t side) = nullptr;
};
extern TCommandIconHooks CommandIconHooks;

// Researched 1, allowed 2 with the research button's hint, else 0 (offered only).
void TechIconState(int32_t tech, int32_t side, bool offered, TIconState& s);
// A research button: hidden, done, disabled with the first missing prerequisite's hint, or free.
void ResearchIconState(int32_t tech, int32_t side, int32_t nation, TIconState& s);
// The states from the selection leader (with an order pending only Stop and FortStop).
void UpdateCommandIconStates();

}  // namespace zk
