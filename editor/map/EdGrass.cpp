/*
 * Paints and generates the grass stored on the map's corner nodes. A brush stroke walks the grid
 * nodes, gets a value for each from its distance to the centre, and turns that into an amount, a
 * hue step or a chance of a new type. A filter run works from the selected hexes instead: it opens
 * their nodes, lowers the limits around objects, then grows or clamps the grass from ground and
 * slope tables. Both flag the nodes they touch with kNodeChanged and then invalidate the world
 * view. Filters are saved as keyword text, so WriteFilter and ReadFilter must stay in step.
 */
#include "editor/map/EdGrass.h"

#include <algorithm>
#include <cmath>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMapView.h"
#include "engine/foundation/EReadException.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/URandom.h"
#include "engine/foundation/tsoubor.h"
#include "engine/graphics/Geometry.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::editor {

// Empty until set, and calling an empty std::function throws std::bad_function_call, so test it
// before the call. ApplyGrassFilter does not call it itself.
std::function<void(const std::string&)> PushGrassUndoHook;

TGrassBrushSettings& GrassBrush() {
  static TGrassBrushSettings s;
  return s;
}

std::vector<TGrassMixEntry>& GrassBrushComposition() {
  static std::vector<TGrassMixEntry> mix;
  return mix;
}

void AddToComposition(std::vector<TGrassMixEntry>& mix, int type) {
  if (mix.size() >= kMaxGrassMixEntries) return;
  for (const TGrassMixEntry& e : mix)
    if (e.type == type) return;
  mix.push_back({type, 0});
}

// Later entries move down by one, so an index kept by the caller, such as the chosen entry, may
// then name another type.
void RemoveFromComposition(std::vector<TGrassMixEntry>& mix, int index) {
  if (index < 0 || size_t(index) >= mix.size()) return;
  mix.erase(mix.begin() + index);
}

// Totals below 100 are left alone. Example: percents 60 and 70 with entry 1 chosen give an excess
// of 30, which entry 0 absorbs, leaving 30 and 70. An entry no larger than the excess drops to 0
// and the rest carries on to the next one.
void BalanceComposition(std::vector<TGrassMixEntry>& mix, int chosen) {
  int sum = 0;
  for (TGrassMixEntry& e : mix) {
    e.percent = std::clamp(e.percent, 0, 100);
    sum += e.percent;
  }
  int excess = sum - 100;
  for (size_t i = 0; i < mix.size() && excess > 0; ++i) {
    if (int(i) == chosen) continue;
    if (mix[i].percent > excess) {
      mix[i].percent -= excess;
      excess = 0;
    } else {
      excess -= mix[i].percent;
      mix[i].percent = 0;
    }
  }
  if (excess > 0 && chosen >= 0 && size_t(chosen) < mix.size()) mix[size_t(chosen)].percent -= excess;
}

// Example: type 3 at 30 percent and type 5 at 50 percent. A draw of 29 gives type 3, 30 gives type
// 5, and 80 passes both and gives type 1. The strict comparison keeps a 0 percent entry from being
// drawn.
int DrawCompositionType(const std::vector<TGrassMixEntry>& mix) {
  const int p = RandomStream2(100);
  int sum = 0;
  for (const TGrassMixEntry& e : mix) {
    sum += e.percent;
    if (sum > p) return e.type;
  }
  return 1;
}

// With strength 16, radius 20 and hardness 20 the exponent is 0.5, so a point 15 pixels to the
// side gives 16 * sqrt(1 - 0.75) = 8. A higher hardness means a smaller exponent and so a flatter
// brush with a sharper edge.
bool GrassBrushValue(const TGrassBrushSettings& s, double dx, double dy, double& value) {
  const double t = (dy / 0.866) * (dy / 0.866) + dx * dx;
  const double r = s.radius;
  // Being strict, this also rejects the centre at radius 0, which keeps the division by r below
  // from being 0 / 0.
  if (!(r * r > t)) return false;
  value = s.strength * PowerOf(1.0 - std::sqrt(t) / r, 10.0 / std::max(1, s.hardness));
  return true;
}

