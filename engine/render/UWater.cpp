/*
 * Moves wavelets along the map's water paths and blends them into the water pixels of a layer. The
 * state is the single object behind Water(): LoadWaterPaths fills its paths, AdvanceWaterWavelets
 * starts, steps and restarts wavelets up to the wanted number, and DrawWavelet blends one inside
 * the area GetWaveletRect returns. A wavelet refers to its path by number, so freeing the paths
 * also sets the running count to 0. Wave pictures are decoded once into masks that are dropped
 * together with the paths.
 */
#include "engine/render/UWater.h"
#include "engine/render/UFogView.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/foundation/UGameState.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/SpriteFolders.h"
#include "engine/graphics/SpriteStreams.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UScreenSectors.h"
#include "engine/world/USight.h"

namespace zk {
namespace {

// Indexed by the low three bits of a step byte. y grows downward, so 0 is (0, -1), up, and 2 is
// (1, 0), right.
constexpr int kDirDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDirDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr uint32_t kWaterSeed = 0x57A7E8u;

// random(n) of the wavelets' generator; 0 for a bound below 1.
int32_t WaterRandom(int32_t n) { return n < 1 ? 0 : Water().random.Random(n); }

// A wave picture as one weight byte a pixel (0 none), decoded once.
struct TWaveMask {
  int w = 0, h = 0, hotX = 0, hotY = 0;
  std::vector<uint8_t> p;
};
// The key is the picture's address, and entries stay until FreeWaterPaths. References into an
// unordered_map survive later inserts, so DrawWavelet can hold one mask while it fetches the
// second.
std::unordered_map<const TPic*, TWaveMask>& MaskCache() {
  static std::unordered_map<const TPic*, TWaveMask> cache;
  return cache;
}

// Shape 0 stands for no picture and gives null, as does a set that is not loaded; the callers
// treat both as nothing to draw.
const TPic* WavePic(const TWavelet& w, int shape) {
  if (shape <= 0) return nullptr;
  const auto& paths = Water().paths;
  if (w.path < 1 || w.path > int(paths.size())) return nullptr;
  TSpriteSlot* slot = FindSpriteSlot(WaveSetName(paths[size_t(w.path - 1)].set));
  if (!slot || !slot->Loaded()) return nullptr;
  const TPic* pic = slot->set->GetPic(uint32_t(shape));
  return pic && pic->IsLoaded() ? pic : nullptr;
}

// A picture whose stream fails the check is cached as an all-zero mask, so it draws nothing and is
// not tested again.
const TWaveMask& MaskOf(const TPic* pic) {
  auto& cache = MaskCache();
  auto it = cache.find(pic);
  if (it != cache.end()) return it->second;
  TWaveMask m;
  m.w = pic->width;
  m.h = pic->height;
  m.hotX = pic->hotX;
  m.hotY = pic->hotY;
  m.p.assign(size_t(m.w) * size_t(m.h), 0);
  const char type = pic->owner ? pic->owner->type : 'E';
  std::string why;
  if (CheckSpriteStream(type, pic->data.data(), pic->data.size(), pic->width, pic->height, why)) {
    const TSpritePixels px = DecodeSpriteStream(type, pic->data.data(), pic->data.size(), pic->width, pic->height);
    // Brighter indices weigh more: the weight byte is 255 less the index, at least 1.
    for (size_t i = 0; i < m.p.size(); ++i)
      if (px.present[i]) m.p[i] = uint8_t(std::max(1, 255 - std::min<int>(255, px.value[i])));
  }
  return cache.emplace(pic, std::move(m)).first->second;
}

// Each tick adds the speed of the current step, and moving one step costs 64. Speed nibble 0 adds
// 32 and so moves on every second tick once under way; nibble 15 adds 122 and can move two steps
// in a tick. The step at `last` is still taken, which leaves the index beyond it and tells the
// caller to restart.
void StepWavelet(TWavelet& w) {
  const TWaterPath& path = Water().paths[size_t(w.path - 1)];
  const int n = int(path.steps.size());
  if (w.index < n) w.accumulator += (path.steps[size_t(w.index)] >> 4) * 6 + 32;
  while (w.accumulator > 64 && w.index <= w.last && w.index < n) {
    const int d = path.steps[size_t(w.index)] & 7;
    w.x += kDirDX[d];
    w.y += kDirDY[d];
    ++w.index;
    w.accumulator -= 64;
    ++w.stepCount;
    if (w.stepCount >= w.segmentLength && w.index < w.last) {
      w.previousShape = w.currentShape;
      // With at least 40 steps left, a new segment of up to 40 still fits.
      if (w.last - w.index > 39) {
        w.currentShape = 1 + WaterRandom(5);
        // The draw covers shapes 1 to 5, so replacing a repeat with 6 makes the new shape differ
        // from the old one.
        if (w.currentShape == w.previousShape) w.currentShape = 6;
        w.stepCount = 0;
        w.segmentLength = 20 + WaterRandom(21);
      } else {
        // The last segment has no current picture, so the previous one fades out over exactly the
        // steps that remain.
        w.currentShape = 0;
        w.stepCount = 0;
        w.segmentLength = w.last - w.index;
      }
    }
  }
}

}  // namespace

TWaterState& Water() {
  static TWaterState state;
  return state;
}

std::string WaveSetName(int32_t number) { return "misc\\vlnky\\vlnka_" + std::to_string(number + 2) + ".gmq"; }

// Paths are collected locally and stored only when all have been read, so an error leaves none.
// The generator is seeded the same way on every load, even if there is no path data.
bool LoadWaterPaths(const uint8_t* data, size_t size, std::string& error) {
  FreeWaterPaths();
  TWaterState& s = Water();
  s.random.Seed = kWaterSeed;
  if (size == 0) return true;
  auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, data + at, 4);
    return v;
  };
  if (size < 4) {
    error = "the water paths end inside their count";
    return false;
  }
  const int32_t count = i32(0);
  // A negative count is treated like one that is too large: no paths, but no error.
  if (count < 0 || count > kMaxWaterPaths) return true;
  size_t at = 4;
  std::vector<TWaterPath> paths;
  for (int32_t p = 0; p < count; ++p) {
    // `at` never passes `size`, because each advance is checked first, so this subtraction cannot
    // wrap.
    if (size - at < 16) {
      error = "the file ends inside water path " + std::to_string(p + 1);
      return false;
    }
    TWaterPath path;
    path.x = i32(at);
    path.y = i32(at + 4);
    const int32_t n = i32(at + 8);
    path.set = i32(at + 12);
    at += 16;
    // Comparing n with the bytes left avoids adding it to `at`, which a damaged length could push
    // too far. A length of 0 is accepted; StartWavelet finds no stretch in such a path.
    if (n < 0 || size_t(n) > size - at) {
      error = "water path " + std::to_string(p + 1) + " has " + std::to_string(n) + " steps, beyond the end of the file";
      return false;
    }
    if (path.set < 0 || path.set > 7) {
      error = "water path " + std::to_string(p + 1) + " names wave set " + std::to_string(path.set) + ", not 0 to 7";
      return false;
    }
    path.steps.assign(data + at, data + at + n);
    at += size_t(n);
    paths.push_back(std::move(path));
  }
  s.paths = std::move(paths);
  return true;
}

