// The lock-step exchange of a game of 8 peers beside one of 2, on a virtual clock without network
// delay: the bytes each peer's client and the host send per second, and the time an order takes
// from being given to being executed (the delay the exchange adds to a tick's orders), while every
// player gives an order about every second.
#include <benchmark/benchmark.h>

#include <numeric>

#include "tests/multiplayer/VirtualGame.h"

namespace {

// Starts the game and gives every player an order about every second up to `ticks`.
bool StartOrderingGame(benchmark::State& state, zk::mp::test::TVirtualGame& g, int32_t ticks) {
  if (!g.StartGame()) {
    state.SkipWithError("the game did not start");
    return false;
  }
  for (int32_t i = 0; i < g.Count(); ++i)
    for (int32_t t = 40 + 3 * i; t < ticks; t += 35) g.Peer(i).orders.emplace(t, "order " + std::to_string(t));
  return true;
}

void BM_LockstepGame(benchmark::State& state) {
  const int32_t peers = static_cast<int32_t>(state.range(0));
  const int32_t ticks = 1400;  // 40 s of game at 35 ticks a second
  double clientBytes = 0, hostBytes = 0, delay = 0, seconds = 0;
  for (auto _ : state) {
    zk::mp::test::TVirtualGame g(peers);
    if (!StartOrderingGame(state, g, ticks)) return;
    uint64_t sentBefore = 0;
    for (int32_t i = 0; i < peers; ++i) sentBefore += g.Peer(i).session->BytesSent();
    const uint64_t hostBefore = g.Peer(0).session->HostObject()->bytesSent;
    const uint64_t start = g.NowMs();
    g.RunUntil(ticks, 600000);
    const double s = static_cast<double>(g.NowMs() - start) / 1000.0;
    uint64_t sent = 0;
    std::vector<uint64_t> delays;
    for (int32_t i = 0; i < peers; ++i) {
      sent += g.Peer(i).session->BytesSent();
      delays.insert(delays.end(), g.Peer(i).orderDelays.begin(), g.Peer(i).orderDelays.end());
    }
    clientBytes += static_cast<double>(sent - sentBefore) / peers / s;
    hostBytes += static_cast<double>(g.Peer(0).session->HostObject()->bytesSent - hostBefore) / s;
    delay += delays.empty() ? 0 : static_cast<double>(std::accumulate(delays.begin(), delays.end(), uint64_t{0})) /
                                       static_cast<double>(delays.size());
    seconds += s;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["client_bytes_per_peer_per_s"] = clientBytes / n;
  state.counters["host_bytes_per_s"] = hostBytes / n;
  state.counters["host_bytes_per_peer_per_s"] = hostBytes / n / peers;
  state.counters["order_delay_ms"] = delay / n;
  state.counters["virtual_s"] = seconds / n;
}
BENCHMARK(BM_LockstepGame)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

// The hosting machine of a game of 8 peers, every player ordering about once a second: the time
// its host takes (the datagrams it handles, its ticks, the seals it makes) per host tick of
// 150 ms. Beside it, as the reference of the same run, the same host that seals nothing (its
// signing key taken away): the difference is what the seals cost.
void BM_HostProcessing(benchmark::State& state) {
  const bool sealing = state.range(0) != 0;
  const int32_t peers = 8, ticks = 1400;
  double usPerHostTick = 0;
  for (auto _ : state) {
    zk::mp::test::TVirtualGame g(peers);
    if (!StartOrderingGame(state, g, ticks)) return;
    if (!sealing) g.Peer(0).session->HostObject()->sealKey = {};
    uint64_t ns = 0;
    g.hostPumpNs = &ns;
    const uint64_t start = g.NowMs();
    g.RunUntil(ticks, 600000);
    const double hostTicks = static_cast<double>(g.NowMs() - start) / 150.0;
    usPerHostTick += static_cast<double>(ns) / 1000.0 / hostTicks;
  }
  state.counters["host_us_per_host_tick"] = usPerHostTick / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HostProcessing)->ArgName("sealing")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
