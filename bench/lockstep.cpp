// The lock-step exchange of a game of 8 peers beside one of 2, on a virtual clock without network
// delay: the bytes each peer's client and the host send per second, and the time an order takes
// from being given to being executed (the delay the exchange adds to a tick's orders), while every
// player gives an order about every second.
#include <benchmark/benchmark.h>

#include <numeric>

#include "tests/multiplayer/VirtualGame.h"

namespace {

void BM_LockstepGame(benchmark::State& state) {
  const int32_t peers = static_cast<int32_t>(state.range(0));
  const int32_t ticks = 1400;  // 40 s of game at 35 ticks a second
  double clientBytes = 0, hostBytes = 0, delay = 0, seconds = 0;
  for (auto _ : state) {
    zk::mp::test::TVirtualGame g(peers);
    if (!g.StartGame()) {
      state.SkipWithError("the game did not start");
      return;
    }
    for (int32_t i = 0; i < peers; ++i)
      for (int32_t t = 40 + 3 * i; t < ticks; t += 35) g.Peer(i).orders.emplace(t, "order " + std::to_string(t));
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

}  // namespace
BENCHMARK_MAIN();