void FreeWaterPaths() {
  Water().paths.clear();
  Water().running = 0;
  MaskCache().clear();
}

// The wanted number stays, so the next advance starts all wavelets afresh.
void ResetWaterWavelets() { Water().running = 0; }

// The count is held to the size of the wavelet array, and the divisor must be positive because
// DrawWavelet divides by it.
void SetWaterSettings(int32_t wanted, uint32_t highlight, int32_t divisor) {
  Water().wanted = std::clamp(wanted, 0, kMaxWavelets);
  Water().highlight = highlight;
  Water().divisor = divisor > 0 ? divisor : 3;
}

// Expects i from 1 to kMaxWavelets and does not test it. The wavelet is cleared first, so it stays
// not running if no try finds a stretch.
void StartWavelet(int32_t i) {
  TWaterState& s = Water();
  TWavelet& w = s.wavelets[i];
  w = TWavelet{};
  if (s.paths.empty()) return;
  for (int attempt = 0; attempt < kWaveletStartTries; ++attempt) {
    const int32_t path = 1 + WaterRandom(int32_t(s.paths.size()));
    const TWaterPath& p = s.paths[size_t(path - 1)];
    const int32_t n = int32_t(p.steps.size());
    const int32_t a = WaterRandom(n), b = WaterRandom(n);
    const int32_t first = std::min(a, b), last = std::max(a, b);
    if (last - first < 41) continue;
    w.path = path;
    w.first = first;
    w.last = last;
    w.x = p.x;
    w.y = p.y;
    // A path stores only its start and directions, so the position at `first` is found by walking
    // there.
    for (int k = 0; k < first; ++k) {
      w.x += kDirDX[p.steps[size_t(k)] & 7];
      w.y += kDirDY[p.steps[size_t(k)] & 7];
    }
    // Leaves at least 20 steps after the first segment: a stretch of 41 gives a length of 20 or
    // 21, a long one 20 to 40.
    w.segmentLength = 20 + WaterRandom(std::min(last - first - 20, 40) - 19);
    w.stepCount = 0;
    w.previousShape = 0;
    w.currentShape = 1 + WaterRandom(6);
    w.index = first;
    w.accumulator = 0;
    w.running = true;
    return;
  }
}

void AdvanceWaterWavelets() {
  TWaterState& s = Water();
  if (s.paths.empty()) return;
  // Lowering the number drops the highest-numbered wavelets; raising it again starts those anew.
  if (s.wanted < s.running) {
    s.running = s.wanted;
  } else {
    while (s.running < s.wanted) StartWavelet(++s.running);
  }
  for (int32_t i = 1; i <= s.running; ++i) {
    TWavelet& w = s.wavelets[i];
    // A wavelet left out is not tried again here; that takes a reset or a lowered and raised
    // count.
    if (!w.running) continue;
    StepWavelet(w);
    if (w.index > w.last) StartWavelet(i);
  }
}

