/*
 * Posts a multipart form through libcurl and judges whether an address is https or this machine's
 * loopback. HttpPostForm makes a fresh handle for each call, Collect gathers the reply while the
 * transfer runs, and the outcome is either a status with a body or an error text. Only libcurl's
 * global set-up is shared between calls.
 */
#include "platform/http/Http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace zk {

namespace {

// libcurl wants its global set-up done before other use; call_once makes threads arriving together
// wait until it is finished.
void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  // A service answers one line; a huge reply is cut rather than held whole.
  constexpr size_t kMaxReply = 1 << 20;
  const size_t n = size * count;
  if (body->size() < kMaxReply) body->append(data, std::min(n, kMaxReply - body->size()));
  // The full count is returned even when part was dropped, because libcurl takes a different
  // number as a write error and aborts the transfer.
  return n;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can have.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

THttpReply HttpPostForm(const std::string& address, const std::vector<THttpField>& fields,
                        const THttpOptions& options) {
  GlobalInitOnce();
  THttpReply reply;
  CURL* curl = curl_easy_init();
  if (!curl) {
    reply.error = "Socket Error # 10093\r\nThe HTTP client could not be made";
    return reply;
  }
  curl_mime* form = curl_mime_init(curl);
  for (const THttpField& f : fields) {
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, f.name.c_str());
    // The explicit length lets a value contain zero bytes; libcurl copies the data into the part.
    curl_mime_data(part, f.value.data(), f.value.size());
  }
  char why[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, why);
  // Keeps libcurl from using signals for time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // At least 1, because libcurl reads 0 as its own default here and as no limit at all for the
  // total below.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, options.connectTimeoutMs)));
  // This limit covers the connection as well, hence the sum: 10000 + 20000 gives 30 seconds by
  // default.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(std::max(1, options.connectTimeoutMs + options.readTimeoutMs)));
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is returned as the reply, with its 3xx status, and the form is not sent on.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  const CURLcode code = curl_easy_perform(curl);
  // A status such as 404 or 500 also lands here; callers must look at status as well as posted.
  if (code == CURLE_OK) {
    reply.posted = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  } else {
    const std::string reason = why[0] ? why : curl_easy_strerror(code);
    const int number = (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY) ? 11004
                       : code == CURLE_OPERATION_TIMEDOUT                                       ? 10060
                       : code == CURLE_COULDNT_CONNECT                                          ? 10061
                                                                                                : 10053;
    reply.error = "Socket Error # " + std::to_string(number) + "\r\n" + reason;
    // Part of a body may have arrived before the failure; it is not passed off as a reply.
    reply.body.clear();
  }
  curl_mime_free(form);
  curl_easy_cleanup(curl);
  return reply;
}

bool IsSecureOrLoopbackAddress(const std::string& address) {
  const std::string a = Lower(address);
  if (a.rfind("https://", 0) == 0) return true;
  if (a.rfind("http://", 0) != 0) return false;
  std::string host = a.substr(7);
  // The host part is cut off before "@" is searched, so an "@" in the path or query is not
  // mistaken for the end of a user name.
  host = host.substr(0, host.find_first_of("/?#"));
  if (const size_t at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
  if (!host.empty() && host[0] == '[') return host == "[::1]" || host.rfind("[::1]:", 0) == 0;
  host = host.substr(0, host.find(':'));
  // Only a loopback address (127.0.0.0/8 written as an address) or the loopback's own name: a
  // name that merely begins with "127." can lie anywhere.
  in_addr ip{};
  return host == "localhost" || (inet_pton(AF_INET, host.c_str(), &ip) == 1 && (ntohl(ip.s_addr) >> 24) == 127);
}

}  // namespace zk
