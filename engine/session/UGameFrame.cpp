/*
 * Does a session's work for each drawn frame and moves the game view. GameFrameUpdate runs the
 * queued orders, lets the hooks draw and then glides towards a camera target; UpdateCameraFollow
 * tries the same target after a tick and scrolls by keys, screen edge and wheel only when there is
 * none. Both paths work on ViewOrigin, the single TViewScrollState and the session's camera target
 * fields, and pass on the movement left after clamping. The input handlers fill the wheel count or
 * offer a key to the interface.
 */
#include "engine/session/UGameFrame.h"

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/UGameState.h"
#include "engine/session/UGameOptions.h"
#include "engine/session/USessionState.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"
#include "platform/clock/Clock.h"
#include "platform/input/KeyCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zk {

TGameFrameHooks GameFrameHooks;

THookSlots GameFrameHookSlots() {
  const TGameFrameHooks& h = GameFrameHooks;
  return {{"nowMs", HookSet(h.nowMs)},
          {"updateMouseInput", HookSet(h.updateMouseInput)},
          {"updateOverlays", HookSet(h.updateOverlays)},
          {"drawWorldFrame", HookSet(h.drawWorldFrame)},
          {"hexToScreen", HookSet(h.hexToScreen)},
          {"pointer", HookSet(h.pointer)},
          {"viewMoved", HookSet(h.viewMoved)},
          {"handleGameMouse", HookSet(h.handleGameMouse)},
          {"handleGameKeyDown", HookSet(h.handleGameKeyDown)},
          {"handleGameKeyUp", HookSet(h.handleGameKeyUp)},
          {"speechPlaying", HookSet(h.speechPlaying)},
          {"stopSpeech", HookSet(h.stopSpeech)},
          {"updatePositionalSounds", HookSet(h.updatePositionalSounds)},
          {"interfaceHidden", HookSet(h.interfaceHidden)},
          {"gameSpeed", HookSet(h.gameSpeed)}};
}

TViewScrollState& ViewScroll() {
  static TViewScrollState state;
  return state;
}

namespace gameframe {

constexpr int32_t kJobIntervalMs = 50;
constexpr int32_t kJumpAccumulator = 200;
constexpr int32_t kJumpDistance = 400;
constexpr int32_t kJumpStopShort = 40;

uint32_t NowMs() { return GameFrameHooks.nowMs ? GameFrameHooks.nowMs() : TickCountMs(); }
bool InterfaceHidden() { return GameFrameHooks.interfaceHidden && GameFrameHooks.interfaceHidden(); }

int32_t TicksPerSecond() {
  const int32_t speed = GameFrameHooks.gameSpeed ? GameFrameHooks.gameSpeed() : 4;
  // The clamp keeps a game speed outside 0..7 from indexing past the table; the default speed 4
  // gives 35 ticks a second.
  return kGameSpeedTicks[std::clamp(speed, 0, 7)];
}

// Clears the lowest bit, so 15 becomes 14 and a step of 1 becomes no movement.
int32_t EvenDown(int32_t v) { return v & ~1; }

// One axis of a scroll step: towards the target, never past it.
int32_t StepTowards(int32_t from, int32_t to, int32_t step) {
  return from < to ? std::min(from + step, to) : std::max(from - step, to);
}

// Moves the origin, clamps it and lets the mouse state follow the real movement.
void MoveView(int32_t dx, int32_t dy) {
  const TPointI old = ViewOrigin;
  ViewOrigin.x += dx;
  ViewOrigin.y += dy;
  ClampViewport();
  // Measured after clamping: at the map's border the wanted step may shrink to nothing, and then
  // the hook is not called.
  const int32_t mx = ViewOrigin.x - old.x, my = ViewOrigin.y - old.y;
  if ((mx != 0 || my != 0) && GameFrameHooks.viewMoved) GameFrameHooks.viewMoved(mx, my);
}

// The screen point of a hex, or false when the display cannot tell it.
bool HexPoint(int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
  if (!GameFrameHooks.hexToScreen) return false;
  GameFrameHooks.hexToScreen(x, y, sx, sy);
  return true;
}

// Scrolls towards the camera target; false when there is none.
bool FollowCameraTarget() {
  TGameSessionState& s = GameSession();
  int32_t sx = 0, sy = 0;
  if (s.cameraTargetUnit != 0) {
    // A unit that can no longer be found does not block the camera: control falls through to the
    // hex target.
    const tclovek* u = UnitById(s.cameraTargetUnit);
    if (u) {
      // The target is dropped in the call that finds the view at rest, and that call still returns
      // true, so manual scrolling resumes one call later.
      if (HexPoint(u->x, u->y, sx, sy) && ScrollViewToPoint(sx, sy)) s.cameraTargetUnit = 0;
      return true;
    }
  }
  // Only -1 in both coordinates means that there is no hex target.
  if (s.cameraTargetX != -1 || s.cameraTargetY != -1) {
    if (HexPoint(s.cameraTargetX, s.cameraTargetY, sx, sy) && ScrollViewToPoint(sx, sy)) {
      s.cameraTargetX = -1;
      s.cameraTargetY = -1;
    }
    return true;
  }
  return false;
}

}  // namespace gameframe

