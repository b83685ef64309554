/*
 * Builds the form fields of the add and delete requests and posts them to the configured address.
 * Add and Remove both go through Post, which turns the outcome into one string: "OK", the
 * transport error or the quoted reply.
 */
#include "server/ServerAnnounce.h"

#include <cctype>

#include "engine/multiplayer/SWebServices.h"

namespace zk {

std::vector<THttpField> AddAnnounceFields(const std::string& serverName, bool passwordSet,
                                          const std::string& languageCode) {
  std::string lang = languageCode;
  // The cast matters: tolower is undefined for the negative values a signed char gives above 127.
  for (char& c : lang) c = char(std::tolower(static_cast<unsigned char>(c)));
  return {{"ACTION", "ADDGAME"},
          {"USER", serverName},
          {"VER", kGameVersionText},
          {"PVER", std::to_string(kServiceProtocolVersion)},
          {"PW", passwordSet ? "1" : "0"},
          {"DEDI", "1"},
          {"LANG", lang},
          {"3PS", "0"}};
}

std::vector<THttpField> DeleteAnnounceFields(bool launching, const std::string& modFolder,
                                             const std::string& modName) {
  // The mod folder decides both mod fields; with it empty, a set name is not sent either.
  return {{"ACTION", "DELETEGAME"},
          {"LAUNCH", launching ? "1" : "0"},
          {"MODDIR", modFolder.empty() ? "<NONE>" : modFolder},
          {"MODNAME", modFolder.empty() ? "<NONE>" : modName},
          {"3PS", "0"}};
}

std::string TServerAnnouncer::Post(const std::vector<THttpField>& form) {
  // A listing that is switched off or has no address counts as "OK".
  if (config_.noListing || config_.address.empty()) return "OK";
  const TWebPost post = PostServiceForm(config_.address, form);
  if (!post.posted) return post.error;
  return IsOkReply(post.reply) ? "OK" : QuotedReply(post.reply);
}

std::string TServerAnnouncer::Add(const std::string& serverName, bool passwordSet) {
  return Post(AddAnnounceFields(serverName, passwordSet, config_.languageCode));
}

std::string TServerAnnouncer::Remove(bool launching) {
  return Post(DeleteAnnounceFields(launching, config_.modFolder, config_.modName));
}

}  // namespace zk