// The amount may be negative, as a negative strength yields, and then lowers the grass. Nodes that
// do not exist are ignored.
void AddNodeGrass(int col, int row, int amount, int type) {
  FogNodeRecord* n = NodeAt(col, row);
  if (!n) return;
  const int old = NodeCoverHeight(*n);
  // Below 8 the node counts as bare and takes a new variant and type, even when the amount added
  // is 0. From 8 up it keeps its type, so painting another type over standing grass only makes it
  // taller.
  if (old < 8) {
    n->grassColour = uint8_t(RandomStream1(16));
    n->cover = uint8_t((n->cover & 0x0F) | ((std::clamp(type, 0, 15)) << 4));
  }
  SetNodeCoverHeight(*n, std::clamp(old + amount, 0, 127));
  n->flags |= kNodeChanged;
}

void ReduceNodeGrass(int col, int row, int amount) {
  FogNodeRecord* n = NodeAt(col, row);
  if (!n) return;
  SetNodeCoverHeight(*n, std::clamp(NodeCoverHeight(*n) - amount, 0, 127));
  n->flags |= kNodeChanged;
}

namespace {

// Row-major index shared by the selection mask and the filter's limit table; both are sized
// kMaxNodeRows * kMaxNodeCols.
size_t NodeIndex(int col, int row) { return size_t(row) * size_t(kMaxNodeCols) + size_t(col); }

// The nodes of the selected hexes (their centres and corners); empty while no hex is selected.
std::vector<bool> SelectedNodes() {
  // Allocated at the first selected hex, so an empty result means no selection, which
  // GrassBrushStroke treats as no restriction.
  std::vector<bool> nodes;
  ForEachMapHex([&](int x, int y) {
    if (!IsHexSelected(x, y)) return;
    if (nodes.empty()) nodes.assign(size_t(kMaxNodeRows) * size_t(kMaxNodeCols), false);
    int nx = 0, ny = 0;
    HexToNodeXY(x, y, nx, ny);
    for (int d = 0; d < 7; ++d)
      if (IsNodeOnMap(nx + HexDX[d], ny + HexDY[d])) nodes[NodeIndex(nx + HexDX[d], ny + HexDY[d])] = true;
  });
  return nodes;
}

// Both the row range and each row's column range include their last value; rows may start and end
// at different columns.
template <typename F>
void ForEachGridNode(F&& f) {
  const HexGrid* g = CurrentMap;
  if (!g) return;
  for (int row = g->firstNodeRow; row <= g->lastNodeRow; ++row)
    for (int col = g->nodeRowFirstCol[row]; col <= g->nodeRowLastCol[row]; ++col) f(col, row);
}

}  // namespace

bool GrassBrushStroke(int32_t x, int32_t y, uint32_t shift, const TGrassBrushSettings& s,
                      const std::vector<TGrassMixEntry>& mix) {
  const int mode = SelectionModeFromShift(shift);
  if (mode != kSelectAdd && mode != kSelectRemove) return false;
  // Setting a type has no reverse, so the removing mode does nothing here.
  if (s.change == 2 && mode != kSelectAdd) return false;
  // Built once per stroke because it scans the whole map; the loop below then needs just one
  // lookup per node.
  const std::vector<bool> selected = SelectedNodes();
  bool changed = false;
  ForEachGridNode([&](int col, int row) {
    if (!selected.empty() && !selected[NodeIndex(col, row)]) return;
    int nx = 0, ny = 0;
    NodeToScreenPos(col, row, nx, ny);
    double v = 0;
    if (!GrassBrushValue(s, double(x - nx), double(y - ny), v)) return;
    FogNodeRecord* n = NodeAt(col, row);
    switch (s.change) {
      case 0:
        // The type is drawn afresh for each node, which scatters the mix over the brush area. The
        // draw happens even where AddNodeGrass then keeps the node's old type.
        if (mode == kSelectAdd) AddNodeGrass(col, row, RoundHalfEven(v), mix.empty() ? s.grassType : DrawCompositionType(mix));
        else ReduceNodeGrass(col, row, RoundHalfEven(v));
        break;
      case 1:
        // The hue moves one step per stroke within -3..3 wherever the brush reaches; the value v
        // does not scale it.
        if (mode == kSelectAdd && n->heightOffset < 3) ++n->heightOffset;
        if (mode == kSelectRemove && n->heightOffset > -3) --n->heightOffset;
        n->flags |= kNodeChanged;
        break;
      default:
        // Here v is a chance in percent: a value of 25 changes about a quarter of the nodes at
        // that distance, so the new type thins out towards the rim.
        if (RandomStream2(100) < v) {
          n->cover = uint8_t((n->cover & 0x0F) | (std::clamp(s.grassType, 0, 15) << 4));
          n->flags |= kNodeChanged;
        }
        break;
    }
    changed = true;
  });
  if (changed) InvalidateWorldView();
  return changed;
}

