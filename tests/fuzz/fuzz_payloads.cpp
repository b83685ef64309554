// Random bytes as the payload of every message of the multiplayer protocol, read by each message's
// own reader: no reader reads past the bytes or crashes, and a payload that reads is written
// again and that write reads as well.
// Input: byte 0 picks the message, the rest is its payload.
#include "engine/multiplayer/MProtocol.h"

#include <cstdlib>

namespace {

using namespace zk;
using namespace zk::mp;

// Reads, and for a payload that reads, writes it again and reads that.
template <typename T, typename Write>
void Check(const uint8_t* p, size_t n, Write write) {
  T m;
  if (!m.Read(p, n)) return;
  PacketRecord r;
  write(m, r);
  NetPacketSeal(r);
  T again;
  if (!again.Read(r.Payload(), static_cast<size_t>(r.Length()))) abort();
}

template <typename T>
void Plain(const uint8_t* p, size_t n) {
  Check<T>(p, n, [](const T& m, PacketRecord& r) { m.Write(r); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 + PacketMaxPayload) return 0;
  const uint8_t* p = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 21) {
    case 0: Check<TDiscoveryReply>(p, n, [](const TDiscoveryReply& m, PacketRecord& r) { m.Write(r, mtStatusReply); }); break;
    case 1: Plain<TClientState>(p, n); break;
    case 2: Plain<TServerState>(p, n); break;
    case 3: {
      // A join of another version reads as its version alone and is not written again.
      TJoin j;
      if (j.Read(p, n) && j.version == kProtocolVersion) {
        PacketRecord r;
        j.Write(r);
        NetPacketSeal(r);
        TJoin again;
        if (!again.Read(r.Payload(), static_cast<size_t>(r.Length()))) abort();
      }
      break;
    }
    case 4: Plain<TJoinResult>(p, n); break;
    case 5: Plain<TJoinChallenge>(p, n); break;
    case 6: Plain<TPlayersMsg>(p, n); break;
    case 7: Plain<TSettingsMsg>(p, n); break;
    case 8: Plain<TTickData>(p, n); break;
    case 9: Plain<TServerMessage>(p, n); break;
    case 10: Plain<TPhaseFlags>(p, n); break;
    case 11: Plain<TLobbyCommand>(p, n); break;
    case 12: Plain<TGameMessage>(p, n); break;
    case 13: Plain<TCommandMsg>(p, n); break;
    case 14: Plain<TMigrationAnswer>(p, n); break;
    case 15: Plain<TMigrationOffer>(p, n); break;
    case 16: Plain<TLadderIds>(p, n); break;
    case 17: Plain<TAvatars>(p, n); break;
    case 18: Plain<TPeerKeys>(p, n); break;
    case 19: Plain<TPlayerValues>(p, n); break;
    default: {
      uint8_t b = 0;
      int32_t v = 0;
      std::string names;
      ReadByteMessage(p, n, b);
      ReadIntMessage(p, n, v);
      ReadNames(p, n, names);
      break;
    }
  }
  return 0;
}
