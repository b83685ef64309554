// Random draws from the numbered streams and sealing and checking of datagrams, against the
// raw generator step and a plain CRC-32 of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/foundation/SCrc32.h"
#include "engine/foundation/URandom.h"
#include "engine/foundation/UNetPacket.h"

namespace {

// The baseline for the two stream benchmarks below: one local generator, drawn with the same bound
// of 1000, so the gap to their times is the cost of going through a stream.
void BM_RawGeneratorStep(benchmark::State& state) {
  zk::TRuntimeRandom r;
  r.Seed = 12345;
  for (auto _ : state) benchmark::DoNotOptimize(r.Random(1000));
}
BENCHMARK(BM_RawGeneratorStep);

void BM_StreamDraw(benchmark::State& state) {
  zk::SeedRandomStreams(12345);
  for (auto _ : state) benchmark::DoNotOptimize(zk::RandomStream6(1000));
}
BENCHMARK(BM_StreamDraw);

void BM_MixedStreams(benchmark::State& state) {
  zk::SeedRandomStreams(12345);
  int i = 0;
  for (auto _ : state) {
    // The stream number cycles through 1 to 22: i = 0 gives 1, i = 21 gives 22 and i = 22 gives 1
    // again.
    benchmark::DoNotOptimize(zk::RandomStream(1 + (i % 22), 1000));
    ++i;
  }
}
BENCHMARK(BM_MixedStreams);

void BM_PlainCrc(benchmark::State& state) {
  // Four bytes more than the argument, so 16 gives 20 and 600 gives 604, the same byte counts that
  // BM_PacketSeal reports.
  std::vector<uint8_t> bytes(state.range(0) + 4, 0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(zk::BufferCrc32(bytes.data(), bytes.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainCrc)->Arg(16)->Arg(600);

// A record with a payload of `size` bytes, not yet sealed.
zk::PacketRecord MakePacket(int64_t size) {
  zk::PacketRecord r;
  zk::NetPacketBegin(r, 3);
  const std::vector<uint8_t> payload(static_cast<size_t>(size), 0x5A);
  zk::NetPacketWrite(r, payload.data(), payload.size());
  return r;
}

void BM_PacketSeal(benchmark::State& state) {
  // Built once outside the timed loop; each pass seals this same record again.
  zk::PacketRecord r = MakePacket(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(zk::NetPacketSeal(r));
    // Makes the compiler treat memory as read here, so the seal's writes to the record are not
    // dropped.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (state.range(0) + 4));
}
BENCHMARK(BM_PacketSeal)->Arg(16)->Arg(600);

void BM_PacketCheck(benchmark::State& state) {
  zk::PacketRecord r = MakePacket(state.range(0));
  zk::NetPacketSeal(r);
  // Eight bytes on top of the payload: 24 for 16, 608 for 600.
  const int32_t size = 8 + static_cast<int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(zk::NetPacketCheck(r, size));
}
BENCHMARK(BM_PacketCheck)->Arg(16)->Arg(600);

}  // namespace

BENCHMARK_MAIN();
