// Datagrams from the network: a host (in the lobby, the game and a migration) and a client in a
// running game take any payload of any type from a known sender, which must never crash them, and
// the client still takes its ticks afterwards or refuses them with the expected-tick error.
// Input: byte 0 the message type, byte 1 the receiver (0..2 a host in state lobby, game,
// migration; 3 the client), the rest the payload, closed with the receiver's key where the
// sender would close it.
#include "engine/multiplayer/MHost.h"
#include "engine/multiplayer/MSession.h"
#include "tests/multiplayer/VirtualGame.h"

#include <cstdlib>
#include <memory>

namespace {

using namespace zk;
using namespace zk::mp;

class TFuzzHost : public TGameHost {
 public:
  using TGameHost::TGameHost;
  void Take(const TSockAddr& from, const uint8_t* data, size_t size) { OnReceive(from, data, size); }
  void Tick() { OnTick(); }
};

PacketRecord Datagram(uint8_t type, const uint8_t* payload, size_t size, bool withKey, uint32_t key = 0x04030201) {
  PacketRecord r;
  NetPacketBegin(r, type);
  NetPacketWrite(r, payload, std::min<size_t>(size, PacketMaxPayload - 4));
  if (withKey) WriteClosingKey(r, key);
  NetPacketSeal(r);
  return r;
}

void FeedHost(uint8_t state, uint8_t type, const uint8_t* payload, size_t size) {
  TTestClock clock(1000);
  net::TVirtualNet network;
  TFuzzHost host(network.MakeTransport(), 150, &clock, TGameIdentity());
  host.ownClientKey = 99;
  if (!host.Open(0)) abort();
  std::vector<TGameHost::TMigrationPlayer> players(3);
  for (int i = 0; i < 3; ++i) {
    players[i].present = true;
    players[i].address = TSockAddr::Ipv4(127, 0, 0, 1, static_cast<uint16_t>(5001 + i));
    players[i].name = "P" + std::to_string(i);
  }
  const std::string shared("a\x01\x01\x00\x00\x20\x00\x00\x00\x00" "b", 11);
  std::vector<TTickEntry> ticks = {{}, {shared, MakeTag(0, 1), 0}, {}};
  host.FillMigration(0, ticks, 2, players, 0, 2, false, {99, 0x04030201, 0x04030201});
  host.SetState(state == 0 ? hsLobby : state == 1 ? hsGame : hsMigration);
  const PacketRecord r = Datagram(type, payload, size, !IsOpenRequest(type));
  host.Take(players[1].address, r.Bytes, static_cast<size_t>(r.Length()) + 8);
  host.Take(players[1].address, r.Bytes, static_cast<size_t>(r.Length()) + 8);
  host.Tick();
  clock.Advance(6000);
  host.Tick();
  host.Stop();
}

void FeedClient(uint8_t type, const uint8_t* payload, size_t size) {
  test::TVirtualGame g(2);
  if (!g.StartGame()) abort();
  g.RunUntil(30, 10000);
  TMultiSession& s = *g.Peer(1).session;
  // The host's datagrams close with the player's key; the ones between players bring their own.
  const bool fromHost = type != mtServerLost && type != mtMigrationOffer;
  const PacketRecord r = Datagram(type, payload, size, fromHost, s.ConnectionKey());
  s.HandleDatagram(s.ServerAddress(), r.Bytes, static_cast<size_t>(r.Length()) + 8);
  for (int i = 0; i < 40; ++i) g.Step(10);
  if (!g.Peer(1).error.empty() && g.Peer(1).error.rfind("Multiplayer: Expected tick ", 0) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 2 + PacketMaxPayload) return 0;
  const uint8_t type = data[0], receiver = data[1] % 4;
  if (receiver < 3)
    FeedHost(receiver, type, data + 2, size - 2);
  else
    FeedClient(type, data + 2, size - 2);
  return 0;
}
