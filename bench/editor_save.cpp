// The editor's save of a mission: the largest map (161 x 200 hexes, the sample world's rules and
// seed) written as the mission folder writer writes it (description, source lists, map.txt,
// map.bin and nodes.bin, each through a temporary file and a rename), and its two forms alone,
// beside a plain copy of the same bytes from file to file (the reference).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/TimesReporter.h"
#include "editor/map/EdMissionFolder.h"
#include "engine/foundation/tsoubor.h"
#include "engine/session/SMapState.h"
#include "engine/session/USessionState.h"
#include "engine/world/GameInit.h"
#include "engine/world/U_Map.h"
#include "platform/fs/FileSystem.h"
#include "tools/sample-data/SampleMapBuilder.h"

namespace {

namespace sfs = std::filesystem;

constexpr int kMapWidth = 161, kMapHeight = 200;

struct TBenchMission {
  std::string top;
  zk::ed::TMissionPlace place;
  TBenchMission() {
    zk::SetGameDataFolder(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1");
    zk::LoadGameInit();
    zk::ResetGameSessionState();
    zk::sample_map::BuildSampleWorld(kMapWidth, kMapHeight, 20261215u);
    top = zk::fs::AddBackslash(zk::fs::MakeTempFolder("bench_editor_save"));
    place.root = top + "game/";
    place.current = "_bench\\Largest";
    place.fogMode = 1;
    place.warn = [](const std::string&) {};
    zk::fs::ForceDirs(place.root);
  }
  ~TBenchMission() { zk::fs::RemoveTree(top); }
};

TBenchMission& Mission() {
  static TBenchMission m;
  return m;
}

void BM_SaveLargestMission(benchmark::State& state) {
  TBenchMission& m = Mission();
  for (auto _ : state) zk::ed::SaveMissionFolder(m.place, m.place.current);
  static bool told = false;
  if (told) return;
  told = true;
  const std::string folder = zk::ed::MissionFolderPath(m.place, m.place.current);
  std::printf("mission folder map.bin %ju bytes, map.txt %ju bytes\n",
              static_cast<uintmax_t>(sfs::file_size(folder + "map.bin")),
              static_cast<uintmax_t>(sfs::file_size(folder + "map.txt")));
}
BENCHMARK(BM_SaveLargestMission)->Unit(benchmark::kMillisecond);

void WriteForm(benchmark::State& state, bool binary) {
  TBenchMission& m = Mission();
  const std::string path = m.top + (binary ? "form.bin" : "form.txt");
  for (auto _ : state) {
    const zk::TMapImage image = zk::WriteMapImage(binary);
    zk::fs::WriteWholeFile(path, image.map.data(), image.map.size());
  }
}
void BM_WriteLargestMapBinary(benchmark::State& state) { WriteForm(state, true); }
void BM_WriteLargestMapText(benchmark::State& state) { WriteForm(state, false); }
BENCHMARK(BM_WriteLargestMapBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLargestMapText)->Unit(benchmark::kMillisecond);

// The reference: the saved map.bin and map.txt copied as they are.
void BM_PlainCopyOfTheSameBytes(benchmark::State& state) {
  TBenchMission& m = Mission();
  const std::string folder = zk::ed::MissionFolderPath(m.place, m.place.current);
  if (!sfs::exists(folder + "map.bin")) zk::ed::SaveMissionFolder(m.place, m.place.current);
  for (auto _ : state) {
    sfs::copy_file(folder + "map.bin", m.top + "copy.bin", sfs::copy_options::overwrite_existing);
    sfs::copy_file(folder + "map.txt", m.top + "copy.txt", sfs::copy_options::overwrite_existing);
  }
}
BENCHMARK(BM_PlainCopyOfTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int code = zk::bench::RunBenchmarks(argc, argv, [](zk::bench::TBenchTimes& times) {
    const double copy = times["BM_PlainCopyOfTheSameBytes"];
    if (copy <= 0) return;
    for (const char* name : {"BM_SaveLargestMission", "BM_WriteLargestMapBinary", "BM_WriteLargestMapText"})
      if (times[name] > 0) std::printf("%s_to_copy_ratio %.2f\n", name + 3, times[name] / copy);
  });
  return code;
}
