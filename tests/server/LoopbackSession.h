// The sessions of the server's tests: on 127.0.0.1, with short host and client ticks.
#pragma once
#include <memory>
#include <string>

#include "engine/multiplayer/MSession.h"

namespace zk::test {

inline std::unique_ptr<mp::TMultiSession> LoopbackSession(const std::string& name, uint16_t port,
                                                          int32_t messagesKept = mp::kServerMessagesKept) {
  mp::TSessionConfig c;
  c.messagesKept = messagesKept;
  c.playerName = name;
  c.hostPort = port;
  c.hostTickMs = 15;
  c.clientTickMs = 10;
  c.identity.hostName = "Test Server";
  c.identity.dedicated = name == "SERVER";
  return std::make_unique<mp::TMultiSession>(c);
}

}  // namespace zk::test
