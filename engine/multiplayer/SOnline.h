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

}  // namespace zk::mp
