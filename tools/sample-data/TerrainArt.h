// Our own ground art for the sample maps: the terrain-section file of a map painted from its hex
// grid (ground colours with relief light and grain, a water plane under the water hexes, water
// paths along the deep water) and the frames of an animated ripple for the animated ground.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::terrain_art {

constexpr int kSW = 56, kSH = 48;

// Ground rows 1..7 of the sample rules: grass, sand, rock, mud, shallow water, deep water, road.
// Each gets 32 shades at (row - 1) x 32; rows 8 and above draw as grass.
struct TRgb {
  double r, g, b;
};
inline TRgb GroundColour(int ground) {
  static const TRgb kColours[8] = {{70, 128, 52},  {70, 128, 52}, {205, 184, 120}, {132, 128, 120},
                                   {112, 88, 60}, {58, 118, 142}, {30, 62, 118},  {150, 126, 92}};
  return kColours[ground >= 1 && ground <= 7 ? ground : 1];
}

inline uint16_t Rgb565(double r, double g, double b) {
  auto c = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
  return uint16_t((c(r) >> 3) << 11 | (c(g) >> 2) << 5 | (c(b) >> 3));
}

inline std::vector<uint16_t> TerrainPalette() {
  std::vector<uint16_t> p(256, 0);
  for (int g = 1; g <= 7; ++g) {
    const TRgb c = GroundColour(g);
    for (int s = 0; s < 32; ++s) {
      const double f = 0.45 + s * (1.1 / 31.0);
      p[size_t((g - 1) * 32 + s)] = Rgb565(c.r * f, c.g * f, c.b * f);
    }
  }
  // 224..255: bright water for the ripples.
  for (int s = 0; s < 32; ++s) p[size_t(224 + s)] = Rgb565(90 + s * 4, 150 + s * 3, 170 + s * 2.5);
  return p;
}

// A small hash of a pixel for the grain of the ground.
inline int Grain(int x, int y, int salt) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return int((h ^ (h >> 16)) & 0xFF);
}

inline int NodeHeight(int c, int r) {
  const FogNodeRecord* n = NodeAt(c, r);
  return n ? n->height : 0;
}
inline void NodePixel(int c, int r, int& x, int& y) {
  x = 14 * c - 14;
  y = 12 * r - 6 * c - NodeHeight(c, r) - 6;
}
// Light of a node: ground falling towards the bottom right is lit, rising is in shade.
inline double NodeLight(int c, int r) {
  const int h = NodeHeight(c, r);
  return std::clamp((h - NodeHeight(c + 1, r + 1)) * 0.6 + (h - NodeHeight(c, r + 1)) * 0.3, -9.0, 9.0);
}

struct TGroundPicture {
  int width = 0, height = 0;  // from world pixel (-56, -96)
  std::vector<uint8_t> index, water;
};

inline bool IsWaterGround(int ground) { return ground == 5 || ground == 6; }

// How far (in the triangle's share of the way from its outer edge to the hex's centre) the ground
// across the edge reaches into this hex: a smooth noise shared by both sides, so that the border
// between two grounds winds instead of following the hex's straight edges. Water takes in a strip
// of the sand beside it, so that a sandy bank never reaches into the shallows as a wedge.
inline double BorderReach(int ground, int other, int x, int y) {
  auto smooth = [](double u, double v, int salt) {
    const int iu = int(std::floor(u)), iv = int(std::floor(v));
    const double fu = u - iu, fv = v - iv;
    const auto g = [&](int a, int b) { return Grain(a, b, salt) / 255.0; };
    const double top = g(iu, iv) * (1 - fu) + g(iu + 1, iv) * fu;
    const double bottom = g(iu, iv + 1) * (1 - fu) + g(iu + 1, iv + 1) * fu;
    return top * (1 - fv) + bottom * fv;
  };
  const int lo = std::min(ground, other);
  double reach = (smooth(x / 9.0, y / 6.0, 11) - 0.5) * 0.7 + (smooth(x / 3.0, y / 2.0, 13) - 0.5) * 0.2;
  if (ground == lo) reach = -reach;  // the same border seen from the other side
  if (ground == 2 && IsWaterGround(other)) reach += 0.3;
  if (other == 2 && IsWaterGround(ground)) reach -= 0.3;
  return reach;
}

