// A tiny painter for the sample art: solid shapes splatted point by point with a depth test,
// shaded from one light, into a picture of palette indices with relative depths and a shadow mask.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/graphics/SpriteStreams.h"

namespace artgen {

// A run of palette entries from dark to bright.
struct Ramp {
  int start, length;
};

// Palette layout of the depth pictures: blocks 1 to 7 are painted at run time (side colour, the
// person's colours); the fixed material ramps follow them.
constexpr Ramp kSideRamp{1, 24}, kSkinRamp{25, 24}, kHairRamp{145, 24}, kFaceRamp{1, 24};
constexpr Ramp kMetal{169, 16}, kRubber{185, 8}, kWood{193, 16}, kLeaf{209, 16}, kStone{225, 16}, kGlass{241, 8},
    kStripe{249, 6};
constexpr Ramp kBlock(int block) { return Ramp{1 + 24 * (block - 1), 24}; }

struct Canvas {
  int width, height;
  int originX, originY;  // the drawing position inside the picture
  std::vector<uint8_t> index, depth, shadow;
  std::vector<float> zbuf;
  double tilt = 0;  // the object tipped forward about its feet (radians), before it is turned
  Canvas(int w, int h, int ox, int oy)
      : width(w), height(h), originX(ox), originY(oy), index(size_t(w * h)), depth(size_t(w * h)),
        shadow(size_t(w * h)), zbuf(size_t(w * h), -1e9f) {}

  // A point of the object at (x, y, z) in its own frame (x east, y south, z up, units of
  // pixels), seen with normal (nx, ny, nz); the object's frame is rotated by `angle` about z.
  void Splat(double x, double y, double z, double nx, double ny, double nz, Ramp ramp, double angle = 0) {
    if (tilt != 0) {
      const double tc = std::cos(tilt), ts = std::sin(tilt);
      const double x2 = x * tc + z * ts, z2 = -x * ts + z * tc, nx2 = nx * tc + nz * ts, nz2 = -nx * ts + nz * tc;
      x = x2;
      z = std::max(z2, 0.0);
      nx = nx2;
      nz = nz2;
    }
    const double c = std::cos(angle), s = std::sin(angle);
    const double rx = x * c - y * s, ry = x * s + y * c;
    const double rnx = nx * c - ny * s, rny = nx * s + ny * c;
    const int px = int(std::lround(originX + rx)), py = int(std::lround(originY + ry * 0.5 - z));
    // the shadow falls to the lower right on the ground
    const int sx = int(std::lround(originX + rx + z * 0.6)), sy = int(std::lround(originY + ry * 0.5 + z * 0.15));
    if (sx >= 0 && sy >= 0 && sx < width && sy < height) shadow[size_t(sy * width + sx)] = 1;
    if (px < 0 || py < 0 || px >= width || py >= height) return;
    const float front = float(ry + z * 0.01);
    const size_t i = size_t(py * width + px);
    if (front < zbuf[i]) return;
    zbuf[i] = front;
    // light from the upper left, towards the viewer
    double light = 0.35 + 0.65 * std::max(0.0, (-0.45 * rnx - 0.35 * rny + 0.82 * nz) / 1.0);
    light = std::clamp(light, 0.0, 1.0);
    index[i] = uint8_t(ramp.start + int(std::lround(light * (ramp.length - 1))));
    depth[i] = uint8_t(std::clamp(int(std::lround(10 + ry * 0.5 + z * 0.1)), 0, 255));
  }

  void Ellipsoid(double cx, double cy, double cz, double rx, double ry, double rz, Ramp ramp, double angle = 0) {
    const double step = 0.5;
    for (double u = -rx; u <= rx; u += step)
      for (double v = -ry; v <= ry; v += step)
        for (double w = -rz; w <= rz; w += step) {
          const double d = (u * u) / (rx * rx) + (v * v) / (ry * ry) + (w * w) / (rz * rz);
          if (d > 1.0 || d < 0.55) continue;  // the shell is enough
          const double len = std::sqrt(u * u / (rx * rx * rx * rx) + v * v / (ry * ry * ry * ry) + w * w / (rz * rz * rz * rz));
          Splat(cx + u, cy + v, cz + w, u / (rx * rx) / len, v / (ry * ry) / len, w / (rz * rz) / len, ramp, angle);
        }
  }

  void Box(double x0, double y0, double z0, double x1, double y1, double z1, Ramp ramp, double angle = 0) {
    const double step = 0.5;
    for (double x = x0; x <= x1; x += step)
      for (double y = y0; y <= y1; y += step) {
        Splat(x, y, z1, 0, 0, 1, ramp, angle);
        Splat(x, y, z0, 0, 0, -1, ramp, angle);
      }
    for (double z = z0; z <= z1; z += step) {
      for (double x = x0; x <= x1; x += step) {
        Splat(x, y0, z, 0, -1, 0, ramp, angle);
        Splat(x, y1, z, 0, 1, 0, ramp, angle);
      }
      for (double y = y0; y <= y1; y += step) {
        Splat(x0, y, z, -1, 0, 0, ramp, angle);
        Splat(x1, y, z, 1, 0, 0, ramp, angle);
      }
    }
  }

  // A cylinder along the object's x axis (wheels lie along y; barrels along x).
  void Cylinder(double cx, double cy, double cz, double length, double radius, int axis, Ramp ramp, double angle = 0) {
    const double step = 0.5;
    for (double t = -length / 2; t <= length / 2; t += step)
      for (double a = 0; a < 2 * M_PI; a += step / std::max(radius, 1.0)) {
        const double p = std::cos(a) * radius, q = std::sin(a) * radius;
        if (axis == 0) Splat(cx + t, cy + p, cz + q, 0, std::cos(a), std::sin(a), ramp, angle);
        if (axis == 1) Splat(cx + p, cy + t, cz + q, std::cos(a), 0, std::sin(a), ramp, angle);
        if (axis == 2) Splat(cx + p, cy + q, cz + t, std::cos(a), std::sin(a), 0, ramp, angle);
      }
    if (axis == 2)
      for (double r = 0; r <= radius; r += step)
        for (double a = 0; a < 2 * M_PI; a += step / std::max(r, 1.0))
          Splat(cx + std::cos(a) * r, cy + std::sin(a) * r, cz + length / 2, 0, 0, 1, ramp, angle);
  }

  zk::TSpritePixels DepthPicture() const {
    zk::TSpritePixels px;
    px.Resize(uint16_t(width), uint16_t(height));
    for (size_t i = 0; i < index.size(); ++i) {
      px.present[i] = index[i] != 0;
      px.value[i] = index[i];
      px.aux[i] = depth[i];
    }
    return px;
  }
  zk::TSpritePixels ShadowPicture() const {
    zk::TSpritePixels px;
    px.Resize(uint16_t(width), uint16_t(height));
    for (size_t i = 0; i < shadow.size(); ++i) px.present[i] = shadow[i];
    return px;
  }
};

}  // namespace artgen
