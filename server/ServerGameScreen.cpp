#include "server/ServerGameScreen.h"

#include <algorithm>
#include <exception>

#include "engine/foundation/Global.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameHints.h"
#include "engine/multiplayer/MGameHooks.h"
#include "engine/multiplayer/MLobby.h"
#include "engine/session/UGameSession.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {
// The screen whose game runs: the hint routine's chat lines go to its log.
TServerGameScreen* RunningScreen = nullptr;
}  // namespace

void TServerGameScreen::ChatLine(const std::u16string& text, int32_t) {
  const std::string line = WideToUtf8(text);
  ShowStatusMessage(line);
  if (RunningScreen && RunningScreen->logLine_) RunningScreen->logLine_(line);
}

std::string TServerGameScreen::Start(mp::TMultiSession& session) {
  session_ = &session;
  games_ += 1;
  RunningScreen = this;
  GameHintHooks.chatLine = ChatLine;
  ticksRun_ = 0;
  nextTickAt_ = 0;
  try {
    InitGameSessionData();
    mp::ApplyMultiDefToGame(session.GameInfo(), mp::LobbyMultiDef);
    IsMultiplayer = true;
    StartMultiplayerMission();
    mp::InstallMultiplayerGameHooks(&session);
    // The loading phase: the mission's first tick, then the loaded report to the host.
    mp::MultiLoadingStep();
  } catch (const std::exception& e) {
    Close();
    return e.what();
  }
  return {};
}

bool TServerGameScreen::Update(uint64_t nowMs, std::string& error) {
  if (!session_) return false;
  if (GameSession().missionEndCode != 0) return false;
  if (session_->HostState() != mp::hsGame) {
    // Still loading: the others have not all reported.
    if (!session_->Connected()) return false;
    nextTickAt_ = nowMs;
    return true;
  }
  const uint64_t interval = uint64_t(std::max(1, session_->GameTickInterval()));
  if (nextTickAt_ == 0) nextTickAt_ = nowMs;
  for (int32_t k = 0; k < kMaxTicksPerUpdate && nowMs >= nextTickAt_; ++k) {
    const mp::TTickWait w = session_->TakeTick(GameTickCounter(), &error);
    if (w == mp::TTickWait::Error) return false;
    if (w == mp::TTickWait::NotYet) {
      // The ticks come at the host's pace: waiting for them does not pile up a debt.
      nextTickAt_ = nowMs;
      break;
    }
    GameTick();
    ticksRun_ += 1;
    nextTickAt_ += interval;
    if (GameSession().missionEndCode != 0) return false;
  }
  // Far behind (a long stall): the pace starts again from now instead of racing.
  if (nowMs > nextTickAt_ + interval * kMaxTicksPerUpdate) nextTickAt_ = nowMs;
  return true;
}

void TServerGameScreen::Close() {
  if (!session_) return;
  mp::InstallMultiplayerGameHooks(nullptr);
  GameHintHooks.chatLine = nullptr;
  RunningScreen = nullptr;
  CloseGameSession();
  IsMultiplayer = false;
  session_ = nullptr;
}

}  // namespace zk
