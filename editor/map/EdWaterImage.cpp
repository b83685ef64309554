/*
 * Turns water map bitmaps and stored water files into the one shared TWaterImage and hands its
 * flags to the ground drawing. A bitmap goes through ImportWaterAnimMap, where TraceWaves takes
 * the wave lines out of the pixels before the remaining values become flag bytes; a binary file
 * goes through ParseWaterImageFile. Both build a local image and move it into place at the end, so
 * a failure keeps the previous one. ShowWaterImageInGround has to follow a change, because the
 * ground works from a separate layer copied from the image.
 */
#include "editor/map/EdWaterImage.h"

#include "editor/map/EdMissionFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/foundation/tsoubor.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UGroundLayer.h"

namespace zk::editor {
namespace {

// Little-endian, put together byte by byte so that the host's byte order does not matter. The size
// test comes first because b.size() - 4 would wrap round for a shorter string; on failure `at` and
// `v` stay as they were.
bool ReadI32(const std::string& b, size_t& at, int32_t& v) {
  if (b.size() < 4 || at > b.size() - 4) return false;
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | uint8_t(b[at + size_t(i)]);
  v = int32_t(u);
  at += 4;
  return true;
}

void PutI32(std::string& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
}

}  // namespace

bool ParseWaterImageFile(const std::string& b, const std::string& fileName, TWaterImage& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = fileName + ": " + why;
    return false;
  };
  TWaterImage w;
  size_t at = 0;
  int32_t storedRow = 0;
  if (!ReadI32(b, at, w.width) || !ReadI32(b, at, w.height) || !ReadI32(b, at, storedRow)) return fail("too short for its header");
  if (w.width <= 0 || w.height <= 0 || w.width > 32768 || w.height > 32768)
    return fail("a water image of " + std::to_string(w.width) + " x " + std::to_string(w.height));
  w.rowBytes = 2 * w.width;
  // Stored rows may be longer than the pixels need, and the copy below drops the surplus. For a
  // width of 100, rowBytes is 200 and stored rows of 200 to 864 bytes pass.
  if (storedRow < w.rowBytes || storedRow > 4 * w.rowBytes + 64)
    return fail("rows of " + std::to_string(storedRow) + " bytes for " + std::to_string(w.width) + " pixels");
  // Multiplied in 64 bits, since the largest accepted row length and height give over 8 billion.
  // The test against the bytes left precedes the resize, which keeps the allocation within the
  // size of the file.
  const uint64_t rowsSize = uint64_t(storedRow) * uint64_t(w.height);
  if (rowsSize > b.size() - at) return fail("ends inside its rows");
  w.bytes.resize(size_t(w.rowBytes) * size_t(w.height));
  for (int32_t r = 0; r < w.height; ++r)
    std::copy_n(b.begin() + std::ptrdiff_t(at + size_t(r) * size_t(storedRow)), w.rowBytes,
                w.bytes.begin() + std::ptrdiff_t(size_t(r) * size_t(w.rowBytes)));
  at += size_t(rowsSize);
  int32_t count = 0;
  if (!ReadI32(b, at, count)) return fail("ends before its wave count");
  if (count < 0 || count > kMaxWaves) return fail("too many waves: " + std::to_string(count) + " (at most " + std::to_string(kMaxWaves) + ")");
  for (int32_t i = 0; i < count; ++i) {
    TWave wave;
    int32_t n = 0;
    const std::string which = "wave " + std::to_string(i + 1);
    if (!ReadI32(b, at, wave.x) || !ReadI32(b, at, wave.y) || !ReadI32(b, at, n) || !ReadI32(b, at, wave.kind))
      return fail(which + " ends inside its header");
    if (n < 0 || n > kMaxWaveChain) return fail(which + " has a chain of " + std::to_string(n) + " steps");
    if (wave.kind < 0 || wave.kind > 7) return fail(which + " is of kind " + std::to_string(wave.kind));
    if (size_t(n) > b.size() - at) return fail(which + " ends inside its chain");
    wave.chain.assign(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + size_t(n)));
    at += size_t(n);
    w.waves.push_back(std::move(wave));
  }
  out = std::move(w);
  return true;
}

