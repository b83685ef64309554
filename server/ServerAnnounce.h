// The server's announce to the master server: the add request when a lobby opens, the delete
// request when it closes or its game starts, both again every 30 minutes while hosting.
#pragma once
#include <string>
#include <vector>

#include "platform/http/Http.h"

namespace zk {

struct TServerAnnounceConfig {
  std::string address;     // the master server's script; empty: no announces
  bool noListing = false;  // nothing is sent
  std::string languageCode;
  std::string modFolder, modName;  // empty: no mod
};

std::vector<THttpField> AddAnnounceFields(const std::string& serverName, bool passwordSet,
                                          const std::string& languageCode);
std::vector<THttpField> DeleteAnnounceFields(bool launching, const std::string& modFolder,
                                             const std::string& modName);

class TServerAnnouncer {
 public:
  explicit TServerAnnouncer(TServerAnnounceConfig config) : config_(std::move(config)) {}
  // "OK" or the failure; the server goes on either way.
  std::string Add(const std::string& serverName, bool passwordSet);
  std::string Remove(bool launching);

 private:
  std::string Post(const std::vector<THttpField>& form);
  TServerAnnounceConfig config_;
};

}  // namespace zk