std::vector<uint32_t> GrassBrushPreview(const TGrassBrushSettings& s, int width, int height) {
  // The background red 0x30 is the 48 used below, so a pixel where the value fades to 0 matches
  // the area outside the brush.
  std::vector<uint32_t> px(size_t(width) * size_t(height), 0x300000u);
  const int cx = width / 2, cy = height / 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double v = 0;
      if (!GrassBrushValue(s, x - cx, y - cy, v)) continue;
      // A negative strength draws as no grass.
      const double f = std::clamp(v / 50.0, 0.0, 1.0);
      // Example: v = 25 gives f = 0.5, so red 24 and green 128, stored as 0x188000.
      const uint32_t red = uint32_t(RoundHalfEven(48 * (1 - f))), green = uint32_t(RoundHalfEven(255 * f));
      px[size_t(y) * size_t(width) + size_t(x)] = red << 16 | green << 8;
    }
  return px;
}

// ---- grass filters ----

int FilterGroundCount() { return std::clamp(int(highestGround), 0, kFilterGrounds); }
// Rows 0 and 1 of the limits belong to the default and to buildings. Set s uses row 1 + s, so at
// most kFilterLimitRows - 2 sets fit.
int FilterEnvironmentCount() { return std::clamp(int(highestEnviroment), 0, kFilterLimitRows - 2); }

void SetGrassFilterDefaults(TGrassFilter& f) {
  f.name = "Default";
  f.generator = true;
  // Triples of min, max and flowers by steepness: 10 to 12 on level ground, 0 to 1 at steepness 3.
  // The empty triples above that mean 0 to 0, which removes the grass rather than leaving it.
  static constexpr TGrassRange kBySlope[kFilterSlopes] = {{10, 12, 0}, {9, 11, 0}, {8, 10, 0}, {0, 1, 0}, {}, {}, {}};
  for (int g = 1; g <= kFilterGrounds; ++g)
    for (int d = 0; d < kFilterSlopes; ++d) f.table[size_t(g)][size_t(d)] = kBySlope[d];
  f.convex = 20;
  f.concave = 20;
  f.useDefaults.fill(true);
  // Row 0 is what the other rows fall back to, so it cannot refer to the defaults itself.
  f.useDefaults[0] = false;
  // One limit per ring around an object, in tenths: no grass at its centre node, half on the first
  // ring, full from the second on.
  for (auto& row : f.limits) row = {0, 5, 10, 10, 10, 10};
}

TGrassFilter& EditorGrassFilter() {
  static TGrassFilter f = [] {
    TGrassFilter d;
    SetGrassFilterDefaults(d);
    return d;
  }();
  return f;
}

namespace {

// For corner k, the three hexes that meet there, ordered by the band of the node's worldValue:
// 0..5 is a neighbour's direction, 6 the hex itself.
constexpr int kNodeHexPick[6][3] = {{0, 6, 5}, {0, 1, 6}, {1, 2, 6}, {6, 2, 3}, {6, 3, 4}, {5, 6, 4}};

struct TFilterRun {
  const TGrassFilter& f;
  // Per node: 255 is outside the selection, 0..10 is the share of grass allowed in tenths, and bit
  // 0x80 marks a node already handled.
  std::vector<uint8_t> limit = std::vector<uint8_t>(size_t(kMaxNodeRows) * size_t(kMaxNodeCols), 255);

  uint8_t* Limit(int col, int row) { return IsNodeOnMap(col, row) ? &limit[NodeIndex(col, row)] : nullptr; }

