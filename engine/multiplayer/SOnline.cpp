/*
 * Builds the master-server client and the ladder settings from the product key and passes status
 * datagrams between that client and the current multiplayer session. Queries go out through
 * SendStatusQuery and replies come back through TakeStatusReply; StatusLock covers both, so
 * neither the session pointer nor the client can be replaced in the middle of a call.
 */
#include "engine/multiplayer/SOnline.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URegTree.h"
#include "engine/multiplayer/MSession.h"
#include "engine/multiplayer/SClanbase.h"

#include <mutex>

namespace zk::mp {

namespace {

// Guards the status session and the master-server thread against their end while a query goes
// out on the master thread or a reply comes in on the session's client thread.
std::mutex& StatusLock() {
  static std::mutex lock;
  return lock;
}
TMultiSession* g_statusSession = nullptr;

}  // namespace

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
  // The client is moved out under the lock but joined after it is released. Its loop may be
  // waiting for StatusLock in SendStatusQuery, and joining with the lock held would then never
  // end.
  std::unique_ptr<TMasterServerThread> master;
  {
    std::lock_guard<std::mutex> guard(StatusLock());
    master = std::move(OnlineServices().master);
  }
  if (master) master->Stop();
}

void SetStatusSession(TMultiSession* session) {
  std::lock_guard<std::mutex> guard(StatusLock());
  g_statusSession = session;
}

void SendStatusQuery(const TSockAddr& to) {
  std::lock_guard<std::mutex> guard(StatusLock());
  if (g_statusSession) g_statusSession->SendStatusQuery(to);
}

void TakeStatusReply(const TSockAddr& from, const uint8_t* payload, size_t size) {
  std::lock_guard<std::mutex> guard(StatusLock());
  // After StopOnlineServices the pointer is null and late replies are dropped.
  if (OnlineServices().master) OnlineServices().master->ReplyGenericStatusMS(from, payload, size);
}

}  // namespace zk::mp
