// Reading a 20 MB compressed entry through the file layer against inflating the same bytes with
// zlib and with libdeflate directly. "ratio" is the zlib time over the file-layer time (above 1.0:
// faster than zlib's own inflate), "libdeflate_ratio" the zlib time over libdeflate's.
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakWriter.h"
#include "platform/fs/FileSystem.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Fixture {
  std::string dir = zk::fs::MakeTempFolder("bench_pak_read");
  std::unique_ptr<zk::TPak> pak;
  std::vector<uint8_t> stream;  // the entry's zlib stream, unmixed
  int32_t fullSize = 0;

  // Packs the generated text into an archive of its own, then takes the entry's stored bytes out
  // of it, so that the direct inflaters and the file layer work on the same compressed data.
  Fixture() {
    // Text-like data: words of a small vocabulary in a pseudo-random order.
    const char* words[] = {"unit ", "base ", "hex ", "side ", "tick ", "order ", "vehicle ", "crate ",
                           "power ", "siberite ", "depot ", "laser ", "path ", "sight ", "fog ", "map\r\n"};
    std::string text;
    text.reserve(20u << 20);
    uint32_t x = 12345;
    while (text.size() < (20u << 20)) {
      x = x * 1664525u + 1013904223u;
      // The top four bits pick one of the 16 words, so the table must keep 16 entries. The fixed
      // seed gives the same text each run: the first x is 87628868, whose top bits are 0, so it
      // starts with "unit ".
      text += words[x >> 28];
    }
    // The last word can overshoot the size by a few bytes; this cuts the text to exactly 20971520.
    text.resize(20u << 20);
    zk::fs::ForceDirs(dir + "src");
    zk::fs::WriteWholeFile(dir + "src/big.txt", text.data(), text.size());
    zk::TPakBuildSettings s;
    s.ArchivePath = dir + "bench.zkp";
    s.BaseFolder = dir + "src/";
    zk::BuildArchive(s, false);
    pak = std::make_unique<zk::TPak>("BenchPak", "", "|" + dir + "bench");
    const zk::TPakEntry* e = pak->FindFile("big.txt");
    fullSize = e->FullSize;
    const int32_t h = pak->Vfs().FileOpen("big.txt", true);
    stream.resize(static_cast<size_t>(pak->Vfs().FileSize(h)));
    pak->Vfs().FileRead(h, stream.data(), static_cast<int32_t>(stream.size()));
    pak->Vfs().FileClose(h);
    pak->UnFindFile(e);
    // Undoes the archive's mixing in place; zlib and libdeflate could not read the stream without
    // it.
    zk::MixChecksum(stream.data(), stream.size());
  }
  ~Fixture() {
    // The archive has to be closed before its folder goes; left to the member destructors, that
    // would happen only after RemoveTree.
    pak.reset();
    zk::fs::RemoveTree(dir);
  }
};

// The fixture is built on the first call, which each benchmark makes before its loop, so the
// packing is never timed.
Fixture& Get() {
  static Fixture f;
  return f;
}

double InflateDirect(Fixture& f) {
  const auto start = std::chrono::steady_clock::now();
  // Allocating and zeroing the output counts in the time, as sizing the empty vector does in
  // LoadThroughPak.
  std::vector<uint8_t> out(static_cast<size_t>(f.fullSize));
  uLongf size = static_cast<uLongf>(out.size());
  uncompress(out.data(), &size, f.stream.data(), static_cast<uLong>(f.stream.size()));
  benchmark::DoNotOptimize(out.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double InflateLibdeflate(Fixture& f) {
  // Made once and before the clock starts, so its set-up stays out of the measured time.
  static libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  const auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> out(static_cast<size_t>(f.fullSize));
  // With no place given for the actual size, libdeflate accepts only a stream that fills the
  // output exactly.
  libdeflate_zlib_decompress(d, f.stream.data(), f.stream.size(), out.data(), out.size(), nullptr);
  benchmark::DoNotOptimize(out.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double LoadThroughPak(Fixture& f) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> out;
  f.pak->LoadFile("big.txt", out);
  benchmark::DoNotOptimize(out.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ZlibInflate(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) state.SetIterationTime(InflateDirect(f));
  // Speed is counted in unpacked bytes, which makes the three benchmarks comparable.
  state.SetBytesProcessed(state.iterations() * f.fullSize);
}

void BM_LibdeflateInflate(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) state.SetIterationTime(InflateLibdeflate(f));
  state.SetBytesProcessed(state.iterations() * f.fullSize);
}

void BM_PakLoadEntry(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) state.SetIterationTime(LoadThroughPak(f));
  state.SetBytesProcessed(state.iterations() * f.fullSize);
}

// All three in turn within one run, so that all see the same machine load.
void BM_PakVsZlibRatio(benchmark::State& state) {
  Fixture& f = Get();
  double zlib = 0, libdeflate = 0, pak = 0;
  for (auto _ : state) {
    zlib += InflateDirect(f);
    libdeflate += InflateLibdeflate(f);
    const double p = LoadThroughPak(f);
    pak += p;
    // Only the file layer's time is reported, so the minimum run time counts that alone and the
    // real run lasts longer.
    state.SetIterationTime(p);
  }
  // The ratio is taken from the summed times: 0.3 s of zlib over 0.2 s of file layer gives 1.5.
  state.counters["ratio"] = pak > 0 ? zlib / pak : 0;
  state.counters["libdeflate_ratio"] = libdeflate > 0 ? zlib / libdeflate : 0;
  state.counters["packed_MB"] = static_cast<double>(f.stream.size()) / (1 << 20);
}

BENCHMARK(BM_ZlibInflate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateInflate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PakLoadEntry)->UseManualTime()->Unit(benchmark::kMillisecond);
// A short run (ZK_BENCH_SHORT set, as in CI) only sees that it still runs.
BENCHMARK(BM_PakVsZlibRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(std::getenv("ZK_BENCH_SHORT") ? 0.01 : 2.0);

}  // namespace

BENCHMARK_MAIN();
