#include "engine/multiplayer/SOnline.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URegTree.h"
#include "engine/multiplayer/SClanbase.h"

namespace zk::mp {

TOnlineServices& OnlineServices() {
  static TOnlineServices services;
  return services;
}

void StartOnlineServices(TMasterServerHooks hooks) {
  auto setting = [](const char* name) { return ProductKey ? ProductKey->ReadString(name, "") : std::string(); };
  TMasterServerConfig config;
  config.address = setting("MasterServerAddress");
  config.disabled = MasterDisabled || config.address.empty();
  config.noListing = NoListing || config.address.empty();
  TOnlineServices& s = OnlineServices();
  s.master = std::make_unique<TMasterServerThread>(config, std::move(hooks));
  s.master->Start();
  s.ircServer = setting("IrcServerAddress");
  LadderConfig().address = LadderUrl.empty() ? setting("LadderAddress") : LadderUrl;
  LadderConfig().testMode = LadderTestMode;
}

void StopOnlineServices() {
  TOnlineServices& s = OnlineServices();
  if (s.master) s.master->Stop();
  s.master.reset();
}

}  // namespace zk::mp