void GameFrameUpdate() {
  using namespace gameframe;
  const uint32_t now = NowMs();
  ViewScroll().frameClock = now / 30;
  TGameSessionState& s = GameSession();
  // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF6 to 10 it gives 20.
  // GameTick uses the same time stamp, so whichever comes first does the mouse work for that
  // interval.
  if (now - s.last50msJob >= static_cast<uint32_t>(kJobIntervalMs)) {
    if (GameFrameHooks.updateMouseInput) GameFrameHooks.updateMouseInput();
    s.last50msJob = now;
  }
  ExecuteQueuedCommands();
  if (GameFrameHooks.updateOverlays) GameFrameHooks.updateOverlays();
  if (GameFrameHooks.drawWorldFrame) GameFrameHooks.drawWorldFrame();
  if (GameFrameHooks.updatePositionalSounds) GameFrameHooks.updatePositionalSounds();
  FollowCameraTarget();
}

bool ScrollViewToPoint(int32_t x, int32_t y) {
  using namespace gameframe;
  TViewScrollState& v = ViewScroll();
  // The origin is the view's top left corner, so half the view size is taken off to put the point
  // in the centre.
  const int32_t tx = x - ViewSize.width / 2, ty = y - ViewSize.height / 2;
  const TPointI old = ViewOrigin;
  // 64 bits keep the squares and products below from overflowing on long distances.
  const int64_t ox = int64_t{tx} - old.x, oy = int64_t{ty} - old.y;
  // The length of a tick in milliseconds, rounded, plus one: at speed 4, 1000 / 35 gives 29, so h
  // is 30 and a step covers about 15 pixels along the line (500 a second).
  const int64_t h = RoundHalfEven(1000.0 / TicksPerSecond()) + 1;
  // At least 1, because the steps divide by it even when the view is already on the target.
  const int64_t d = std::max<int64_t>(1, RoundHalfEven(std::sqrt(static_cast<double>(ox * ox + oy * oy))));
  // The step is split by direction: with offsets 300 and 400, d is 500 and h 30, which gives 9 and
  // 12, made even as 8 and 12.
  int32_t sx = EvenDown(static_cast<int32_t>(std::llabs(ox * h * 500 / (d * 1000))));
  int32_t sy = EvenDown(static_cast<int32_t>(std::llabs(oy * h * 500 / (d * 1000))));
  // Adds the longer axis step. With steps of 12 the sum first passes 200 in the 17th call, at 204.
  v.stepAccumulator += std::max(sx, sy);
  if (v.stepAccumulator > kJumpAccumulator) {
    // A long way: jump to a little before the target and glide the rest.
    if (d > kJumpDistance) {
      // Leaves 40 pixels of the line to glide: offsets 300 and 400 jump by 276 and 368. At a
      // distance of 400 or less the normal step stands and only the sum restarts.
      sx = EvenDown(static_cast<int32_t>(std::llabs(ox - ox * kJumpStopShort / d)));
      sy = EvenDown(static_cast<int32_t>(std::llabs(oy - oy * kJumpStopShort / d)));
    }
    v.stepAccumulator = 0;
  }
  ViewOrigin.x = StepTowards(old.x, tx, sx);
  ViewOrigin.y = StepTowards(old.y, ty, sy);
  ClampViewport();
  const int32_t mx = ViewOrigin.x - old.x, my = ViewOrigin.y - old.y;
  // No movement means that the target is reached or that clamping holds the view; both count as
  // arrival, otherwise a target near the border would never be released.
  if (mx == 0 && my == 0) {
    v.stepAccumulator = 0;
    return true;
  }
  if (GameFrameHooks.viewMoved) GameFrameHooks.viewMoved(mx, my);
  return false;
}