  // Limits can only go down, so overlapping objects leave the strictest one. Starting from 10, the
  // value stays clear of bit 0x80 even if the filter holds a limit of 255.
  void Lower(int value, int col, int row) {
    uint8_t* l = Limit(col, row);
    if (!l || *l == 255) return;
    *l = uint8_t(std::min<int>(*l, value));
  }

  // Applies the six ring limits around the centre node of hex (c, r). A row flagged useDefaults
  // takes its numbers from row 0.
  void ObjectLimit(int row, int c, int r) {
    if (row < 0 || row >= kFilterLimitRows) return;
    if (row >= 1 && f.useDefaults[size_t(row)]) row = 0;
    const auto& L = f.limits[size_t(row)];
    int cx = 0, cy = 0;
    HexToNodeXY(c, r, cx, cy);
    Lower(L[0], cx, cy);
    static constexpr int kWalk[6] = {2, 3, 4, 5, 0, 1};
    // Ring i starts i steps out in direction 0 and walks six sides of i steps, so it visits 6 * i
    // nodes, 30 on the outermost ring.
    for (int i = 1; i <= 5; ++i) {
      int nx = cx + HexDX[0] * i, ny = cy + HexDY[0] * i;
      for (int d : kWalk)
        for (int s = 0; s < i; ++s) {
          Lower(L[size_t(i)], nx, ny);
          nx += HexDX[d];
          ny += HexDY[d];
        }
    }
  }

  // Gives one node its grass from a range scaled by its limit: 10..12 at limit 5 becomes 5..6. A
  // range with max below min returns early and leaves the node unmarked, so another hex sharing it
  // can still grow it.
  void Grow(int col, int row, int mn, int mx, int flowers) {
    if (mx < mn) return;
    mn = std::clamp(mn, 0, 15);
    mx = std::clamp(mx, 0, 15);
    uint8_t* l = Limit(col, row);
    FogNodeRecord* n = NodeAt(col, row);
    if (!l || !n) return;
    const int V = *l & 0x7F;
    const int lo = RoundHalfEven(mn / 10.0 * V), hi = RoundHalfEven(mx / 10.0 * V);
    if (f.generator) {
      const int p = RandomStream2(100);
      // flowers is a percentage: that share of nodes gets variant 12, the others a random one of
      // the first twelve.
      const int variant = p < flowers ? 12 : RandomStream2(12);
      const int amount = RandomStream2(hi - lo + 1) + lo;
      // A node that never had grass takes the first grass type, so that it is drawn.
      const int type = (n->cover >> 4) ? (n->cover >> 4) : 1;
      n->cover = uint8_t(type << 4 | (amount & 15));
      n->cover2 = 192;
      n->grassColour = uint8_t(variant);
    } else {
      // Filter mode keeps type and variant and only pulls the amount into the range: with 8..10,
      // an amount of 13 becomes 10 and 3 becomes 8.
      const int whole = std::clamp(n->cover & 15, std::max(lo, 0), std::max(std::min(hi, 15), std::max(lo, 0)));
      n->cover = uint8_t((n->cover & 0xF0) | (whole & 15));
    }
    n->flags |= kNodeChanged;
    *l |= 0x80;
  }

  struct TSide {
    int slope, height;
  };
  // A neighbour beyond the map edge copies this hex's slope and height, so the border adds no
  // slope difference of its own.
  TSide SideOf(int c, int r, const HexRecord& self) const {
    if (IsHexOutsideMap(c, r)) return {SlopeSteepness(self.slope), self.height};
    const HexRecord& h = HexAt(c, r);
    return {SlopeSteepness(h.slope), h.height};
  }

  const TGrassRange& Cell(int ground, int slope) const {
    return f.table[size_t(std::clamp(ground, 1, kFilterGrounds))][size_t(std::clamp(slope, 0, kFilterSlopes - 1))];
  }

