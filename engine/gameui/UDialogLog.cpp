/*
 * Collects dialogue, hints, sightings, unit messages and losses in one log, and moves the view to
 * what a chosen entry refers to. InstallDialogLogJoins connects the script, world and session
 * hooks to it; what they report ends in AddDialogLogEntry, which stores a jump kind with either a
 * unit number or a hex. JumpToDialogLogEntry reads these back, so both must agree on the meaning
 * of the fields.
 */
#include "engine/gameui/UDialogLog.h"

#include <algorithm>

#include "engine/behaviour/UUnitLoop.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/ULogForm.h"
#include "engine/gameui/UQueryDialog.h"
#include "engine/gameui/USelection.h"
#include "engine/graphics/Geometry.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/session/USaveLists.h"
#include "engine/session/USessionState.h"
#include "engine/ui/ULoadingForm.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UNameLookup.h"
#include "engine/world/USight.h"
#include "engine/world/UWorkEvents.h"
#include "engine/world/UWorldHooks.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

constexpr int32_t kFallenText = 385;

// The script's entries: 4 is a separator line (or a logged hint), 0 a unit's spoken line, 8 to 10
// a question and its options.
void AddScriptLogEntry(int32_t kind, int32_t unit, const std::string& text) {
  // A number outside the table gives no unit, and a spoken line is then logged without a jump.
  const tclovek* u = unit >= 1 && unit <= std::min(UnitCount, kMaxUnits) ? UnitTable[unit] : nullptr;
  const std::u16string wide = AnsiToWide(text);
  if (kind == 4) AddDialogLogEntry(nullptr, wide, kLogDialogue, kJumpSeparator, 0, 0);
  else if (kind == 0) AddDialogLogEntry(u, wide, kLogDialogue, u ? kJumpUnit : kJumpNone, 0, 0);
  else AddDialogLogEntry(nullptr, wide, uint8_t(std::clamp(kind, 0, 255)), kJumpNone, 0, 0);
}

// Sets u even when it returns false; a unit that exists but is not placed has no hex to jump to.
bool PlacedUnit(int32_t id, const tclovek*& u) {
  u = id >= 1 && id <= std::min(UnitCount, kMaxUnits) ? UnitTable[id] : nullptr;
  return u && u->placed;
}

}  // namespace

void AddDialogLogEntry(const tclovek* unit, const std::u16string& text, uint8_t kind, uint8_t jumpKind, int32_t x,
                       int32_t y) {
  // Dialogue is logged whichever side the unit is on; other kinds only for the local side. Entries
  // without a unit skip this test, so their callers must filter.
  if (unit && kind != kLogDialogue && int32_t(unit->side) != LocalPlayerSide) return;
  auto& log = DialogLog();
  // A log that would grow through a long game without end loses its oldest quarter at once, so
  // the message log, which follows the count, lists it again.
  if (log.size() >= kMaxDialogLogEntries) log.erase(log.begin(), log.begin() + ptrdiff_t(kMaxDialogLogEntries / 4));
  TDialogLog e;
  e.text = text;
  e.kind = kind;
  e.flag = jumpKind;
  // With a unit, x and y are ignored and y holds its number, which is looked up again at the jump,
  // when the unit may be gone.
  e.unitOrX = unit ? -1 : x;
  e.y = unit ? unit->id : y;
  log.push_back(std::move(e));
}

bool DialogLogSeparated() {
  const auto& log = DialogLog();
  return !log.empty() && log.back().flag == kJumpSeparator;
}

void JumpToDialogLogEntry(int32_t index) {
  const auto& log = DialogLog();
  if (index < 0 || size_t(index) >= log.size()) return;
  // A copy, so the entry stays usable whatever the calls below do to the log.
  const TDialogLog e = log[size_t(index)];
  if (e.kind == kLogHint) {
    // Only the text after the first colon is shown, or all of it if there is none.
    const size_t colon = e.text.find(u':');
    ShowQueryDialog(u"\r" + (colon == std::u16string::npos ? e.text : e.text.substr(colon + 1)), ChoicesAcknowledge(),
                    true);
  }
  int32_t col = 0, row = 0;
  if (e.flag == kJumpUnit || e.flag == kJumpSelectUnit) {
    const tclovek* u = nullptr;
    if (!PlacedUnit(e.y, u)) return;
    col = u->x;
    row = u->y;
    if (e.flag == kJumpSelectUnit) {
      DeselectAllUnits();
      ClickSelectUnit(UnitTable[e.y], 0, false);
    }
  } else if (e.flag == kJumpPlace) {
    if (IsHexOutsideMap(e.unitOrX, e.y)) return;
    col = e.unitOrX;
    row = e.y;
  } else {
    return;
  }
  int sx = 0, sy = 0;
  HexToScreen(col, row, sx, sy);
  // Centres the view on the hex: a point at 1000, 700 in a view of 800 by 600 gives the origin
  // 600, 400, which is then clamped.
  ViewOrigin = {sx - ViewSize.width / 2, sy - ViewSize.height / 2};
  ClampViewport();
}

void AddTitleDialogEntries() {
  const TDebriefingTexts& t = DebriefingTexts;
  if (t.mission.empty()) return;
  for (const std::u16string* s : {&t.mission, &t.coordinates, &t.briefing})
    AddDialogLogEntry(nullptr, *s, kLogDialogue, kJumpNone, 0, 0);
  // The closing separator makes DialogLogSeparated true until something else is logged.
  AddDialogLogEntry(nullptr, u" ", kLogDialogue, kJumpSeparator, 0, 0);
}

void InstallDialogLogJoins() {
  MissionBuiltinHooks().addDialogLogEntry = AddScriptLogEntry;
  MissionBuiltinHooks().dialogLogSeparated = DialogLogSeparated;
  WorkEventHooks.addDialogLogEntry = [](pjednotka unit, const std::u16string& text, int32_t kind, int32_t flag) {
    AddDialogLogEntry(unit, text, uint8_t(kind), uint8_t(flag), 0, 0);
  };
  // A sighting and a crate found point at their hex; a unit's task message selects the unit.
  SightHooks.addDialogLogEntry = [](int32_t text, int32_t x, int32_t y) {
    AddDialogLogEntry(nullptr, GetText(text), kLogSighting, kJumpPlace, x, y);
  };
  UnitLoopHooks.addDialogLogEntry = [](int32_t kind, const std::u16string& text, int32_t x, int32_t y, pjednotka u) {
    if (kind == kLogUnitTask && u) AddDialogLogEntry(u, text, kLogUnitTask, kJumpSelectUnit, 0, 0);
    else AddDialogLogEntry(nullptr, text, uint8_t(kind), kJumpPlace, x, y);
  };
  // The entry points at the hex where the unit fell, not at the unit. It is therefore added
  // without one, and the side has to be tested here.
  WorldRuleHooks.deadUnitLogEntry = [](pjednotka u) {
    if (!u || int32_t(u->side) != LocalPlayerSide) return;
    AddDialogLogEntry(nullptr, GetText(kFallenText) + u": " + TranslateObjectName(u->person.name), kLogDestroyed,
                      kJumpPlace, u->x, u->y);
  };
  SessionHooks().addTitleDialogEntries = AddTitleDialogEntries;
  LogFormJumpHook = JumpToDialogLogEntry;
}

}  // namespace zk
