// The world's, the behaviour's and the scripts' hints reach the hint list; the selection and the
// finished productions show the factory choices, which the keys read.
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/session/SSessionRecords.h"
#include "engine/foundation/PLang.h"
#include "engine/gameui/UCommandIcons.h"
#include "engine/gameui/UFactoryChoices.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UInfoPanel.h"
#include "engine/gameui/UGameHints.h"
#include "engine/gameui/UGameKeys.h"
#include "engine/gameui/UGamePanelJoins.h"
#include "engine/gameui/USelection.h"
#include "engine/world/UWorldHooks.h"
#include "engine/script/SScriptInterface.h"
#include "engine/world/UDamage.h"
#include "engine/world/UHints.h"
#include "engine/world/USight.h"
#include "engine/graphics/Surfaces.h"
#include "platform/display/Display.h"
#include "platform/input/KeyCodes.h"

#include <string>

namespace zk {

namespace {

constexpr int32_t kUnitHintKind = 2, kSightingHintKind = 1;

uint32_t LifeOf(int32_t ms) { return ms > 0 ? uint32_t(ms) : 0; }

int32_t UnitNumber(pjednotka u) { return u ? u->id : -1; }

// A language text with a number in its "%d" (or after it); 0 adds none.
std::u16string NumberedText(int32_t text, int32_t number) {
  std::u16string s = GetText(text, true);
  if (number == 0) return s;
  std::u16string n;
  for (char ch : std::to_string(number)) n.push_back(char16_t(ch));
  const size_t at = s.find(u"%d");
  if (at != std::u16string::npos) s.replace(at, 2, n);
  else s += u" " + n;
  return s;
}

}  // namespace

void InstallGamePanelJoins() {
  HintHooks.showHint = [](const std::u16string& text, int32_t life, int32_t kind, int32_t x, int32_t y) {
    AddHint(text, LifeOf(life), kind, x, y);
  };
  DamageHooks.addHint = [](int32_t text, int32_t ms, int32_t kind, int32_t x, int32_t y) {
    AddHint(text, LifeOf(ms), kind, x, y);
  };
  SightHooks.addHint = [](int32_t text, int32_t ms, int32_t x, int32_t y) {
    AddHint(text, LifeOf(ms), kSightingHintKind, x, y);
  };
  UnitLoopHooks.addHint = [](int32_t text, int32_t kind, pjednotka u, int32_t ms) {
    AddHint(text, LifeOf(ms), kind, -1, UnitNumber(u));
  };
  OrderHooks.addHint = [](int32_t text, int32_t ms, int32_t kind, int32_t unitId) {
    AddHint(text, LifeOf(ms), kind, -1, unitId);
  };
  TaskInterpreterHooks.hint = [](int32_t text, int32_t number, pjednotka u, int32_t ms) {
    AddHint(NumberedText(text, number), LifeOf(ms), kUnitHintKind, -1, UnitNumber(u));
  };
  ScriptInterfaceHooks().addHint = [](const std::u16string& text, int32_t kind) { AddHint(text, 0, kind, -1, -1); };

  // The command buttons follow the selection at once, the world once a tick.
  static void (*const refresh)() = [] {
    if (TGameScreen* screen = GameScreen()) screen->PanelRefresh = true;
  };
  SelectionHooks.commandPanelChanged = refresh;
  UnitLoopHooks.commandPanelChanged = refresh;
  CommandIconHooks.shiftHeld = [] { return DisplayDevice() && DisplayDevice()->IsKeyDown(VK_SHIFT); };
  CommandIconHooks.researchHint = [](int32_t tech) {
    const int row = FindButtonDef(ButtonCodeAt(tech));
    return row < 0 || ButtonDefs[size_t(row)].hintText == 0 ? std::u16string() : GetText(ButtonDefs[size_t(row)].hintText);
  };

  // The artefact table: a slot's first value is its state, the second the building it is bound to
  // (a negative value a laboratory module kind).
  CommandIconHooks.artefact = [](int32_t side, int32_t n, int32_t& boundTo) -> int32_t {
    if (side < 0 || side >= MaxSides || n < 1 || n > 15) return boundTo = 0;
    boundTo = SideSlots15[side][n - 1].b;
    return SideSlots15[side][n - 1].a;
  };
  CommandIconHooks.sideHasArtefact = [](int32_t side) {
    return side >= 0 && side < MaxSides && SessionRecords.artifactResearch[side];
  };
  // The side's record: the flags the unit loop sums up every tick.
  CommandIconHooks.sideFlag = SideSummaryFlag;
  CommandIconHooks.targetPriority = [](pjednotka u) -> int32_t {
    const int32_t side = LocalSide();
    return u && side >= 0 && side < MaxSides ? u->unsuitable[side] : 0;
  };
  CommandIconHooks.infoVehicle = [] {
    const TInfoPanelData& d = InfoPanelData();
    return d.kind == kKindVehicle ? UnitById(d.unitNumber) : pjednotka(nullptr);
  };

  SelectionHooks.showFactoryChoices = ShowFactoryChoices;
  UnitLoopHooks.showFactoryChoices = [](pjednotka b) {
    ForgetFactoryChoicesOf(b);  // a finished production or research may offer other parts
    ShowFactoryChoices(b);
  };
  GameKeyHooks.factoryChoice = ShownFactoryChoice;
  // A second install (tests, a new start-up) keeps the chain one link long.
  static void (*unitGone)(pjednotka) = nullptr;
  static void (*const forget)(pjednotka) = [](pjednotka u) {
    ForgetFactoryChoicesOf(u);
    if (unitGone) unitGone(u);
  };
  if (WorldRuleHooks.unitGone != forget) unitGone = WorldRuleHooks.unitGone;
  WorldRuleHooks.unitGone = forget;
}

}  // namespace zk
