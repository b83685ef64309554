/*
 * Scatters ambient sounds over the visible map at a steady average rate. Loading fills one shared
 * table with the weighted sound lists of a single map. Each game tick then works out how many
 * attempts fall due, draws a hex in or near the view for each, judges the hex by its contents and
 * picks a file name by weight. An attempt that lands outside the map or on a hex without a sound
 * is dropped.
 */
#include "engine/media/MEnvSounds.h"

#include "engine/foundation/UGameState.h"
#include "engine/foundation/tsoubor.h"
#include "engine/media/MSpeech.h"
#include "engine/media/MUnitSounds.h"
#include "engine/session/USessionState.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

#include <cctype>

namespace zk {

namespace {

int32_t EnvDraw(int32_t n) { return SoundRandom().Random(n); }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

int KindOfKeyword(const std::string& w) {
  if (w == "WATER") return kEnvWater;
  if (w == "SWAMP") return kEnvSwamp;
  if (w == "GRASS") return kEnvGrass;
  if (w == "TREE") return kEnvTree;
  return 0;
}

int GrassLevel(int nx, int ny) {
  const FogNodeRecord* n = NodeAt(nx, ny);
  return n ? (n->cover & 15) : 0;
}

}  // namespace

TEnvSounds& EnvSounds() {
  static TEnvSounds table;
  return table;
}

// Adds to the counts and weights already in the table, so the caller hands over a fresh one, as
// LoadEnvironmentSounds does.
void ParseEnvironmentSounds(const std::string& text, const std::string& mapName, TEnvSounds& t) {
  tsoubor f;
  OpenDataBuffer(f, text, "data\\env_sounds.txt");
  bool inBlock = false;
  for (;;) {
    const std::string w = ReadDataWord(f);
    if (IsEndWord(w)) break;
    if (w == "MAP") {
      const std::string name = ReadDataWord(f);
      // The next MAP after the wanted block ends the reading, so a second block for the same map
      // is not reached.
      if (inBlock) break;
      inBlock = SameName(name, mapName);
      continue;
    }
    if (!inBlock) continue;
    if (w == "PER_10_SEC") {
      t.perTenSeconds = ReadDataInt(f);
      continue;
    }
    const int kind = KindOfKeyword(w);
    if (kind == 0) continue;
    TEnvSoundKind& k = t.kinds[static_cast<size_t>(kind)];
    k.param = ReadDataInt(f);
    // A negative weight closes the list and has no name after it: "GRASS 5 10 a 30 b -1" gives
    // param 5, two names and a total weight of 40.
    for (;;) {
      const int32_t weight = ReadDataInt(f);
      if (weight < 0) break;
      const std::string name = ReadDataWord(f);
      // Entries past the twentieth are still read to keep the words in step, but leave totalWeight
      // alone, so it stays the sum of the stored weights.
      if (k.count >= 20) continue;
      ++k.count;
      k.names[static_cast<size_t>(k.count)] = name;
      k.weights[static_cast<size_t>(k.count)] = weight;
      k.totalWeight += weight;
    }
  }
  CloseDataFile(f);
}

void LoadEnvironmentSounds(const std::string& mapName) {
  TEnvSounds& t = EnvSounds();
  t = TEnvSounds{};
  if (mapName.empty()) return;
  std::string bytes;
  const auto& load = GetDataFileHooks().LoadGameFile;
  if (!load || !load("data\\env_sounds.txt", bytes)) return;
  ParseEnvironmentSounds(bytes, mapName, t);
}

std::string PickEnvironmentSound(int kind) {
  if (kind < 1 || kind > 4) return {};
  const TEnvSoundKind& k = EnvSounds().kinds[static_cast<size_t>(kind)];
  if (k.totalWeight < 1) return {};
  // With weights 10 and 30, a draw of 15 passes the first entry, drops to 5 and takes the second.
  int32_t r = EnvDraw(k.totalWeight);
  for (int32_t i = 1; i <= k.count; ++i) {
    const int32_t w = k.weights[static_cast<size_t>(i)];
    if (w > r) return k.names[static_cast<size_t>(i)];
    r -= w;
  }
  return {};
}

std::string EnvironmentKindOfHex(int col, int row) {
  const HexRecord& h = HexAt(col, row);
  if (h.environment && h.environment->cls == 2) return PickEnvironmentSound(kEnvTree);
  if (h.ground == 4 || h.ground == 5) return PickEnvironmentSound(kEnvWater);
  if (h.ground == 8) return PickEnvironmentSound(kEnvSwamp);
  int g = 0;
  for (int d = 0; d < 6; ++d) {
    int nx = 0, ny = 0;
    HexCornerToNodeXY(col, row, d, nx, ny);
    g += GrassLevel(nx, ny);
  }
  int cx = 0, cy = 0;
  HexToNodeXY(col, row, cx, cy);
  // The centre counts as three corners, so g reaches at most 9 * 15 = 135, a third of the 405
  // drawn from.
  g += 3 * GrassLevel(cx, cy);
  if (g >= 28 && EnvDraw(405) < g) return PickEnvironmentSound(kEnvGrass);
  return {};
}

bool PickVisibleEnvironmentHex(int& col, int& row, std::string& name) {
  const TRectI v = GetViewRect();
  const int32_t width = v.right - v.left, height = v.bottom - v.top;
  row = v.top / 18 + EnvDraw(height / 18 + 2);
  // Columns are skewed: every two rows down shift the column at the left edge by one, hence the
  // row term.
  col = v.left / 28 + (row + 1) / 2 + EnvDraw(width / 28 + 2);
  name.clear();
  if (IsHexOutsideMap(col, row)) return false;
  name = EnvironmentKindOfHex(col, row);
  return !name.empty();
}

void TickEnvironmentSounds() {
  const int64_t n = EnvSounds().perTenSeconds;
  if (n == 0) return;
  const int64_t t = GameSession().tick;
  // The difference of the two quotients spreads n attempts evenly over 350 ticks: with n = 7, tick
  // 49 goes from 0 to 1 and makes one attempt.
  const int64_t first = t * n / 350, last = (t + 1) * n / 350;
  for (int64_t a = first; a < last; ++a) {
    int col = 0, row = 0;
    std::string name;
    if (!PickVisibleEnvironmentHex(col, row, name)) continue;
    int32_t x = 0, y = 0;
    HexScreenPosition(col, row, x, y);
    PlaySoundAtPoint(x, y, "Effects\\Environment\\" + name + ".wav");
  }
}

}  // namespace zk