// `other` is the ground of the hex across the triangle's outer edge (between its first two
// corners; the third is the hex's centre), 0 when there is none.
inline void FillTriangle(TGroundPicture& pic, int ground, const double (&px)[3], const double (&py)[3],
                         const double (&pl)[3], int other = 0) {
  const double minY = std::min({py[0], py[1], py[2]}), maxY = std::max({py[0], py[1], py[2]});
  const double minX = std::min({px[0], px[1], px[2]}), maxX = std::max({px[0], px[1], px[2]});
  const double den = (py[1] - py[2]) * (px[0] - px[2]) + (px[2] - px[1]) * (py[0] - py[2]);
  if (std::abs(den) < 1e-9) return;
  const int own = ground;
  for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y) {
    if (y < 0 || y >= pic.height) continue;
    for (int x = int(std::floor(minX)); x <= int(std::ceil(maxX)); ++x) {
      if (x < 0 || x >= pic.width) continue;
      const double cx = x + 0.5, cy = y + 0.5;
      const double a = ((py[1] - py[2]) * (cx - px[2]) + (px[2] - px[1]) * (cy - py[2])) / den;
      const double b = ((py[2] - py[0]) * (cx - px[2]) + (px[0] - px[2]) * (cy - py[2])) / den;
      const double c = 1 - a - b;
      if (a < -1e-6 || b < -1e-6 || c < -1e-6) continue;
      // c is the share of the centre: 0 on the outer edge
      ground = other != 0 && other != own && c < BorderReach(own, other, x, y) ? other : own;
      const bool water = IsWaterGround(ground);
      const double light = a * pl[0] + b * pl[1] + c * pl[2];
      int grain = (Grain(x, y, ground) - 128) / 40;
      if (ground == 1) grain += (Grain(x / 3, y, 7) > 200) ? 3 : 0;   // blades of grass
      if (ground == 3) grain += (Grain(x / 4, y / 3, 9) > 180) ? -4 : 0;  // cracks in the rock
      if (water) grain = (Grain(x / 6, y / 2, 5) - 128) / 64;
      const int shade = std::clamp(16 + int(std::lround(light)) + grain, 0, 31);
      const size_t at = size_t(y) * size_t(pic.width) + size_t(x);
      pic.index[at] = uint8_t((std::clamp(ground, 1, 7) - 1) * 32 + shade);
      pic.water[at] = water ? uint8_t(0x80 | (ground == 6 ? 30 : 6)) : 0;
    }
  }
}

// The whole map picture from the current map: every hex's six triangles, rows top to bottom.
inline TGroundPicture PaintGround() {
  TGroundPicture pic;
  const TMapRect& b = CurrentMap->pixelBounds;
  pic.width = b.Right + 56;
  pic.height = b.Bottom + 96;
  pic.index.assign(size_t(pic.width) * size_t(pic.height), 0);
  pic.water.assign(pic.index.size(), 0);
  static constexpr int kAround[6][2] = {{0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}};
  ForEachMapHex([&](int x, int y) {
    int cx, cy;
    HexToNodeXY(x, y, cx, cy);
    double px[7], py[7], pl[7];
    auto point = [&](int k, int nc, int nr) {
      int sx, sy;
      NodePixel(nc, nr, sx, sy);
      px[k] = sx + 56;
      py[k] = sy + 96;
      pl[k] = NodeLight(nc, nr);
    };
    point(6, cx, cy);
    for (int i = 0; i < 6; ++i) point(i, cx + kAround[i][0], cy + kAround[i][1]);
    // the hex across each outer edge: its centre node lies at the sum of the edge's two corners
    int across[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
      const int j = (i + 1) % 6;
      const int wantC = cx + kAround[i][0] + kAround[j][0], wantR = cy + kAround[i][1] + kAround[j][1];
      for (int d = 0; d < 6; ++d) {
        const int hx = x + HexDX[d], hy = y + HexDY[d];
        int nc = 0, nr = 0;
        HexToNodeXY(hx, hy, nc, nr);
        if (nc == wantC && nr == wantR && HexOnMap(hx, hy)) across[i] = HexAt(hx, hy).ground;
      }
    }
    // A triangle is grown by half a pixel at its outer edge so that neighbouring hexes leave no seam.
    for (int i = 0; i < 6; ++i) {
      const int j = (i + 1) % 6;
      const double tx[3] = {px[i] + (px[i] - px[6]) * 0.04, px[j] + (px[j] - px[6]) * 0.04, px[6]};
      const double ty[3] = {py[i] + (py[i] - py[6]) * 0.04, py[j] + (py[j] - py[6]) * 0.04, py[6]};
      const double tl[3] = {pl[i], pl[j], pl[6]};
      FillTriangle(pic, HexAt(x, y).ground, tx, ty, tl, across[i]);
    }
  });
  return pic;
}

inline void Put32(std::vector<uint8_t>& out, int32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(v) >> (8 * k)));
}

