// Received datagrams: the check must never read past the bytes received, must accept only
// datagrams whose header matches them, and a datagram that passes must survive a reseal.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/foundation/UNetPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The datagram in a buffer of exactly its size, so reading past it is caught.
  std::vector<uint8_t> datagram(data, data + size);
  zk::PacketRecord record;
  const bool ok = zk::NetPacketReceive(record, datagram.data(), datagram.size());
  if (ok) {
    const int32_t length = record.Length();
    if (length < 0 || length > zk::PacketMaxPayload) abort();
    if (static_cast<size_t>(length) + 8 != size) abort();
    zk::PacketRecord again = record;
    again.WritePos = 8 + length;
    if (!zk::NetPacketSeal(again) || std::memcmp(again.Bytes, record.Bytes, size) != 0) abort();
  }
  // The check on a record whose received count disagrees with its size.
  zk::NetPacketCheck(record, static_cast<int32_t>(size % 700));
  return 0;
}