void UpdateCameraFollow(int32_t interval) {
  using namespace gameframe;
  if (FollowCameraTarget()) return;
  TViewScrollState& v = ViewScroll();
  // Without a target the sum restarts, so the next one begins with a glide and not with an early
  // jump.
  v.stepAccumulator = 0;
  UpdateEdgeScroll();
  const bool hidden = InterfaceHidden();
  // A hidden interface stops key and edge scrolling, while the wheel count is kept for later.
  if (hidden) v.keyX = v.keyY = v.edgeX = v.edgeY = 0;
  // 500 pixels a second again: an interval of 29 ms gives 14.
  const int32_t step = EvenDown(interval * 500 / 1000);
  const int32_t dx = (v.keyX + v.edgeX) * step;
  int32_t dy = (v.keyY + v.edgeY) * step;
  if (v.wheel != 0 && !hidden) {
    // Each call uses up two wheel steps for two extra view steps. A count of 6 lasts three calls
    // and, with a step of 14, asks for 84 pixels.
    const int32_t sign = v.wheel > 0 ? 1 : -1;
    dy += sign * step * 2;
    v.wheel -= sign * 2;
  }
  MoveView(dx, dy);
}

void UpdateEdgeScroll() {
  if (!CurrentMap || !GameFrameHooks.pointer) return;
  int32_t mx = 0, my = 0, w = 0, h = 0;
  if (!GameFrameHooks.pointer(mx, my, w, h)) return;
  TViewScrollState& v = ViewScroll();
  // For a width of 800 the left zone ends at 3 and the right zone is 797 to 801, so a pointer
  // slightly past the screen still scrolls.
  const int32_t ex = mx <= 3 ? -1 : (w - 4 < mx && mx < w + 2) ? 1 : 0;
  const int32_t ey = my < 4 ? -1 : (h - 4 < my && my < h + 2) ? 1 : 0;
  // An axis that did not match keeps its value unless neither matched.
  if (ex != 0) v.edgeX = ex;
  if (ey != 0) v.edgeY = ey;
  if (ex == 0 && ey == 0) v.edgeX = v.edgeY = 0;
}

void HandleViewWheel(int32_t shift, int32_t x, int32_t y, int32_t delta) {
  TViewScrollState& v = ViewScroll();
  // The sign is turned round: a delta of 120 takes 6 off the count, which scrolls up. The limit
  // stops fast turning from piling up a long scroll.
  if (delta != 0)
    v.wheel = std::clamp(v.wheel - RoundHalfEven(delta * 6 / 120.0), -kWheelStepLimit, kWheelStepLimit);
  if (GameFrameHooks.handleGameMouse) GameFrameHooks.handleGameMouse(x, y, shift);
}

bool GameScreenKeyPress(int32_t& key, int32_t shift) {
  // Asked once, before either key can stop the speech. Return only stops it; Backspace also sends
  // the skip order, even when nobody speaks. Both keys still go on to the interface handler.
  const bool speaking = GameFrameHooks.speechPlaying && GameFrameHooks.speechPlaying();
  if (key == VK_RETURN && speaking && GameFrameHooks.stopSpeech) GameFrameHooks.stopSpeech();
  if (key == VK_BACK) {
    if (speaking && GameFrameHooks.stopSpeech) GameFrameHooks.stopSpeech();
    // The script sees the skip through an order, so that every machine sees it in the same tick.
    TCommandString text;
    if (WriteDialogueSkip(CurrentGameTick(), text)) SendCommandString(text, LocalOrderSender());
  }
  if (GameFrameHooks.handleGameKeyDown && GameFrameHooks.handleGameKeyDown(key, shift)) {
    key = 0;
    return true;
  }
  return false;
}

void ConsumeGameKey(int32_t& key, int32_t shift) {
  if (GameFrameHooks.handleGameKeyUp && GameFrameHooks.handleGameKeyUp(key, shift)) key = 0;
}

}  // namespace zk
