// Water animation: wavelets running along the water paths of the terrain-section file, advanced
// once per tick while the water-animations option is on and blended into the water pixels of the
// world picture as overlay items. Visual only: the wavelets draw from a generator of their own.
//
// The paths after the sections' end mark: a 32-bit count (above 256: no paths), then per path the
// start x and y, the length n, the wave set number 0 to 7 (32-bit each) and n step bytes (low
// nibble a direction 0..7 from north clockwise, high nibble a speed).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/URandom.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"

namespace zk {

constexpr int kMaxWaterPaths = 256;
constexpr int kMaxWavelets = 50;
// Tries to find a stretch of at least 41 steps before a wavelet is left out.
constexpr int kWaveletStartTries = 64;

struct TWaterPath {
  int32_t x = 0, y = 0;
  int32_t set = 0;
  std::vector<uint8_t> steps;
};

struct TWavelet {
  bool running = false;  // false: no stretch was found, the wavelet is left out
  int32_t path = 0;      // 1-based
  int32_t first = 0, last = 0, index = 0, accumulator = 0;
  int32_t x = 0, y = 0;
  int32_t stepCount = 0, segmentLength = 0;
  int32_t previousShape = 0, currentShape = 0;
};

struct TWaterState {
  std::vector<TWaterPath> paths;
  TWavelet wavelets[kMaxWavelets + 1];  // 1-based
  int32_t running = 0;
  int32_t wanted = 0;
  uint32_t highlight = 0x00E8E860;  // 0x00BBGGRR
  int32_t divisor = 3;
  TRuntimeRandom random;  // the wavelets' own generator, never a numbered stream
};
TWaterState& Water();

// False with the reason for a damaged path table; a count above 256 leaves no paths (true).
bool LoadWaterPaths(const uint8_t* data, size_t size, std::string& error);
void FreeWaterPaths();
void ResetWaterWavelets();
// The map's settings: the wanted number of wavelets, the highlight colour and the fade divisor.
void SetWaterSettings(int32_t wanted, uint32_t highlight, int32_t divisor);
void AdvanceWaterWavelets();
void StartWavelet(int32_t i);
// The view rectangle wavelet i covers in the layer, or the empty marker.
TRect GetWaveletRect(int32_t i, const TLayer* layer);
void DrawWavelet(int32_t i, TLayer* layer);
// The wave sprite set of a path's set number ("misc\vlnky\vlnka_" + (number + 2) + ".gmq").
std::string WaveSetName(int32_t number);

}  // namespace zk