// Rows go out packed at rowBytes, so surplus bytes that ParseWaterImageFile skipped are not
// written back. The chain length has to precede the kind, as the reader expects.
std::string EncodeWaterImageFile(const TWaterImage& w) {
  std::string b;
  PutI32(b, w.width);
  PutI32(b, w.height);
  PutI32(b, w.rowBytes);
  b.append(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size());
  PutI32(b, int32_t(w.waves.size()));
  for (const TWave& wave : w.waves) {
    PutI32(b, wave.x);
    PutI32(b, wave.y);
    PutI32(b, int32_t(wave.chain.size()));
    PutI32(b, wave.kind);
    b.append(reinterpret_cast<const char*>(wave.chain.data()), wave.chain.size());
  }
  return b;
}

TWaterImage& WaterImage() {
  static TWaterImage w;
  return w;
}

void ShowWaterImageInGround() {
  static TLayer* layer = nullptr;
  // The ground holds the layer by pointer, so it has to let go of the old one before that is
  // freed.
  SetGroundWaterImage(nullptr);
  FreeLayer(layer);
  const TWaterImage& w = WaterImage();
  if (w.width <= 0 || w.height <= 0 || w.rowBytes != 2 * w.width || w.bytes.size() < size_t(w.rowBytes) * size_t(w.height)) return;
  layer = NewLayer(w.width, w.height);
  for (int y = 0; y < w.height; ++y)
    std::memcpy(layer->Row(y), w.bytes.data() + size_t(y) * size_t(w.rowBytes), size_t(w.rowBytes));
  SetGroundWaterImage(layer);
}

namespace {

bool LoadFile(const std::string& fileName, std::string& bytes) {
  auto& hooks = GetDataFileHooks();
  // The game's loader is asked first when one is set; the plain file is the fallback when there is
  // none or it returns false.
  return (hooks.LoadGameFile && hooks.LoadGameFile(fileName, bytes)) || LoadPlainFile(PlainPath(fileName), bytes);
}

}  // namespace

bool ReadWaterImageFile(const std::string& fileName, std::string& error) {
  std::string bytes;
  if (!LoadFile(fileName, bytes)) return true;
  if (!ParseWaterImageFile(bytes, fileName, WaterImage(), error)) return false;
  ShowWaterImageInGround();
  return true;
}

