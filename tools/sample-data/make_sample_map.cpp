// Writes the map of the sample mission: make_sample_map GAMEINITFOLDER OUTFOLDER [WIDTH HEIGHT SEED
// [skirmish]]; "skirmish" builds the skirmish's variant of the world.
// GAMEINITFOLDER holds "data/gameinit" (the sample archive's source folder); the map goes to
// OUTFOLDER/map.bin with its OUTFOLDER/nodes.bin.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/foundation/SaveStream.h"
#include "engine/world/GameInit.h"
#include "tools/sample-data/SampleMapBuilder.h"

int main(int argc, char** argv) {
  if ((argc != 3 && argc != 6 && argc != 7) || (argc == 7 && std::string(argv[6]) != "skirmish")) {
    std::fprintf(stderr, "usage: make_sample_map GAMEINITFOLDER OUTFOLDER [WIDTH HEIGHT SEED [skirmish]]\n");
    return 1;
  }
  try {
    zk::SetGameDataFolder(argv[1]);
    zk::LoadGameInit();
    const int width = argc >= 6 ? std::stoi(argv[3]) : 80;
    const int height = argc >= 6 ? std::stoi(argv[4]) : 80;
    const uint32_t seed = argc >= 6 ? static_cast<uint32_t>(std::stoul(argv[5])) : 20261215u;
    zk::sample_map::BuildSampleWorld(width, height, seed, argc == 7);
    std::filesystem::create_directories(argv[2]);
    zk::SetSaveBinaryMode(true);
    zk::WriteMapSections(std::string(argv[2]) + "/", "map.bin");
    zk::ClearMapState();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample_map: %s\n", e.what());
    return 1;
  }
  return 0;
}