TRect GetWaveletRect(int32_t i, const TLayer* layer) {
  const TWaterState& s = Water();
  if (i < 1 || i > s.running || !layer) return EmptyMarkerRect;
  const TWavelet& w = s.wavelets[i];
  if (!w.running) return EmptyMarkerRect;
  // During a change of shape the previous picture sets the size, and the current one only when
  // there is no previous.
  const TPic* pic = WavePic(w, w.previousShape ? w.previousShape : w.currentShape);
  if (!pic) return EmptyMarkerRect;
  TRect r;
  r.Left = w.x - ViewOrigin.x - pic->width / 2;
  r.Top = w.y - ViewOrigin.y - pic->height / 2;
  r.Right = r.Left + pic->width;
  r.Bottom = r.Top + pic->height;
  ClipRect(r, {0, 0, layer->width, layer->height});
  if (r.Right <= r.Left || r.Bottom <= r.Top) return EmptyMarkerRect;
  if (FogIsDrawn()) {
    const int32_t cx = (r.Left + r.Right) / 2 + ViewOrigin.x, cy = (r.Top + r.Bottom) / 2 + ViewOrigin.y;
    // Fog is tested at one point, the centre of the visible part, so a wavelet shows or hides as a
    // whole.
    if (!(SectorFogAt(cx, cy) & 1)) return EmptyMarkerRect;
  }
  return r;
}

void DrawWavelet(int32_t i, TLayer* layer) {
  const TRect r = GetWaveletRect(i, layer);
  // A rectangle that is not empty also means that the layer and the sizing picture exist, so
  // neither is tested again below.
  if (IsEmptyMarkerRect(r) || !layer->HasDepth()) return;
  const TWaterState& s = Water();
  const TWavelet& w = s.wavelets[i];
  const TPic* sizePic = WavePic(w, w.previousShape ? w.previousShape : w.currentShape);
  const TPic* prev = WavePic(w, w.previousShape);
  const TPic* cur = WavePic(w, w.currentShape);
  const TWaveMask* pm = prev ? &MaskOf(prev) : nullptr;
  const TWaveMask* cm = cur ? &MaskOf(cur) : nullptr;
  // The share of the current shape, from 0 at the start of a segment to 255 at its end: 10 steps
  // of 25 give 102.
  const int32_t b = w.segmentLength > 0 ? std::min(255, w.stepCount * 255 / w.segmentLength) : 255;
  // The picture giving the size is centred on the wavelet; the other one is centred as well.
  const int32_t left = w.x - ViewOrigin.x - sizePic->width / 2, top = w.y - ViewOrigin.y - sizePic->height / 2;
  const int hr = s.highlight & 0xFF, hg = (s.highlight >> 8) & 0xFF, hb = (s.highlight >> 16) & 0xFF;
  auto at = [](const TWaveMask* m, int ox, int oy) -> int {
    if (!m) return 0;
    if (ox < 0 || oy < 0 || ox >= m->w || oy >= m->h) return 0;
    return m->p[size_t(oy) * size_t(m->w) + size_t(ox)];
  };
  for (int y = r.Top; y < r.Bottom; ++y) {
    uint16_t* dp = layer->Row(y);
    const uint16_t* dz = layer->ZRow(y);
    for (int x = r.Left; x < r.Right; ++x) {
      // Keeps waves on water: WaterPlaneDepth reaches 0x4000 only for bytes from 0x40 up, and
      // sections without a water plane hold 32.
      if (dz[x] < 0x4000) continue;
      int64_t weight = 0;
      const int p = pm ? at(pm, x - left - (pm->w - sizePic->width) / 2, y - top - (pm->h - sizePic->height) / 2) : 0;
      const int c = cm ? at(cm, x - left - (cm->w - sizePic->width) / 2, y - top - (cm->h - sizePic->height) / 2) : 0;
      // 255 less the mask byte brings back the picture's index, so index 200 adds 200 times the
      // share. Zero means no pixel and must not count as full strength.
      if (prev && p != 0) weight += int64_t(255 - p) * (255 - b);
      if (cur && c != 0) weight += int64_t(255 - c) * b;
      // If both pictures have index 200, the weights add up to 200 * 255 = 51000; a divisor of 3
      // makes that 17000, and h is 66.
      const int h = int(std::min<int64_t>(255, weight / s.divisor / 255));
      if (h <= 0) continue;
      uint8_t pr, pg, pb;
      Color16ToRGB(dp[x], pr, pg, pb);
      // Mixes in the highlight by h: a green of 100 with highlight 232 and h = 66 becomes (18900 +
      // 15312) / 256 = 133.
      dp[x] = RGBToColor16(uint8_t((pr * (255 - h) + hr * h) / 256), uint8_t((pg * (255 - h) + hg * h) / 256),
                           uint8_t((pb * (255 - h) + hb * h) / 256));
    }
  }
}

}  // namespace zk
