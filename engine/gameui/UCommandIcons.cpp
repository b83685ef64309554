#include "engine/gameui/UCommandIcons.h"

#include "engine/behaviour/UUnitPredicates.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/USelection.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UWorldHooks.h"

namespace zk {

TCommandIconHooks CommandIconHooks;

std::array<TIconState, kCommandButtonCount>& IconStates() {
  static std::array<TIconState, kCommandButtonCount> states;
  return states;
}

namespace {

constexpr int32_t kStop = 3, kFortStop = 4, kAttackPrior = 7, kAttackNo = 8;
constexpr int32_t kArtefactTech = 24, kNoArtefactText = 464;

bool TechAllowed(int32_t side, int32_t tech) {
  return side >= 0 && side < MaxSides && tech >= 1 && tech <= TechCount && TechStates[tech][side].enabled != 0;
}

std::u16string ResearchHint(int32_t tech) {
  return CommandIconHooks.researchHint ? CommandIconHooks.researchHint(tech) : std::u16string();
}

// A level technology hides once researched while its next level is allowed.
bool IsLevelTech(int32_t tech) {
  switch (tech) {
    case 48: case 49: case 51: case 52: case 54: case 55: case 57: case 58: case 60: case 61: case 63: case 64:
    case 66: case 67: return true;
    default: return false;
  }
}

bool NationMayResearch(int32_t tech, int32_t nation) {
  return decltype(deftech)::Contains(tech) && nation >= 1 && nation <= 3 && deftech[tech].nations[nation];
}

void Set(TIconState& s, uint8_t state, std::u16string reason = {}) {
  s.state = state;
  s.reason = state == kIconDisabled ? std::move(reason) : std::u16string();
}

}  // namespace

void TechIconState(int32_t tech, int32_t side, bool offered, TIconState& s) {
  if (!offered) return Set(s, kIconHidden);
  if (RuleResearched(side, tech)) return Set(s, kIconAvailable);
  if (TechAllowed(side, tech)) return Set(s, kIconDisabled, ResearchHint(tech));
  Set(s, kIconHidden);
}

void ResearchIconState(int32_t tech, int32_t side, int32_t nation, TIconState& s) {
  if (!decltype(deftech)::Contains(tech)) return Set(s, kIconHidden);
  const bool researched = RuleResearched(side, tech);
  if (IsLevelTech(tech) && researched && TechAllowed(side, tech + 1)) return Set(s, kIconHidden);
  const bool mayHere = NationMayResearch(tech, nation);
  if (researched && mayHere) return Set(s, kIconDone);
  bool anyNation = false;
  for (int32_t n = 1; n <= 3; ++n) anyNation = anyNation || NationMayResearch(tech, n);
  if (!mayHere || researched || !TechAllowed(side, tech) || !anyNation) return Set(s, kIconHidden);
  for (int32_t i = 1; i <= 2; ++i) {
    const int32_t need = deftech[tech].requiresTech[i];
    if (need != 0 && !RuleResearched(side, need)) return Set(s, kIconDisabled, ResearchHint(need));
  }
  if (tech == kArtefactTech) {
    const bool artefact = CommandIconHooks.sideHasArtefact && CommandIconHooks.sideHasArtefact(side);
    if (!artefact) return Set(s, kIconDisabled, GetText(kNoArtefactText));
  }
  Set(s, kIconAvailable);
}

void UpdateCommandIconStates() {
  auto& states = IconStates();
  const TSelectionState& sel = Selection();
  const pjednotka leader = sel.leader;
  const int32_t local = LocalSide();
  if (GameMouse().mode == kMousePending) {
    for (TIconState& s : states) s = TIconState{};
    Set(states[kStop], kIconAvailable);
    Set(states[kFortStop], kIconAvailable);
    return;
  }
  const bool own = leader && leader->side == local && IsUnitUsable(leader);
  for (TIconState& s : states) {
    Set(s, own ? kIconAvailable : kIconHidden);
    s.value = 0;
  }
  if (!leader && sel.sole && !IsFriendOfLocalSide(sel.sole)) {
    const int32_t priority = CommandIconHooks.targetPriority ? CommandIconHooks.targetPriority(sel.sole) : 0;
    Set(states[kAttackPrior], kIconAvailable);
    Set(states[kAttackNo], kIconAvailable);
    states[kAttackPrior].value = priority >= 0;
    states[kAttackNo].value = priority < -1;
  }
}

}  // namespace zk
