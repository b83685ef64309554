// A stranger to the server's games on a loopback address of its own (127.0.0.2 by default, so
// that what it does is told apart from the players on 127.0.0.1): it speaks to the host by hand,
// datagram by datagram, and takes the host's answers.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/foundation/UNetPacket.h"
#include "engine/multiplayer/MProtocol.h"

namespace zk::test {

class TLoopbackOutsider {
 public:
  explicit TLoopbackOutsider(uint8_t lastByte = 2) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl((127u << 24) | lastByte);
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~TLoopbackOutsider() {
    if (fd_ >= 0) ::close(fd_);
  }
  TLoopbackOutsider(const TLoopbackOutsider&) = delete;
  TLoopbackOutsider& operator=(const TLoopbackOutsider&) = delete;

  bool Ready() const { return fd_ >= 0; }

  // Sends the datagram to the host's port on 127.0.0.1 (closed with `key` unless it is 0).
  bool Send(uint16_t port, PacketRecord r, uint32_t key = 0) {
    if (key != 0) mp::WriteClosingKey(r, key);
    NetPacketSeal(r);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const size_t size = static_cast<size_t>(r.Length()) + PacketHeaderSize;
    return ::sendto(fd_, r.Bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == ssize_t(size);
  }
  bool SendJoin(uint16_t port, const mp::TJoin& j) {
    PacketRecord r;
    j.Write(r);
    return Send(port, r);
  }
  bool SendLeave(uint16_t port, uint32_t key) {
    PacketRecord r;
    mp::WriteEmptyMessage(r, mp::mtLeave);
    return Send(port, r, key);
  }

  // The host's answer to a join: its result code, or 21 with the challenge's nonce; -1 for none.
  int Answer(std::array<uint8_t, mp::kChallengeSize>* nonce = nullptr, int limitMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      uint8_t buffer[1024];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      PacketRecord in;
      if (n <= 0 || !NetPacketReceive(in, buffer, size_t(n))) continue;
      if (in.Type() == mp::mtJoinResult) {
        mp::TJoinResult jr;
        if (jr.Read(in.Payload(), static_cast<size_t>(in.Length()))) return jr.code;
      } else if (in.Type() == mp::mtJoinChallenge) {
        mp::TJoinChallenge ch;
        if (!ch.Read(in.Payload(), static_cast<size_t>(in.Length()))) continue;
        if (nonce) *nonce = ch.nonce;
        return mp::mtJoinChallenge;
      }
    }
    return -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace zk::test
