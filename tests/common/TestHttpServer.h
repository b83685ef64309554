// A small HTTP server of the tests' own on 127.0.0.1: it takes POSTed multipart forms, hands the
// fields to the test's handler and answers with the handler's text. One request at a time.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zk::test {

using TFormFields = std::vector<std::pair<std::string, std::string>>;

// A TCP socket bound to a port of 127.0.0.1 that the system picks.
inline int BindLoopback(uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The zeroed address leaves sin_port at 0, which makes bind pick a free port; getsockname then
  // reads the chosen one back. The caller owns the returned socket.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Gives the first field of that name. An absent field yields a marker starting with byte 1, so a
// test can tell it from a field sent empty.
inline std::string FieldOf(const TFormFields& fields, const std::string& name) {
  for (const auto& [n, v] : fields)
    if (n == name) return v;
  return "\x01missing";
}

class TTestHttpServer {
 public:
  explicit TTestHttpServer(std::function<std::string(const TFormFields&)> handler) : handler_(std::move(handler)) {
    fd_ = BindLoopback(port_);
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns.
    listen(fd_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TTestHttpServer() {
    // The serving thread uses fd_ until it is joined, so the socket is closed last. An idle thread
    // sees the flag within about 50 ms, a busy one after its current request.
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/index.php"; }
  // Every form received, in order.
  std::vector<TFormFields> Requests() {
    std::lock_guard<std::mutex> g(lock_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string data;
      char buf[4096];
      size_t headerEnd = std::string::npos, length = 0;
      while (true) {
        pollfd q{c, POLLIN, 0};
        // A client silent for two seconds ends the read, and whatever has arrived is still parsed
        // and answered.
        if (poll(&q, 1, 2000) <= 0) break;
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        data.append(buf, size_t(n));
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
          // Lower keeps the length of the text, so an offset found in the lowered copy fits data
          // too; 15 is the length of "content-length:".
          const size_t at = Lower(data).find("content-length:");
          if (at != std::string::npos && at < headerEnd) length = std::stoul(data.substr(at + 15));
          // A client that sends this header may hold its body back until the interim reply comes.
          if (Lower(data.substr(0, headerEnd)).find("expect: 100-continue") != std::string::npos)
            send(c, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
        }
        // With the headers ending at 200 and a length of 50, reading stops at 254 bytes; the 4 is
        // the blank line's CR LF CR LF.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + length) break;
      }
      TFormFields fields = headerEnd == std::string::npos ? TFormFields{} : ParseForm(data, headerEnd);
      {
        // The form is stored before the reply goes out, so a client that has its answer finds it
        // in Requests(). The lock is released before the handler runs on this thread.
        std::lock_guard<std::mutex> g(lock_);
        requests_.push_back(fields);
      }
      const std::string body = handler_(fields);
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(c);
    }
  }
  static std::string Lower(std::string s) {
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  }
  static TFormFields ParseForm(const std::string& data, size_t headerEnd) {
    TFormFields fields;
    const std::string head = data.substr(0, headerEnd);
    const size_t b = head.find("boundary=");
    if (b == std::string::npos) return fields;
    // When the boundary is on the last header line, no CR LF follows in head; the huge count that
    // results is cut by substr to the rest of the line.
    std::string boundary = head.substr(b + 9, head.find("\r\n", b) - b - 9);
    boundary = "--" + boundary;
    const std::string body = data.substr(headerEnd + 4);
    size_t pos = body.find(boundary);
    while (pos != std::string::npos) {
      const size_t start = pos + boundary.size();
      // Two dashes after the boundary mark the end of the form.
      if (body.compare(start, 2, "--") == 0) break;
      const size_t next = body.find(boundary, start);
      if (next == std::string::npos) break;
      // With start 3 and next 50, the part is the 43 characters from 5 to 47.
      const std::string part = body.substr(start + 2, next - start - 4);  // without CR LF around
      const size_t n = part.find("name=\"");
      const size_t partHead = part.find("\r\n\r\n");
      if (n != std::string::npos && partHead != std::string::npos)
        fields.emplace_back(part.substr(n + 6, part.find('"', n + 6) - n - 6), part.substr(partHead + 4));
      pos = next;
    }
    return fields;
  }

  std::function<std::string(const TFormFields&)> handler_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Guards requests_, which the serving thread fills while the test reads it.
  std::mutex lock_;
  std::vector<TFormFields> requests_;
};

}  // namespace zk::test
