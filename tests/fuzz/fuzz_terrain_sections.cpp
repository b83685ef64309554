// Terrain-section files, their water paths and animated-ground bitmaps are outside input: reading,
// drawing and running them must stay in bounds.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/UGameState.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UTerrainSections.h"
#include "engine/render/UWater.h"

// Reads the same bytes twice, first as terrain sections and then, whatever came of that, as an
// 8-bit bitmap. Sections that parse are drawn on a scrolled floating layer, probed for water and
// run through 30 wavelet steps. They are held outside this function, so they are freed before the
// bitmap is tried.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  if (zk::ParseTerrainSections("groundbi\\fuzz", bytes, error)) {
    zk::ViewOrigin = {-56, -96};
    zk::ViewSize = {120, 100};
    zk::TLayer* layer = zk::NewFloatLayerZ(120, 100);
    zk::ScrollLayer(layer, 7, 3);
    zk::DrawSections(layer, {0, 0, 120, 100});
    // Reaches past the 120 by 100 layer on every side, so drawing has to clip.
    zk::DrawSections(layer, {-30, -30, 500, 500});
    for (int32_t y = -100; y < 200; y += 13)
      for (int32_t x = -60; x < 200; x += 11) zk::GetGroundWaterByte(x, y);
    zk::SetWaterSettings(5, 0xFFFFFF, 3);
    for (int t = 0; t < 30; ++t) zk::AdvanceWaterWavelets();
    zk::FreeLayer(layer);
    zk::FreeTerrainSections();
  }
  zk::TLayer256* frame = nullptr;
  if (zk::DecodeBmp8(bytes, frame, error)) zk::FreeLayer256(frame);
  return 0;
}
