// Posting forms over HTTP: a multipart form of named text fields sent to an address, the reply
// body returned as one text. Built on libcurl; no cookies are kept and every request has its own
// connect and read time-outs, so a service that does not answer never holds its caller for long.
#pragma once
#include <string>
#include <vector>

namespace zk {

struct THttpField {
  std::string name, value;
};

struct THttpOptions {
  int connectTimeoutMs = 10000;
  int readTimeoutMs = 20000;  // the whole transfer after the connection
};

struct THttpReply {
  bool posted = false;  // a reply came (any status)
  long status = 0;
  std::string body;
  // Why nothing came back, in the words the services' error texts expect: a host that cannot be
  // found is reported as "Socket Error # 11004" followed by a line break and the reason.
  std::string error;
};

// Posts the fields, in their order, as multipart/form-data to the address.
THttpReply HttpPostForm(const std::string& address, const std::vector<THttpField>& fields,
                        const THttpOptions& options = {});

// True for an address whose scheme is https; true also for plain http to this machine's own
// loopback interface, which never leaves the machine.
bool IsSecureOrLoopbackAddress(const std::string& address);

}  // namespace zk
