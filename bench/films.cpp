// Playing the sample ".klx" film at 640 x 480: every frame decoded in order and converted through
// the palette into a 16-bit layer, as the film players do. Beside it the least a player of an
// 8-bit film does per frame: one whole 8-bit picture converted through the palette. After the
// runs it prints the frames per second of each (the aim for the film: at least 500).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "engine/media/MKelVideo.h"
#include "tools/sample-data/film_art/SampleFilms.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 50;
double FilmRate = 0, ReferenceRate = 0;

void BM_KlxSampleFrames(benchmark::State& state) {
  zk::TKelVideo film;
  if (!film.LoadBytes(zk::film_art::MakeSampleKlx(kWidth, kHeight, kFrames), "sample.klx")) {
    state.SkipWithError(film.Error.c_str());
    return;
  }
  zk::TLayer* target = zk::NewLayer(kWidth, kHeight);
  int64_t frames = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 0; i < film.FrameCount(); ++i) film.DrawFrame(i, target);
    frames += film.FrameCount();
    benchmark::DoNotOptimize(target->pixels);
  }
  FilmRate = frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  zk::FreeLayer(target);
}
BENCHMARK(BM_KlxSampleFrames)->Unit(benchmark::kMillisecond);

void BM_ReferencePaletteConversion(benchmark::State& state) {
  zk::TLayer256* picture = zk::NewLayer256(kWidth, kHeight);
  const auto pixels = zk::film_art::SampleKlxPicture(kWidth, kHeight, 0);
  std::copy(pixels.begin(), pixels.end(), picture->pixels);
  uint16_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint16_t(i * 257);
  zk::TLayer* target = zk::NewLayer(kWidth, kHeight);
  int64_t frames = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) zk::PasteLayer256ToLayer(picture, target, table);
    frames += kFrames;
    benchmark::DoNotOptimize(target->pixels);
  }
  ReferenceRate = frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  zk::FreeLayer(target);
  zk::FreeLayer256(picture);
}
BENCHMARK(BM_ReferencePaletteConversion)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("klx sample 640x480: %.0f frames/s (aim >= 500); palette conversion alone: %.0f frames/s\n", FilmRate,
              ReferenceRate);
  return 0;
}
