#include "engine/gameui/UInterfaceJoins.h"

#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UTaskInterpreter.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UClickMarkers.h"
#include "engine/gameui/UGameKeys.h"
#include "engine/gameui/UGameOverlays.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UInfoPanel.h"
#include "engine/gameui/USelection.h"
#include "engine/gameui/USideStats.h"
#include "engine/gameui/UUnitFaces.h"
#include "engine/graphics/MainWindow.h"
#include "engine/render/UWorldFrame.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/script/SWorldVariables.h"
#include "engine/session/USessionState.h"
#include "engine/world/UDamage.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UHints.h"
#include "engine/world/UWorkEvents.h"
#include "engine/world/UWorldHooks.h"
#include "platform/clock/Clock.h"

namespace zk {

TInterfaceMarks& InterfaceMarks() {
  static TInterfaceMarks marks;
  return marks;
}

std::array<TScriptMessageSlot, 4>& ScriptMessageSlots() {
  static std::array<TScriptMessageSlot, 4> slots;
  return slots;
}

TMeter& DrawingMeter() {
  static TMeter meter(150, 5, 50);
  return meter;
}

TMeter& PresentationMeter() {
  static TMeter meter(150, 5, 50);
  return meter;
}

namespace {

std::array<std::u16string, 2>& Subtitles() {
  static std::array<std::u16string, 2> texts;
  return texts;
}

// The seven left lines: the subtitles first, then the script's message lines where there is room.
void RefreshLeftLines() {
  const std::span<TTextLayer* const> lines(GameOverlays().leftLines.data() + 1, 7);
  for (size_t n = WrapIntoTextLines(lines, Subtitles(), kSubtitleWrapWidth); n < lines.size(); ++n)
    if (lines[n]) lines[n]->SetText(n < ScriptMessageSlots().size() ? ScriptMessageSlots()[n].line : u"");
}

}  // namespace

void ResetInterfaceJoins() {
  InterfaceMarks() = TInterfaceMarks{};
  ScriptMessageSlots() = {};
  Subtitles() = {};
}

TPanelRefresh TakeInterfaceMarks() {
  TInterfaceMarks& m = InterfaceMarks();
  TPanelRefresh r;
  r.now = m.unitDataChanged || m.buildingRefresh || m.selectionInfoChanged || m.panelRefresh || m.fullRefresh ||
          InfoRefreshPending;
  r.full = m.fullRefresh || InfoRefreshFull;
  r.redraw = m.redraw;
  const int32_t viewMode = m.viewMode;
  m = TInterfaceMarks{};
  m.viewMode = viewMode;
  InfoRefreshPending = InfoRefreshFull = false;
  return r;
}

bool IsUnitWatched(const tclovek* u) {
  if (!u) return false;
  if (u == Selection().leader) return true;
  const int32_t described = InfoPanelData().unitNumber;
  return described > 0 && u->id == described && UnitById(described) == u;
}

void UpdateScriptMessageLines() {
  for (TScriptMessageSlot& slot : ScriptMessageSlots()) {
    if (slot.ticks > 0) {
      --slot.ticks;
      slot.line = u"^FFFFFF" + slot.text;
    } else {
      slot.line.clear();
    }
  }
  RefreshLeftLines();
}

void ShowSubtitles(const std::u16string& first, const std::u16string& second) {
  Subtitles() = {first, second};
  RefreshLeftLines();
}

namespace {

void MarkUnitData() { InterfaceMarks().unitDataChanged = true; }
void MarkSelectionInfo() { InterfaceMarks().selectionInfoChanged = true; }

// A unit that went down or red is described again in full when the panel watches it.
void UnitWentDown(pjednotka u) {
  if (IsUnitWatched(u)) InterfaceMarks().fullRefresh = true;
}

// A new class brings other clothes: the unit's interface pictures are made again.
void PersonClassChanged(pjednotka p) {
  if (!p) return;
  FreeUnitFaceSet(UnitFaceSet(p->id));
  if (IsUnitWatched(p)) InterfaceMarks().fullRefresh = true;
}

void PanelRefresh(bool both) {
  InterfaceMarks().panelRefresh = true;
  if (both) InterfaceMarks().fullRefresh = true;
}

// The script changed the local side: nothing stays selected, everything is drawn again.
void LocalSideChanged(int32_t, int32_t viewMode) {
  DeselectAllUnits();
  InterfaceMarks().viewMode = viewMode;
  InterfaceMarks().redraw = true;
  InterfaceMarks().fullRefresh = true;
}

void MarkInterfaceRefresh() {
  InterfaceMarks().redraw = true;
  InterfaceMarks().fullRefresh = true;
}

// What the interface keeps by unit number goes with the units of the game before: the
// selected-at ticks and the faces (the next mission or a loaded game gives the numbers to others).
void ClearSelectionCounters() {
  TSelectionState& s = Selection();
  s.selectedAt.fill(0);
  s.stampedRecord.fill(nullptr);
  FreeAllUnitFaceSets();
}

bool GamePausedNow() {
  const TGameScreen* screen = GameScreen();
  return screen ? screen->Paused() : (GamePaused || GameSession().gamePaused);
}

}  // namespace

void InstallInterfaceJoins() {
  IsUnitWatchedHook = [](const void* unit) { return IsUnitWatched(static_cast<const tclovek*>(unit)); };
  WorldRuleHooks.activeUnit = [] { return Selection().leader; };

  // The panels follow what the ticks changed within the frame.
  DamageHooks.unitDataChanged = MarkUnitData;
  WorkEventHooks.markUnitDataChanged = MarkUnitData;
  WorkEventHooks.markBuildingRefresh = [] { InterfaceMarks().buildingRefresh = true; };
  DamageHooks.unitWentDown = UnitWentDown;
  UnitLoopHooks.selectionInfoChanged = MarkSelectionInfo;
  OrderHooks.panelRefresh = PanelRefresh;
  WorldBuiltinHooks().markInterfaceRefresh = MarkInterfaceRefresh;
  GameVariableHooks().localSideChanged = LocalSideChanged;

  // The unit's pictures follow its class and its new number.
  TaskInterpreterHooks.personClassChanged = PersonClassChanged;
  OrderHooks.movePortrait = [](int32_t oldId, int32_t newId) { MoveUnitFaceSet(oldId, newId); };

  // The interface's time stamps of a unit (the face marks, the message throttle) are wall-clock
  // times: they are shown, never simulated.
  DamageHooks.wallClockMs = TickCountMs;
  TaskInterpreterHooks.nowMs = TickCountMs;
  OrderHooks.showTextToSide = [](int32_t side, int32_t text, int32_t ms) { ShowTextToSide(side, text, ms, 0); };

  // A unit the siberite blast destroys outright is a loss of its side to the side that hit it.
  ExplosionHooks.unitDestroyedStat = [](pjednotka u) { AddObjectStatEvent(u, u->hitBySide < 0 ? 0 : u->hitBySide); };

  // The script's hold-free mode is the unit loop's flag of the local side.
  GameVariableHooks().holdFreeMode = [] {
    return UnitLoopHooks.holdFreeMode && UnitLoopHooks.holdFreeMode(LocalPlayerSide);
  };

  TSessionHooks& session = SessionHooks();
  session.clearMarkedPlaces = ClearClickMarkers;
  session.clearSelectionCounters = ClearSelectionCounters;
  session.showCommonHint = ShowCommonHint;
  ScriptScheduler().hooks.updateMessages = UpdateScriptMessageLines;

  WorldLayerHooks.paused = GamePausedNow;
  WorldLayerHooks.meterNextSample = [] {
    PresentationMeter().NextSample();
    try {
      PresentationMeter().AddValue(int32_t(DisplayState.drawTime), 1);
    } catch (const std::exception&) {
      // A meter that has run full only stops counting.
    }
    DrawingMeter().NextSample();
  };
  WorldLayerHooks.meterSet = [](int32_t series, int32_t value) {
    try {
      DrawingMeter().AddValue(value, series);
    } catch (const std::exception&) {
      // A meter that has run full only stops counting; the frame goes on.
    }
  };
}

}  // namespace zk