  // Handles the centre node by the hex's own ground and slope, then the six corners, which depend
  // on the neighbours too. A corner already marked by an earlier hex is skipped, so the first
  // selected hex to reach it decides. Ground 0 grows nothing.
  void Generate(int c, int r) {
    const HexRecord& h = HexAt(c, r);
    const int t = h.ground;
    if (t == 0) return;
    const int d = SlopeSteepness(h.slope);
    int cx = 0, cy = 0;
    HexToNodeXY(c, r, cx, cy);
    const TGrassRange& centre = Cell(t, d);
    Grow(cx, cy, centre.min, centre.max, centre.flowers);
    const int N = FilterGroundCount();
    for (int k = 0; k < 6; ++k) {
      const int kx = cx + HexDX[k], ky = cy + HexDY[k];
      uint8_t* l = Limit(kx, ky);
      if (!l || (*l & 0x80)) continue;
      TSide a = SideOf(c + HexDX[(k + 5) % 6], r + HexDY[(k + 5) % 6], h);
      TSide b = SideOf(c + HexDX[k], r + HexDY[k], h);
      // Bands are 0..63, 64..127 and 128 up. At corner 0 a worldValue of 70 gives band 1, which
      // picks 6, this hex's own ground.
      const int band = std::clamp(NodeAt(kx, ky)->worldValue / 64, 0, 2);
      const int pick = kNodeHexPick[k][band];
      int ground = t;
      if (pick != 6 && HexOnMap(c + HexDX[pick], r + HexDY[pick])) ground = HexAt(c + HexDX[pick], r + HexDY[pick]).ground;
      if (ground < 1 || ground > N) ground = 1;
      // After the swap and the two tests, a holds the gentlest and b the steepest of the three
      // hexes. Neighbours of 3 and 1 with an own slope of 0 end as a = 0 and b = 3.
      if (a.slope > b.slope) std::swap(a, b);
      if (d < a.slope) a = {d, h.height};
      else if (d > b.slope) b = {d, h.height};
      TGrassRange v = Cell(ground, a.slope);
      if (a.slope != b.slope) {
        const TGrassRange& lo = Cell(ground, a.slope);
        const TGrassRange& hi = Cell(ground, b.slope);
        // w is the weight in percent of the gentler slope's range. With the default table, slopes
        // 0 and 3 at w = 20 give min 2 and max 3. Equal heights count as concave.
        const int w = a.height > b.height ? f.convex : f.concave;
        auto mix = [w](int x, int y) { return RoundHalfEven(x / 100.0 * w + y / 100.0 * (100 - w)); };
        v = {mix(lo.min, hi.min), mix(lo.max, hi.max), mix(lo.flowers, hi.flowers)};
      }
      Grow(kx, ky, v.min, v.max, v.flowers);
    }
  }
};

}  // namespace

// The three passes depend on their order: Lower ignores nodes the first pass has not opened, and
// Grow needs final limits because it reads them and then marks the node.
void ApplyGrassFilter(const TGrassFilter& f) {
  if (!CurrentMap) return;
  TFilterRun run{f};
  bool any = false;
  ForEachMapHex([&](int x, int y) {
    if (!IsHexSelected(x, y)) return;
    any = true;
    int nx = 0, ny = 0;
    HexToNodeXY(x, y, nx, ny);
    for (int d = 0; d < 7; ++d)
      if (uint8_t* l = run.Limit(nx + HexDX[d], ny + HexDY[d])) *l = 10;
  });
  if (!any) return;
  // Covers the whole map, since an object on an unselected hex can reach selected nodes with its
  // five rings.
  ForEachMapHex([&](int x, int y) {
    const HexRecord& h = HexAt(x, y);
    if (h.environment) run.ObjectLimit(1 + h.environment->type, x, y);
    if (IsBuildingUnit(h.unit)) run.ObjectLimit(1, x, y);
  });
  ForEachMapHex([&](int x, int y) {
    if (IsHexSelected(x, y)) run.Generate(x, y);
  });
  InvalidateWorldView();
}

// ---- filter files ----

