// A line connection to an IRC server over TCP: connect with a time-out, send lines, and wait for
// the next received line with a time-out, a wait that Wake ends at once from another thread.
// The IRC lobby's own client speaks the protocol on top of it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace zk {

class TIrcConnection {
 public:
  TIrcConnection();
  ~TIrcConnection();
  TIrcConnection(const TIrcConnection&) = delete;
  TIrcConnection& operator=(const TIrcConnection&) = delete;

  // "host" or "host:port" (6667 when none); false with `error` set when it cannot connect in time.
  // The name lookup counts into the time. A Wake during the connect asks `cancelled`; when it
  // says so the connect ends at once ("Cancelled").
  bool Connect(const std::string& address, int timeoutMs, std::string& error,
               const std::function<bool()>& cancelled = {});
  bool Connected() const { return fd_ >= 0; }
  // Sends one line (CR LF is added); false when the connection is gone.
  bool SendLine(const std::string& line);
  enum class TRead { Line, Nothing, Woken, Closed };
  // The next line without its CR LF, waiting at most timeoutMs.
  TRead ReadLine(std::string& line, int timeoutMs);
  void Wake();
  void Close();

 private:
  // Waits for `fd` to be ready for `events` until `deadline`: 1 ready, 0 time up, -1 cancelled.
  int WaitReady(int fd, short events, uint64_t deadline, const std::function<bool()>& cancelled);
  int fd_ = -1;
  int wake_ = -1;
  std::string pending_;
};

}  // namespace zk