// Water paths along the deep water: one through the middle of every row's deep hexes and two beside it.
inline std::vector<uint8_t> WaterPaths() {
  std::vector<std::pair<int, int>> centres;
  for (int y = CurrentMap->firstRow; y <= CurrentMap->lastRow; ++y) {
    int sum = 0, n = 0;
    for (int x = CurrentMap->firstCol[y]; x <= CurrentMap->lastCol[y]; ++x)
      if (HexAt(x, y).ground == 6 || HexAt(x, y).ground == 5) {
        sum += 28 * x - 14 * y;
        ++n;
      }
    if (n > 0) centres.emplace_back(sum / n, 18 * y);
  }
  std::vector<uint8_t> out;
  if (centres.size() < 4) {
    Put32(out, 0);
    return out;
  }
  static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  const int offsets[3] = {0, -12, 12};
  Put32(out, 3);
  for (int p = 0; p < 3; ++p) {
    int x = centres[0].first + offsets[p], y = centres[0].second;
    std::vector<uint8_t> steps;
    for (size_t k = 1; k < centres.size(); ++k) {
      const int tx = centres[k].first + offsets[p], ty = centres[k].second;
      while (x != tx || y != ty) {
        int best = 4;
        int bestD = INT32_MAX;
        for (int d = 0; d < 8; ++d) {
          const int nx = x + kDx[d], ny = y + kDy[d];
          const int dd = (nx - tx) * (nx - tx) + (ny - ty) * (ny - ty);
          if (dd < bestD) {
            bestD = dd;
            best = d;
          }
        }
        x += kDx[best];
        y += kDy[best];
        steps.push_back(uint8_t(best | ((1 + (Grain(int(steps.size()), p, 3) % 3)) << 4)));
      }
    }
    Put32(out, centres[0].first + offsets[p]);
    Put32(out, centres[0].second);
    Put32(out, int32_t(steps.size()));
    Put32(out, p % 8);
    out.insert(out.end(), steps.begin(), steps.end());
  }
  return out;
}

// The section file of the current map.
inline std::vector<uint8_t> TerrainSectionFile() {
  const TGroundPicture pic = PaintGround();
  const int columns = (pic.width + kSW - 1) / kSW, rows = (pic.height + kSH - 1) / kSH;
  std::vector<uint8_t> out;
  for (int32_t v : {1, kSW, kSH, columns, rows}) Put32(out, v);
  for (uint16_t c : TerrainPalette()) {
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
  }
  std::map<std::vector<uint8_t>, int> seen;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      std::vector<uint8_t> colours(kSW * kSH, 0), plane(kSW * kSH, 0);
      bool water = false;
      for (int y = 0; y < kSH; ++y)
        for (int x = 0; x < kSW; ++x) {
          const int wx = c * kSW + x, wy = r * kSH + y;
          if (wx >= pic.width || wy >= pic.height) continue;
          const size_t at = size_t(wy) * size_t(pic.width) + size_t(wx);
          colours[size_t(y * kSW + x)] = pic.index[at];
          plane[size_t(y * kSW + x)] = pic.water[at];
          water = water || pic.water[at] != 0;
        }
      std::vector<uint8_t> block = colours;
      if (water) block.insert(block.end(), plane.begin(), plane.end());
      const int number = r * columns + c;
      auto [it, fresh] = seen.emplace(block, number);
      if (!fresh) {
        out.push_back(4);
        out.push_back(uint8_t(it->second));
        out.push_back(uint8_t(it->second >> 8));
      } else {
        out.push_back(water ? 0x81 : 1);
        out.insert(out.end(), block.begin(), block.end());
      }
      Put32(out, 0);
    }
  Put32(out, 0);  // the end mark
  const std::vector<uint8_t> paths = WaterPaths();
  out.insert(out.end(), paths.begin(), paths.end());
  return out;
}

// Frame j of 8 of a ripple, w x h palette indices of the bright water.
inline std::vector<uint8_t> RippleFrame(int w, int h, int j) {
  std::vector<uint8_t> px(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
      const double d = std::sqrt(dx * dx + dy * dy);
      const double wave = 0.5 + 0.5 * std::sin(d * 12.0 - j * (2 * M_PI / 8));
      const int base = d < 1 ? 224 : 5 * 32 - 32;  // outside the pool: shallow water
      const int s = d < 1 ? int(wave * 24) + 4 : 14 + int(wave * 4);
      px[size_t(y * w + x)] = uint8_t(base + std::clamp(s, 0, 31));
    }
  return px;
}

}  // namespace zk::terrain_art
