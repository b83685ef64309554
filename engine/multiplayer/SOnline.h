// The online services of a running program: the master-server thread, made when the main window
// is set up and stopped when it closes, and the ladder client's settings. The services' addresses
// are settings ("MasterServerAddress", "LadderAddress", "IrcServerAddress" of the product key),
// unset by default: without an address a service makes no request at all.
#pragma once
#include <memory>
#include <string>

#include "engine/multiplayer/SMasterServer.h"

namespace zk::mp {

struct TOnlineServices {
  std::unique_ptr<TMasterServerThread> master;
  std::string ircServer;
};
TOnlineServices& OnlineServices();

void StartOnlineServices(TMasterServerHooks hooks);
void StopOnlineServices();

class TMultiSession;
// The session whose client socket sends the master-server list's status queries (38) and takes
// their replies (39): the multiplayer screens' session while it lives (null: none).
void SetStatusSession(TMultiSession* session);
// A status query through that session (nothing without one).
void SendStatusQuery(const TSockAddr& to);
// A status reply that session received, for the master-server list (nothing without its thread).
void TakeStatusReply(const TSockAddr& from, const uint8_t* payload, size_t size);

}  // namespace zk::mp
