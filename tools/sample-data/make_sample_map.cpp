// Writes the map of the sample mission: make_sample_map GAMEINITFOLDER OUTFOLDER [WIDTH HEIGHT SEED
// [skirmish|skirmish-game|meadow]] [--ground NAME GROUNDFOLDER]; "skirmish" builds the skirmish's variant
// of the world, "skirmish-game" that of the sample skirmish game (level ground before its factories),
// "meadow" the world with patches of the three grass kinds growing on its corner nodes (and the key
// hints shown by the pointer).
// GAMEINITFOLDER holds "data/gameinit" (the sample archive's source folder); the map goes to
// OUTFOLDER/map.bin with its OUTFOLDER/nodes.bin. With --ground the map names the terrain-section
// file NAME, which is painted from the map into GROUNDFOLDER/NAME together with the frames of an
// animated ripple (GROUNDFOLDER/anim/NAME_ripple0000.bmp ...) that the map places at its ford.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/SaveStream.h"
#include "engine/render/UGroundImage.h"
#include "engine/world/GameInit.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "tools/sample-data/SampleMapBuilder.h"
#include "tools/sample-data/TerrainArt.h"

namespace {

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("Cannot write " + path.string());
}

constexpr int kRippleFrames = 8, kRippleW = 48, kRippleH = 30;

// The ground of the map: its section file, and a ripple in the shallow water nearest the middle.
void WriteGround(const std::string& name, const std::filesystem::path& folder) {
  using namespace zk;
  int best = -1, bx = 0, by = 0;
  const int mid = CurrentMap->lastRow / 2;
  ForEachMapHex([&](int x, int y) {
    if (HexAt(x, y).ground != 5) return;
    const int d = std::abs(y - mid) * 4 + std::abs(x - (CurrentMap->firstCol[y] + CurrentMap->lastCol[y]) / 2);
    if (best < 0 || d < best) best = d, bx = x, by = y;
  });
  if (best >= 0) {
    for (int j = 0; j < kRippleFrames; ++j) {
      char file[64];
      std::snprintf(file, sizeof file, "%s_ripple%04d.bmp", name.c_str(), j);
      WriteBytes(folder / "anim" / file, EncodeBmp8(kRippleW, kRippleH, terrain_art::RippleFrame(kRippleW, kRippleH, j)));
    }
    int sx = 0, sy = 0;
    HexToScreen(bx, by, sx, sy);
    MapValues.animGround.push_back({0, "groundbi\\anim\\" + name + "_ripple0000.bmp", sx - kRippleW / 2, sy - kRippleH / 2});
  }
  MapValues.groundImage = name;
  WriteBytes(folder / name, terrain_art::TerrainSectionFile());
}

// Three patches of grass, tallest in their middles: meadow grass, reeds and heather, each tuft
// standing untrampled, its picture chosen by the node's place.
void PlantMeadows() {
  using namespace zk;
  const int rows = CurrentMap->lastNodeRow - CurrentMap->firstNodeRow + 1;
  const int cols = CurrentMap->lastNodeCol - CurrentMap->firstNodeCol + 1;
  struct Patch {
    int col, row, radius, kind;
  } patches[] = {{cols / 3, rows / 3, 9, 1}, {2 * cols / 3, rows / 2, 6, 2}, {cols / 2, 3 * rows / 4, 7, 3}};
  for (int row = CurrentMap->firstNodeRow; row <= CurrentMap->lastNodeRow; ++row)
    for (int col = CurrentMap->firstNodeCol; col <= CurrentMap->lastNodeCol; ++col) {
      FogNodeRecord* n = IsNodeOnMap(col, row) ? NodeAt(col, row) : nullptr;
      if (!n) continue;
      // Grass grows on dry ground away from buildings and trees.
      int hx = 0, hy = 0;
      NodeToHexXY(col, row, hx, hy);
      if (!HexOnMap(hx, hy)) continue;
      const HexRecord& h = HexAt(hx, hy);
      if (h.ground >= 5 || h.unit || h.environment) continue;
      for (const Patch& p : patches) {
        const int dc = col - CurrentMap->firstNodeCol - p.col, dr = row - CurrentMap->firstNodeRow - p.row;
        const int d2 = dc * dc + dr * dr;
        if (d2 > p.radius * p.radius) continue;
        const int height = 127 - 100 * d2 / (p.radius * p.radius);
        n->cover = uint8_t(p.kind << 4);
        SetNodeCoverHeight(*n, height);
        SetNodeStiffness(*n, 31);
        n->grassColour = uint8_t((col * 7 + row * 3) & 3);
        n->drawnCover = n->cover, n->drawnCover2 = n->cover2;
        break;
      }
    }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string groundName, groundFolder;
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == "--ground" && i + 2 < args.size()) {
      groundName = args[i + 1];
      groundFolder = args[i + 2];
      args.erase(args.begin() + long(i), args.begin() + long(i) + 3);
      break;
    }
  const size_t n = args.size();
  if ((n != 2 && n != 5 && n != 6) ||
      (n == 6 && args[5] != "skirmish" && args[5] != "skirmish-game" && args[5] != "meadow")) {
    std::fprintf(stderr,
                 "usage: make_sample_map GAMEINITFOLDER OUTFOLDER [WIDTH HEIGHT SEED [skirmish|skirmish-game|meadow]] "
                 "[--ground NAME GROUNDFOLDER]\n");
    return 1;
  }
  try {
    zk::SetGameDataFolder(args[0]);
    zk::LoadGameInit();
    const int width = n >= 5 ? std::stoi(args[2]) : 80;
    const int height = n >= 5 ? std::stoi(args[3]) : 80;
    const uint32_t seed = n >= 5 ? static_cast<uint32_t>(std::stoul(args[4])) : 20261215u;
    const bool skirmish = n == 6 && (args[5] == "skirmish" || args[5] == "skirmish-game");
    zk::sample_map::BuildSampleWorld(width, height, seed, skirmish, n == 6 && args[5] == "skirmish-game");
    if (n == 6 && args[5] == "meadow") {
      PlantMeadows();
      // The meadow's player sees the keys and buttons of each click as letters by the pointer.
      zk::MapValues.mouseTexts = true;
    }
    if (!groundName.empty()) WriteGround(groundName, groundFolder);
    std::filesystem::create_directories(args[1]);
    // The sample missions are played with the fog of war on.
    zk::fogOff = 0;
    zk::SetSaveBinaryMode(true);
    zk::WriteMapSections(args[1] + "/", "map.bin");
    zk::ClearMapState();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample_map: %s\n", e.what());
    return 1;
  }
  return 0;
}
