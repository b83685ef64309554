/*
 * Keeps a non-blocking TCP socket and an eventfd side by side, so that a wait for the network can
 * be ended from another thread. Connect resolves the host on a helper thread, then tries the
 * addresses found until one accepts, all under one deadline. ReadLine collects received bytes in
 * pending_ and cuts lines from it, while SendLine writes one line at a time. Wake touches only the
 * eventfd, which lives as long as the object and so serves one connection after another.
 */
#include "platform/irc/Irc.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace zk {

namespace {

// Steady time, so a change of the wall clock cannot stretch or cut short a deadline.
uint64_t IrcNowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// A name lookup that can be given up: the system's lookup cannot be bounded, so it runs on a
// helper thread of its own, which frees its result when nobody waits for it any longer.
struct TNameLookup {
  std::mutex lock;
  std::condition_variable done;
  // Guarded by lock: whichever comes second, the lookup finishing or the caller giving up, frees
  // the address list.
  bool finished = false, abandoned = false;
  int result = 0;
  addrinfo* found = nullptr;
};

std::shared_ptr<TNameLookup> StartNameLookup(const std::string& host, const std::string& port) {
  auto lookup = std::make_shared<TNameLookup>();
  // The thread holds its own shared pointer and copies of the strings, so it can outlive the
  // connection that started it.
  std::thread([lookup, host, port] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int r = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    std::lock_guard<std::mutex> guard(lookup->lock);
    if (lookup->abandoned) {
      if (r == 0) freeaddrinfo(found);
    } else {
      lookup->result = r;
      lookup->found = r == 0 ? found : nullptr;
    }
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  return lookup;
}

}  // namespace

// The eventfd is polled beside the socket; with fd -1 it is watched alone, which makes this a
// sleep that can be cancelled. A wake that `cancelled` does not confirm is drained and the wait
// goes on.
int TIrcConnection::WaitReady(int fd, short events, uint64_t deadline, const std::function<bool()>& cancelled) {
  for (;;) {
    const uint64_t now = IrcNowMs();
    if (now >= deadline) return 0;
    pollfd p[2] = {};
    nfds_t count = 0;
    if (fd >= 0) p[count++] = {fd, events, 0};
    const nfds_t wakeAt = count;
    p[count++] = {wake_, POLLIN, 0};
    const int n = poll(p, count, static_cast<int>(std::min<uint64_t>(deadline - now, 50)));
    if (n < 0 && errno != EINTR) return 0;
    // An error or hang-up also counts as ready; Connect then reads SO_ERROR to tell success from
    // failure.
    if (n > 0 && fd >= 0 && (p[0].revents & (events | POLLERR | POLLHUP))) return 1;
    if (n > 0 && (p[wakeAt].revents & POLLIN)) {
      uint64_t v;
      while (read(wake_, &v, sizeof v) > 0) {
      }
      if (cancelled && cancelled()) return -1;
    }
  }
}

TIrcConnection::TIrcConnection() { wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

TIrcConnection::~TIrcConnection() {
  Close();
  if (wake_ >= 0) close(wake_);
}

bool TIrcConnection::Connect(const std::string& address, int timeoutMs, std::string& error,
                             const std::function<bool()>& cancelled) {
  Close();
  const uint64_t deadline = IrcNowMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
  std::string host = address, port = "6667";
  // Only a single colon separates a port; an address with several, such as ::1, is taken whole as
  // the host with port 6667.
  if (const size_t colon = address.rfind(':'); colon != std::string::npos && address.find(':') == colon) {
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
  }
  const std::shared_ptr<TNameLookup> lookup = StartNameLookup(host, port);
  addrinfo* found = nullptr;
  {
    std::unique_lock<std::mutex> guard(lookup->lock, std::defer_lock);
    for (;;) {
      // A stop is looked for first, even when the lookup is quick.
      const int r = WaitReady(-1, 0, std::min(deadline, IrcNowMs() + 20), cancelled);
      guard.lock();
      if (r < 0 || (!lookup->finished && IrcNowMs() >= deadline)) {
        // From here on the helper frees a result that is still to come; one that has already
        // arrived is freed here.
        lookup->abandoned = true;
        if (lookup->finished && lookup->found) freeaddrinfo(lookup->found);
        lookup->found = nullptr;
        error = r < 0 ? "Cancelled" : "Host not found: the name lookup took too long";
        return false;
      }
      if (lookup->finished) break;
      guard.unlock();
    }
    if (lookup->result != 0) {
      error = std::string("Host not found: ") + gai_strerror(lookup->result);
      return false;
    }
    found = lookup->found;
  }
  error = "Connection refused";
  for (addrinfo* a = found; a; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      error = std::strerror(errno);
      close(fd);
      continue;
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    const int ready = WaitReady(fd, POLLOUT, deadline, cancelled);
    if (ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0) {
      fd_ = fd;
      break;
    }
    error = ready < 0 ? "Cancelled" : soError ? std::strerror(soError) : "Connection timed out";
    close(fd);
    if (ready < 0) break;
  }
  freeaddrinfo(found);
  // Bytes left from the previous connection must not be joined to the first line of this one.
  pending_.clear();
  return fd_ >= 0;
}

bool TIrcConnection::SendLine(const std::string& line) {
  if (fd_ < 0) return false;
  // A line never carries its own line breaks onto the wire.
  std::string out;
  for (char c : line)
    if (c != '\r' && c != '\n' && c != '\0') out += c;
  // 510 bytes plus CR LF make up the 512-byte limit of an IRC line.
  if (out.size() > 510) out.resize(510);
  out += "\r\n";
  size_t sent = 0;
  while (sent < out.size()) {
    const ssize_t n = send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += size_t(n);
      continue;
    }
    // A full send buffer is waited on for up to 2 seconds at a time; after that the line counts as
    // failed, though part of it may have gone out.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, 2000) <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

TIrcConnection::TRead TIrcConnection::ReadLine(std::string& line, int timeoutMs) {
  for (;;) {
    // Lines already buffered are returned before the socket or a wake is looked at, even after the
    // connection has closed.
    if (const size_t eol = pending_.find('\n'); eol != std::string::npos) {
      line = pending_.substr(0, eol);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pending_.erase(0, eol + 1);
      return TRead::Line;
    }
    if (fd_ < 0) return TRead::Closed;
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const int r = poll(p, wake_ >= 0 ? 2 : 1, timeoutMs);
    if (r == 0) return TRead::Nothing;
    if (r < 0) {
      if (errno == EINTR) continue;
      return TRead::Closed;
    }
    if (wake_ >= 0 && (p[1].revents & POLLIN)) {
      uint64_t v;
      while (read(wake_, &v, sizeof v) > 0) {
      }
      return TRead::Woken;
    }
    char buf[4096];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      Close();
      // An unfinished last line is reported as Nothing; the next call finds fd_ at -1 and returns
      // Closed.
      return pending_.empty() ? TRead::Closed : TRead::Nothing;
    }
    pending_.append(buf, size_t(n));
    // A server that sends no line break is not waited for forever.
    if (pending_.size() > 64 * 1024) pending_.clear();
  }
}

void TIrcConnection::Wake() {
  if (wake_ >= 0) {
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
  }
}

void TIrcConnection::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

}  // namespace zk