bool WriteWaterImageFile(const std::string& fileName, std::string& error) {
  if (WaterImage().bytes.empty()) return true;
  const std::string bytes = EncodeWaterImageFile(WaterImage());
  try {
    ed::WriteFileReplacing(fileName, bytes);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

bool ImportWaterAnimMapFile(const std::string& fileName, std::string& error) {
  std::string bytes;
  if (!LoadFile(fileName, bytes)) {
    error = fileName + ": not found";
    return false;
  }
  if (!ImportWaterAnimMap(std::vector<uint8_t>(bytes.begin(), bytes.end()), WaterImage(), error)) {
    error = fileName + ": " + error;
    return false;
  }
  ShowWaterImageInGround();
  return true;
}

namespace {

// Directions run clockwise from 0, which is up (y grows downwards): 2 is right, 4 down and 6 left.
constexpr int kWaveDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kWaveDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The first direction to look in from (dx, dy) away from the start, and whether the search turns
// clockwise first.
void SearchStart(int dx, int dy, int& dir, bool& clockwise) {
  // From (3, 1) the search looks right (2) first and then clockwise to 3; from (2, 3) it looks
  // down-right (3) first and then clockwise to 4, the side the offset leans to.
  const int ax = std::abs(dx), ay = std::abs(dy);
  if (ax >= 2 * ay) {
    dir = dx < 1 ? 6 : 2;
    clockwise = dir == 6 ? dy < 0 : dy >= 1;
  } else if (ay >= 2 * ax) {
    dir = dy < 1 ? 0 : 4;
    clockwise = dir == 0 ? dx > 0 : dx < 0;
  } else {
    dir = dx < 1 && dy < 1 ? 7 : dx < 1 ? 5 : dy < 1 ? 1 : 3;
    clockwise = (dir == 7 || dir == 3) ? ax < ay : ay < ax;
  }
}

}  // namespace

bool TraceWaves(std::vector<uint8_t>& px, int width, int height, std::vector<TWave>& waves, std::string& error) {
  waves.clear();
  auto at = [&](int x, int y) -> uint8_t& { return px[size_t(y) * size_t(width) + size_t(x)]; };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t v = at(x, y);
      if (v < 2 || v > 9) continue;
      if (int(waves.size()) >= kMaxWaves) {
        error = "too many waves: more than " + std::to_string(kMaxWaves) + " wave starts";
        return false;
      }
      TWave wave;
      wave.x = x;
      wave.y = y;
      wave.kind = v - 2;
      int cx = x, cy = y;
      for (;;) {
        // Marking the pixel as plain water before looking on keeps the line from running back over
        // itself, so the loop ends.
        at(cx, cy) = 1;
        int dir = 0;
        bool clockwise = false;
        SearchStart(cx - x, cy - y, dir, clockwise);
        const int turn = clockwise ? 1 : -1;
        bool found = false;
        for (int k = 0; k < 8 && !found; ++k) {
          // The steps alternate sides and widen: 0, 1, -1, 2, -2, 3, -3, 4, mirrored when turning
          // anticlockwise. At the start pixel, with offset (0, 0), the directions tried are 6, 5,
          // 7, 4, 0, 3, 1, 2.
          const int step = (k + 1) / 2 * (k % 2 == 1 ? 1 : -1) * turn;
          const int d = ((dir + step) % 8 + 8) % 8;
          const int nx = cx + kWaveDx[d], ny = cy + kWaveDy[d];
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const uint8_t nv = at(nx, ny);
          if (nv < 16 || nv > 31) continue;
          // A full chain ends the wave here without an error; the rest of its line turns to plain
          // water after the scan.
          if (int(wave.chain.size()) >= kMaxWaveChain) break;
          // A step in direction 3 onto a pixel of value 20 is stored as 3 + 16 * 4 = 67; the
          // largest, 7 + 16 * 15 = 247, still fits the byte.
          wave.chain.push_back(uint8_t(d + 16 * (nv - 16)));
          cx = nx;
          cy = ny;
          found = true;
        }
        if (!found) break;
      }
      // Shifted only once the chain is complete. A start at pixel (100, 200) is stored as (44,
      // 104), and one near the left or top edge becomes negative.
      wave.x -= 56;
      wave.y -= 96;
      waves.push_back(std::move(wave));
    }
  for (uint8_t& v : px)
    if (v > 15) v = 1;
  return true;
}

bool ImportWaterAnimMap(const std::vector<uint8_t>& bmp, TWaterImage& out, std::string& error) {
  TLayer256* picture = nullptr;
  if (!DecodeBmp8(bmp, picture, error)) return false;
  const int w = picture->width, h = picture->height;
  std::vector<uint8_t> px(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) std::copy_n(picture->pixels + size_t(y) * size_t(picture->pitch), w, px.begin() + std::ptrdiff_t(size_t(y) * size_t(w)));
  // The pixels are copied out and the picture freed at once, so the error returns below have
  // nothing to release.
  FreeLayer256(picture);
  TWaterImage water;
  // A layer pixel is two bytes, so an odd width is rounded up: 5 picture pixels give width 3 and
  // rowBytes 6, with the last byte of each row left 0.
  water.width = (w + 1) / 2;
  water.height = h;
  water.rowBytes = 2 * water.width;
  water.bytes.assign(size_t(water.rowBytes) * size_t(h), 0);
  // By now the wave starts and line pixels have become 1, so of the values TraceWaves leaves, 10
  // to 14 end in the error below.
  if (!TraceWaves(px, w, h, water.waves, error)) return false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t v = px[size_t(y) * size_t(w) + size_t(x)];
      uint8_t& b = water.bytes[size_t(y) * size_t(water.rowBytes) + size_t(x)];
      if (v == 0)
        b = 0;
      else if (v == 1)
        b = uint8_t(0x80 | (b & 63));
      else if (v == 15)
        b = uint8_t(0x40 | (b & 63));
      else {
        error = "a water map pixel of value " + std::to_string(v) + " at " + std::to_string(x) + "," + std::to_string(y);
        return false;
      }
    }
  out = std::move(water);
  return true;
}

}  // namespace zk::editor