namespace {

// Omitting GENERATOR is what stores filter mode. GROUNDS must come before the MIN, MAX and FLOWERS
// tables, because the reader takes their row count from it.
void WriteFilter(tsoubor& o, const TGrassFilter& f) {
  const int N = FilterGroundCount(), E = FilterEnvironmentCount();
  WriteDataWord(o, "FILTER_NAME");
  WriteDataWord(o, f.name);
  WriteDataLn(o);
  WriteDataIndent(o, 2);
  if (f.generator) WriteDataLine(o, "GENERATOR");
  WriteDataWord(o, "GROUNDS");
  WriteDataInt(o, N);
  WriteDataLn(o);
  for (int column = 0; column < 3; ++column) {
    WriteDataLine(o, column == 0 ? "MIN" : column == 1 ? "MAX" : "FLOWERS");
    WriteDataIndent(o, 2);
    for (int g = 1; g <= N; ++g) {
      for (int d = 0; d < kFilterSlopes; ++d) {
        const TGrassRange& c = f.table[size_t(g)][size_t(d)];
        WriteDataInt(o, column == 0 ? c.min : column == 1 ? c.max : c.flowers);
      }
      WriteDataLn(o);
    }
    WriteDataUnindent(o, 2);
  }
  WriteDataWord(o, "CONVEX");
  WriteDataInt(o, f.convex);
  WriteDataLn(o);
  WriteDataWord(o, "CONCAVE");
  WriteDataInt(o, f.concave);
  WriteDataLn(o);
  // The numbers are written even for a row using the defaults, so its own limits survive a save
  // and load.
  auto limits = [&](int row) {
    WriteDataIndent(o, 2);
    if (row >= 1 && f.useDefaults[size_t(row)]) WriteDataLine(o, "USE_DEFAULTS");
    WriteDataWord(o, "LIMITS");
    for (uint8_t v : f.limits[size_t(row)]) WriteDataInt(o, v);
    WriteDataLn(o);
    WriteDataUnindent(o, 2);
  };
  WriteDataLine(o, "OBJECT_LIMIT_DEFAULT");
  limits(0);
  WriteDataLine(o, "OBJECT_LIMIT_BUILDINGS");
  limits(1);
  for (int s = 1; s <= E; ++s) {
    WriteDataWord(o, "OBJECT_LIMIT_ENV");
    WriteDataInt(o, s);
    WriteDataLn(o);
    limits(1 + s);
  }
  WriteDataUnindent(o, 2);
  WriteDataWord(o, "END_OF_FILTER");
}

}  // namespace

std::string GrassFilterText(const TGrassFilter& f) {
  tsoubor o;
  CreateDataBuffer(o);
  WriteFilter(o, f);
  return o.Out;
}

// The name "Hill 1:2" becomes "editor\GrassFilters\Hill 1_2.egf". The unsigned cast keeps bytes
// above 127 from counting as control characters where char is signed.
std::string GrassFilterFileName(const std::string& filterName) {
  std::string safe;
  for (char c : filterName) {
    const unsigned char u = static_cast<unsigned char>(c);
    safe += (u < 32 || c == '\\' || c == '/' || c == ':' || c == '.' || c == '*' || c == '?' || c == '"' || c == '<' ||
             c == '>' || c == '|')
                ? '_'
                : c;
  }
  if (safe.empty()) safe = "_";
  return "editor\\GrassFilters\\" + safe + ".egf";
}

void WriteGrassFilter(const TGrassFilter& f, const std::string& path) {
  tsoubor o;
  CreateDataFile(o, path);
  WriteFilter(o, f);
  CloseDataFile(o);
}

std::string WriteGrassFilter(const TGrassFilter& f) {
  const std::string name = GrassFilterFileName(f.name);
  WriteGrassFilter(f, name);
  return name;
}

