// What the master-server and ladder clients share: the reply conventions of the web services
// ("OK:" data, "ERR" code "+" detail), their error texts, splitting and cleaning of replies, the
// dotted version text and the seeded character shift that both services apply to some fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/http/Http.h"

namespace zk {

bool IsOkReply(const std::string& reply);
bool IsErrorReply(const std::string& reply);  // "ERR..." but not "ERR401"
bool IsErr401Reply(const std::string& reply);
std::string ReplyErrorText(const std::string& reply);  // table text + " On Line: " + detail
bool TakeErrorReply(const std::string& reply, std::string& result);
bool TakeErr401Reply(const std::string& reply, const std::string& message, std::string& result);
std::string StripTags(const std::string& text);
std::string SocketErrorText(const std::string& message);
void SplitAtFirst(const std::string& separator, const std::string& text, std::string& head, std::string& tail);
void SplitReplyList(const std::string& text, std::vector<std::string>& list);
void NextVersionPart(const std::string& text, std::string& part, std::string& rest);
std::string DottedVersion(const std::string& version);
std::string KeyDigitsOf(const std::string& text);
// The key of a seed: the digits of |sin(seed)| without '.', '0' and '-', at most nine.
std::string ShiftKey(int32_t seed);
std::string ShiftBySeed(const std::string& text, int32_t seed, bool decode);
// "Error " + quote + the reply without tags + quote.
std::string QuotedReply(const std::string& reply);

// The data of a success reply (the reply from its 4th character on).
inline std::string ReplyData(const std::string& reply) { return reply.size() > 3 ? reply.substr(3) : std::string(); }

// Posts a form and hands back the reply text; a failed post gives false and the quoted socket
// error in `failure`.
struct TWebPost {
  bool posted = false;
  std::string reply;
  std::string failure;  // the quoted socket error
  std::string error;    // the client's own message
};
TWebPost PostServiceForm(const std::string& address, const std::vector<THttpField>& fields,
                         const THttpOptions& options = {});

// The game's version text and protocol version as the services know them.
inline constexpr const char* kGameVersionText = "1.10";
inline constexpr int kServiceProtocolVersion = 37;

}  // namespace zk
