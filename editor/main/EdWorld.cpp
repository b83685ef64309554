/*
 * Creates empty maps, finds the hex under a view point, keeps edited heights within the
 * terraforming limits, and converts between experience and levels. A height edit runs
 * LevelHeights, which repeats LimitHeightSteps until both are satisfied, and then the terrain
 * analysis. Both levelling steps read the shared Terraforming settings.
 */
#include "editor/main/EdWorld.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "editor/main/EdHexSets.h"
#include "engine/foundation/URandom.h"
#include "engine/render/UScreenSectors.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USessionLife.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "engine/world/UTerrain.h"
#include "engine/world/U_Map.h"

namespace zk::editor {

bool EditMode = true;
std::function<void()> MapCreatedHook;

TTerraformSettings& Terraforming() {
  static TTerraformSettings s;
  return s;
}

namespace {
// The offsets go round the hex in order, so successive indices are adjacent neighbours; the run
// count in LevelHeights depends on that.
constexpr int kStepX[6] = {0, 1, 1, 0, -1, -1};
constexpr int kStepY[6] = {-1, 0, 1, 1, 0, -1};
constexpr std::array<int32_t, 11> kExperience = {0, 1000, 3000, 7000, 11000, 20000, 35000, 55000, 90000, 150000, 240000};

int PastLastRow() { return CurrentMap ? CurrentMap->lastRow + 1 : 0; }
}  // namespace

// The size is checked before the session is reset, so a refused size leaves the current map in
// place.
void CreateEmptyMap(int width, int height) {
  if (!IsMapSizeAllowed(width, height)) throw std::length_error("Map too large");
  ResetSessionState();
  SetGameTickCounter(0);
  CreateHexMap(width, height);
  fogOff = 2;
  RebuildScreenSectors();
  PrepareLoadedSession();
  if (MapCreatedHook) MapCreatedHook();
}

bool ScreenPointToHex(int32_t x, int32_t y, int32_t& column, int32_t& row) {
  if (!CurrentMap) return false;
  int32_t c = 0, r = 0;
  const bool found = EditMode ? HexNearestScreenPoint(x, y, c, r) : HexAtScreenPoint(x, y, c, r);
  if (found) {
    column = c;
    row = r;
    return true;
  }
  // A miss reports the row just past the map. The column becomes 0 in play, but keeps the caller's
  // value in edit mode.
  row = PastLastRow();
  if (!EditMode) column = 0;
  return false;
}

// Sweeps repeat until one changes nothing, because a change can break a pair already checked. With
// a limit of 2 and heights 3 and 8, method 1 raises the 3 to 6, otherwise the 8 drops to 5. The
// result tells whether the first sweep was already clean.
bool LimitHeightSteps() {
  const TTerraformSettings& t = Terraforming();
  bool firstPassClean = true, first = true;
  for (;;) {
    bool changed = false;
    ForEachMapHex([&](int x, int y) {
      // The limit comes from the visited hex, which is the lower one of a pair that gets changed.
      const int allowed = IsHexSelected(x, y) ? t.maxSlopeSelected : t.maxSlopeUnselected;
      for (int k = 0; k < 6; ++k) {
        const int nx = x + kStepX[k], ny = y + kStepY[k];
        if (!HexOnMap(nx, ny)) continue;
        HexRecord& h = HexAt(x, y);
        HexRecord& n = HexAt(nx, ny);
        if (h.height >= n.height - allowed) continue;
        if (t.method == 1)
          h.height = uint8_t(n.height - allowed);
        else
          n.height = uint8_t(h.height + allowed);
        changed = true;
      }
    });
    if (first && changed) firstPassClean = false;
    first = false;
    if (!changed) return firstPassClean;
  }
}

// A hex may stay when at least three successive neighbours are no higher than it; places off the
// map count as no higher. Otherwise method 1 raises it by one, and the other method lowers its
// higher neighbours by one.
void LevelHeights() {
  const TTerraformSettings& t = Terraforming();
  for (;;) {
    // If the slope limiter had to change anything, this starts false and forces another round.
    bool unchanged = LimitHeightSteps();
    ForEachMapHex([&](int x, int y) {
      bool low[6];
      for (int k = 0; k < 6; ++k) {
        const int nx = x + kStepX[k], ny = y + kStepY[k];
        low[k] = !HexOnMap(nx, ny) || HexAt(x, y).height >= HexAt(nx, ny).height;
      }
      int longest = 0, run = 0;
      // Two turns round the ring let a run cross the seam: neighbours 5, 0 and 1 count as three in
      // a row.
      for (int k = 0; k < 12; ++k) {
        run = low[k % 6] ? run + 1 : 0;
        longest = std::max(longest, std::min(run, 6));
      }
      if (longest >= 3) return;
      unchanged = false;
      if (t.method == 1) {
        HexAt(x, y).height = uint8_t(HexAt(x, y).height + 1);
      } else {
        for (int k = 0; k < 6; ++k) {
          const int nx = x + kStepX[k], ny = y + kStepY[k];
          if (HexOnMap(nx, ny) && HexAt(nx, ny).height > HexAt(x, y).height) HexAt(nx, ny).height = uint8_t(HexAt(nx, ny).height - 1);
        }
      }
    });
    if (unchanged) return;
  }
}

void AnalyseTerrainAfterEdit() {
  if (CurrentMap) AnalyseTerrainAfterLoad();
}

void AnalyseTerrainAfterHeightEdit() {
  if (!CurrentMap) return;
  LevelHeights();
  AnalyseTerrainAfterLoad();
}

TEditorMissionEndAction EditorMissionEnd(int result) {
  switch (result) {
    case 1:
    case 2:
    case 3:
    case -4: return {EEditorMissionEnd::kBackToEditMode, 0};
    case -3: return {EEditorMissionEnd::kGameScreenQuery, 590};
    case -2: return {EEditorMissionEnd::kGameScreenQuery, 595};
    case -1: return {EEditorMissionEnd::kGameScreenQuery, 596};
    default: return {};
  }
}

// When b + l reaches 10 the result is a fixed threshold: b 4 and l 7 give entry 6, 35000. Below
// that a random part of the first 90 percent of the step is added, so l 2 starts at 3000 with a
// span of 3600.
int32_t ExperienceForLevel(int b, int l) {
  l = std::max(l, 0);
  b = std::clamp(b, 0, 10);
  if (b + l >= 10) return kExperience[size_t(10 - b)];
  const int32_t span = int32_t(std::lround((kExperience[size_t(l + 1)] - kExperience[size_t(l)]) * 0.9));
  return kExperience[size_t(l)] + RandomStream(16, span);
}

// Counts the thresholds reached, stopping once b plus the count is 10. With b 0, 8000 passes 1000,
// 3000 and 7000 and gives 3; with b 8 the same amount gives 2.
int LevelsForExperience(int b, int32_t e) {
  int i = 0;
  while (b + i < 10 && i < 10 && kExperience[size_t(i + 1)] <= e) ++i;
  return i;
}

}  // namespace zk::editor