namespace {

// Reads keyword by keyword until END_OF_FILTER. USE_DEFAULTS and LIMITS apply to the object row
// named last, so their place in the file matters.
void ReadFilter(TGrassFilter& f, tsoubor& in) {
  const int N = FilterGroundCount(), E = FilterEnvironmentCount();
  auto word = [&] {
    std::string w = ReadDataWord(in);
    if (IsEndWord(w)) RaiseDataError(in, in.FileName + ": " + "The grass filter ends before END_OF_FILTER");
    return w;
  };
  // A number that is not one (a cut file ends in an empty word) names the file and its line.
  auto number = [&]() -> int32_t {
    try {
      return ReadDataInt(in);
    } catch (const EConvertError& e) {
      RaiseDataError(in, in.FileName + ": " + e.what());
    }
  };
  // Only these fields are reset. The range table, convex and concave keep what f held before if
  // the file does not give them.
  f.generator = false;
  for (int row = 0; row <= 1 + E; ++row) {
    f.limits[size_t(row)].fill(10);
    if (row >= 1) f.useDefaults[size_t(row)] = false;
  }
  // Anything ahead of FILTER_NAME is skipped; word() raises an error at the end of the data, which
  // ends this loop.
  while (word() != "FILTER_NAME") {
  }
  f.name = ReadDataWord(in);
  // The count of -1000 means GROUNDS has not been seen, and a table before it is refused.
  int grounds = -1000, row = 1;
  for (;;) {
    const std::string w = word();
    if (w == "END_OF_FILTER") break;
    if (w == "GENERATOR") {
      f.generator = true;
    } else if (w == "GROUNDS") {
      grounds = number();
    } else if (w == "MIN" || w == "MAX" || w == "FLOWERS") {
      if (grounds < 0 || grounds > 1000) RaiseDataError(in, in.FileName + ": " + "No ground count before " + w);
      for (int g = 1; g <= grounds; ++g)
        for (int d = 0; d < kFilterSlopes; ++d) {
          const int32_t v = number();
          // Grass amounts are the low 4 bits of a node's grass byte.
          if (w != "FLOWERS" && (v < 0 || v > 15))
            RaiseDataError(in, in.FileName + ": " + "A " + (w == "MIN" ? "minimum" : "maximum") + " of " +
                                   std::to_string(v) + " grass is outside 0..15");
          // Rows for grounds beyond the current rules are still read and checked, to keep the
          // reader aligned, and then dropped.
          if (g > N) continue;
          TGrassRange& c = f.table[size_t(g)][size_t(d)];
          (w == "MIN" ? c.min : w == "MAX" ? c.max : c.flowers) = v;
        }
    } else if (w == "CONVEX") {
      f.convex = number();
    } else if (w == "CONCAVE") {
      f.concave = number();
    } else if (w == "OBJECT_LIMIT_DEFAULT") {
      row = 0;
    } else if (w == "OBJECT_LIMIT_BUILDINGS") {
      row = 1;
    } else if (w == "OBJECT_LIMIT_ENV") {
      const int32_t s = number();
      if (s < -1) RaiseDataError(in, in.FileName + ": " + "No environment set " + std::to_string(s));
      // A set beyond the known ones gives row -1: its USE_DEFAULTS and LIMITS are parsed but
      // stored nowhere.
      row = s <= E ? 1 + s : -1;
    } else if (w == "USE_DEFAULTS") {
      if (row == 0) RaiseDataError(in, in.FileName + ": " + "USE_DEFAULTS for the default limits");
      if (row >= 1) f.useDefaults[size_t(row)] = true;
    } else if (w == "LIMITS") {
      // All six values are collected first, so a bad one leaves the row as it was.
      std::array<uint8_t, 6> v{};
      for (uint8_t& x : v) {
        const int32_t n = number();
        if (n < 0 || n > 255) RaiseDataError(in, in.FileName + ": " + "A limit of " + std::to_string(n) + " is outside 0..255");
        x = uint8_t(n);
      }
      if (row >= 0) f.limits[size_t(row)] = v;
    } else {
      RaiseDataError(in, in.FileName + ": " + "Unknown word " + w + " in the grass filter");
    }
  }
}

}  // namespace

void ReadGrassFilterText(TGrassFilter& f, const std::string& text, const std::string& name) {
  tsoubor in;
  OpenDataBuffer(in, text, name);
  ReadFilter(f, in);
  CloseDataFile(in);
}

// A missing file throws before f is touched, but an error during the read leaves f partly
// overwritten. Read into a copy if the old filter must survive.
void ReadGrassFilter(TGrassFilter& f, const std::string& path) {
  tsoubor in;
  OpenPlainDataFile(in, path);
  if (in.Missing) throw EInOutError("Cannot open file " + path);
  ReadFilter(f, in);
  CloseDataFile(in);
}

}  // namespace zk::editor
