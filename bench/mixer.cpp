// The mixer at work: 32 voices of the game's formats (22.05 kHz mono effects, 44.1 kHz stereo
// music, 8-bit sounds), each with its own volume and pan, some looping, mixed into 10 s of output
// in the 1,024-frame blocks the audio device asks for. Beside it the least any mixer does: 32
// streams already at the output rate summed and clipped. After the runs it prints the processor
// time of each as a share of the 10 s of real time they produce (the aim: under 1 %).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"

namespace {

constexpr int kVoices = 32;
constexpr size_t kBlock = 1024;
constexpr size_t kSeconds = 10;
constexpr size_t kFrames = zk::audio::kOutputRate * kSeconds;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

double MixerShare = 0, ReferenceShare = 0;

std::vector<std::shared_ptr<zk::audio::TVoice>> MakeVoices(zk::audio::TMixer& mixer) {
  std::vector<std::shared_ptr<zk::audio::TVoice>> voices;
  for (int i = 0; i < kVoices; ++i) {
    const zk::audio::TWaveFormat f = i % 4 == 0   ? zk::audio::TWaveFormat{44100, 2, 16}
                                     : i % 4 == 3 ? zk::audio::TWaveFormat{22050, 1, 8}
                                                  : zk::audio::TWaveFormat{22050, 1, 16};
    const uint32_t size = f.BytesPerSecond() * 2;
    auto v = mixer.CreateVoice(f, size);
    uint8_t* p = v->Lock(0, size);
    for (uint32_t b = 0; b < size; ++b) p[b] = static_cast<uint8_t>((b * 37 + i * 11) & 0xFF);
    v->Unlock();
    v->SetVolume(-100 * i);
    v->SetPan(i * 50 - 800);
    v->Play(true);
    voices.push_back(v);
  }
  return voices;
}

void BM_Mixer32Voices(benchmark::State& state) {
  zk::audio::TMixer mixer;
  const auto voices = MakeVoices(mixer);
  std::vector<int16_t> out(kBlock * 2);
  double cpu = 0;
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    for (size_t done = 0; done < kFrames; done += kBlock) mixer.Mix(out.data(), std::min(kBlock, kFrames - done));
    cpu += CpuSeconds() - t0;
    benchmark::DoNotOptimize(out.data());
  }
  MixerShare = cpu / state.iterations() / kSeconds;
  state.counters["share_of_real_time_%"] = MixerShare * 100;
}
BENCHMARK(BM_Mixer32Voices)->Unit(benchmark::kMillisecond);

void BM_PlainSum32Streams(benchmark::State& state) {
  std::vector<std::vector<int16_t>> streams(kVoices, std::vector<int16_t>(zk::audio::kOutputRate * 2 * 2));
  for (int i = 0; i < kVoices; ++i)
    for (size_t s = 0; s < streams[i].size(); ++s) streams[i][s] = static_cast<int16_t>(s * 37 + i * 11);
  std::vector<int32_t> acc(kBlock * 2);
  std::vector<int16_t> out(kBlock * 2);
  double cpu = 0;
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    size_t pos = 0;
    for (size_t done = 0; done < kFrames; done += kBlock) {
      std::fill(acc.begin(), acc.end(), 0);
      for (const auto& s : streams) {
        const size_t at = pos % (s.size() - kBlock * 2);
        for (size_t k = 0; k < kBlock * 2; ++k) acc[k] += s[at + k];
      }
      for (size_t k = 0; k < kBlock * 2; ++k) out[k] = static_cast<int16_t>(std::clamp(acc[k], -32768, 32767));
      pos += kBlock * 2;
    }
    cpu += CpuSeconds() - t0;
    benchmark::DoNotOptimize(out.data());
  }
  ReferenceShare = cpu / state.iterations() / kSeconds;
  state.counters["share_of_real_time_%"] = ReferenceShare * 100;
}
BENCHMARK(BM_PlainSum32Streams)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("mixer, 32 voices: %.3f %% of real time (aim under 1 %%); plain sum of 32 streams: %.3f %%\n",
              MixerShare * 100, ReferenceShare * 100);
  benchmark::Shutdown();
  return 0;
}
