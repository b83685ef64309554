// Writing and reading the largest map (200 rows of 161 hexes, built like the sample mission's map)
// in both forms of the map-state file, and inflating as many bytes as the binary form reads (the
// map file and its node file) with zlib. "ratio" is the binary read speed over the zlib speed.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/world/GameInit.h"
#include "tools/sample-data/SampleMapBuilder.h"

namespace {

struct MapStateFixture {
  zk::TMapImage text, binary;
  std::vector<uint8_t> packed;
  size_t binaryBytes = 0;

  MapStateFixture() {
    zk::SetGameDataFolder(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1");
    zk::LoadGameInit();
    zk::sample_map::BuildSampleWorld(161, 200, 20261215u);
    text = zk::WriteMapImage(false);
    binary = zk::WriteMapImage(true);
    std::vector<uint8_t> all = binary.map;
    all.insert(all.end(), binary.nodes.begin(), binary.nodes.end());
    binaryBytes = all.size();
    uLongf size = compressBound(static_cast<uLong>(all.size()));
    packed.resize(size);
    compress2(packed.data(), &size, all.data(), static_cast<uLong>(all.size()), Z_DEFAULT_COMPRESSION);
    packed.resize(size);
  }
};

MapStateFixture& Get() {
  static MapStateFixture f;
  return f;
}

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double InflateSeconds(MapStateFixture& f) {
  std::vector<uint8_t> out(f.binaryBytes);
  return Seconds([&] {
    uLongf size = static_cast<uLongf>(out.size());
    uncompress(out.data(), &size, f.packed.data(), static_cast<uLong>(f.packed.size()));
    benchmark::DoNotOptimize(out.data());
  });
}

size_t ImageBytes(const zk::TMapImage& image) { return image.map.size() + image.nodes.size(); }

void BM_WriteText(benchmark::State& state) {
  MapStateFixture& f = Get();
  zk::ReadMapImage(f.binary, true);
  for (auto _ : state) benchmark::DoNotOptimize(zk::WriteMapImage(false));
  state.SetBytesProcessed(state.iterations() * ImageBytes(f.text));
}

void BM_WriteBinary(benchmark::State& state) {
  MapStateFixture& f = Get();
  zk::ReadMapImage(f.binary, true);
  for (auto _ : state) benchmark::DoNotOptimize(zk::WriteMapImage(true));
  state.SetBytesProcessed(state.iterations() * ImageBytes(f.binary));
}

void BM_ReadText(benchmark::State& state) {
  MapStateFixture& f = Get();
  for (auto _ : state) zk::ReadMapImage(f.text, false);
  state.SetBytesProcessed(state.iterations() * ImageBytes(f.text));
}

void BM_ReadBinary(benchmark::State& state) {
  MapStateFixture& f = Get();
  for (auto _ : state) zk::ReadMapImage(f.binary, true);
  state.SetBytesProcessed(state.iterations() * ImageBytes(f.binary));
}

void BM_ZlibInflate(benchmark::State& state) {
  MapStateFixture& f = Get();
  for (auto _ : state) state.SetIterationTime(InflateSeconds(f));
  state.SetBytesProcessed(state.iterations() * f.binaryBytes);
}

// Both in turn within one run, so that both see the same machine load.
void BM_BinaryReadVsZlibRatio(benchmark::State& state) {
  MapStateFixture& f = Get();
  double zlib = 0, read = 0;
  for (auto _ : state) {
    zlib += InflateSeconds(f);
    const double r = Seconds([&] { zk::ReadMapImage(f.binary, true); });
    read += r;
    state.SetIterationTime(r);
  }
  state.counters["ratio"] = read > 0 ? zlib / read : 0;
  state.counters["binary_MB"] = static_cast<double>(f.binaryBytes) / (1 << 20);
  state.counters["text_MB"] = static_cast<double>(ImageBytes(f.text)) / (1 << 20);
}

BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->UseManualTime()->Unit(benchmark::kMillisecond);
// A short run (ZK_BENCH_SHORT set, as in CI) only sees that it still runs.
BENCHMARK(BM_BinaryReadVsZlibRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(std::getenv("ZK_BENCH_SHORT") ? 0.01 : 1.0);

}  // namespace

BENCHMARK_MAIN();
