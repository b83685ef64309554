#include "platform/irc/Irc.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zk {

TIrcConnection::TIrcConnection() { wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

TIrcConnection::~TIrcConnection() {
  Close();
  if (wake_ >= 0) close(wake_);
}

bool TIrcConnection::Connect(const std::string& address, int timeoutMs, std::string& error) {
  Close();
  std::string host = address, port = "6667";
  if (const size_t colon = address.rfind(':'); colon != std::string::npos && address.find(':') == colon) {
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int r = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); r != 0) {
    error = std::string("Host not found: ") + gai_strerror(r);
    return false;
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
    pollfd p{fd, POLLOUT, 0};
    int soError = 0;
    socklen_t len = sizeof soError;
    if (poll(&p, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0) {
      fd_ = fd;
      break;
    }
    error = soError ? std::strerror(soError) : "Connection timed out";
    close(fd);
  }
  freeaddrinfo(found);
  pending_.clear();
  return fd_ >= 0;
}

bool TIrcConnection::SendLine(const std::string& line) {
  if (fd_ < 0) return false;
  // A line never carries its own line breaks onto the wire.
  std::string out;
  for (char c : line)
    if (c != '\r' && c != '\n' && c != '\0') out += c;
  if (out.size() > 510) out.resize(510);
  out += "\r\n";
  size_t sent = 0;
  while (sent < out.size()) {
    const ssize_t n = send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += size_t(n);
      continue;
    }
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
