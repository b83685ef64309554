// The server's game screen without a window: it starts the lobby's game on the server's own
// world, ticks it at the session's pace from the server's 30 ms updates (catching up on the ticks
// that are late, a bounded number at a time) and ends it when the mission is over. Nothing is
// drawn; the messages a player would see go to the server's log through the hosting cycle.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "server/ServerHosting.h"

namespace zk {

class TServerGameScreen : public IServerGame {
 public:
  // `logLine` takes the message lines a running game would show (the server's log).
  explicit TServerGameScreen(std::function<void(const std::string&)> logLine = {}) : logLine_(std::move(logLine)) {}

  // The most ticks one update runs to catch up.
  static constexpr int32_t kMaxTicksPerUpdate = 10;

  std::string Start(mp::TMultiSession& session) override;
  bool Update(uint64_t nowMs, std::string& error) override;
  void Close() override;

  // The ticks this screen has run in the current game.
  int32_t TicksRun() const { return ticksRun_; }
  // The number of the game that runs (counting from 1 since the program started), 0 for none.
  int32_t RunningGame() const { return session_ ? games_ : 0; }

 private:
  static void ChatLine(const std::u16string& text, int32_t colour);
  std::function<void(const std::string&)> logLine_;
  mp::TMultiSession* session_ = nullptr;
  uint64_t nextTickAt_ = 0;
  int32_t ticksRun_ = 0;
  int32_t games_ = 0;
};

}  // namespace zk
