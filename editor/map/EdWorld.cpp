/*
 * Sets up an empty session for the editor, finds hexes under screen points and keeps the heights
 * within the terraforming rules. A height edit goes through AnalyseTerrainAfterHeightEdit, which
 * levels first and then has the game analyse the terrain. Level reads the shared Terraforming
 * settings and remembers the heights and selection it left, so that the next raising run can start
 * from what changed. Beside these stand small helpers for mission results, unit experience, task
 * names and skirmish list errors.
 */
#include "editor/map/EdWorld.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "editor/map/EdHexSets.h"
#include "editor/map/EdTerrainRegion.h"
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
// The six neighbours in order round the hex, so consecutive entries touch each other and k + 3 is
// opposite k. The pit test in Level relies on this order.
constexpr int kStepX[6] = {0, 1, 1, 0, -1, -1};
constexpr int kStepY[6] = {-1, 0, 1, 1, 0, -1};
constexpr std::array<int32_t, 11> kExperience = {0, 1000, 3000, 7000, 11000, 20000, 35000, 55000, 90000, 150000, 240000};

int PastLastRow() { return CurrentMap ? CurrentMap->lastRow + 1 : 0; }
}  // namespace

void CreateEmptyMap(int width, int height) {
  // Tested before the session is reset, so a refused size leaves the current map untouched.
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
  // Without a map both outputs keep the caller's values; on a miss in edit mode the column does
  // too, and just the row is set.
  if (!CurrentMap) return false;
  int32_t c = 0, r = 0;
  const bool found = EditMode ? HexNearestScreenPoint(x, y, c, r) : HexAtScreenPoint(x, y, c, r);
  if (found) {
    column = c;
    row = r;
    return true;
  }
  row = PastLastRow();
  if (!EditMode) column = 0;
  return false;
}

bool LimitHeightSteps() {
  const TTerraformSettings& t = Terraforming();
  bool firstPassClean = true, first = true;
  for (;;) {
    bool changed = false;
    ForEachMapHex([&](int x, int y) {
      const int allowed = IsHexSelected(x, y) ? t.maxSlopeSelected : t.maxSlopeUnselected;
      for (int k = 0; k < 6; ++k) {
        const int nx = x + kStepX[k], ny = y + kStepY[k];
        if (!HexOnMap(nx, ny)) continue;
        HexRecord& h = HexAt(x, y);
        HexRecord& n = HexAt(nx, ny);
        // The limit comes from the lower hex's own selection state. With a limit of 6 and heights
        // 2 and 20, raising lifts the 2 to 14, while lowering brings the 20 down to 8. The
        // comparison guarantees that neither result leaves 0..255.
        if (h.height >= n.height - allowed) continue;
        if (t.method == 1)
          h.height = uint8_t(n.height - allowed);
        else
          n.height = uint8_t(h.height + allowed);
        changed = true;
      }
    });
    // Only the first pass decides the result; the later ones just carry the changes on until
    // nothing moves.
    if (first && changed) firstPassClean = false;
    first = false;
    if (!changed) return firstPassClean;
  }
}

namespace {

// The heights and the selection as the last levelling left them: there no rule applied anywhere.
struct TLevelled {
  bool valid = false;
  // Compared together with the serial, because a new grid could lie at the address of an old one.
  const HexGrid* map = nullptr;
  uint32_t serial = 0;
  TTerraformSettings settings;
  std::vector<uint8_t> height, selected;
};
TLevelled& Levelled() {
  static TLevelled l;
  return l;
}

// Levelling works through a queue of hexes to look at: every hex at first, then the hexes around
// each change. Both rules only ever raise (or, lowering, only ever lower) heights within 0..255,
// so the queue runs dry after at most 255 changes a hex. Raising, each rule raises a hex the
// more the higher its neighbours stand, so the result is the one repeated passes over the whole
// map reach in any order of visits; then, on a map levelled before with the same settings, the
// queue starts with the hexes whose height or selection changed since and their neighbours, the
// only places where a rule can apply. (Lowering, a pit's rule lowers its neighbours by one,
// however low they already are: there the order counts, and every hex is visited in map order.)
void Level(bool everywhere) {
  const HexGrid* g = CurrentMap;
  if (!g) return;
  const TTerraformSettings& t = Terraforming();
  constexpr size_t kStride = kMaxHexCols;
  TLevelled& last = Levelled();
  const bool sinceLast = !everywhere && t.method == 1 && last.valid && last.map == g && last.serial == HexMapSerial &&
                         last.settings.maxSlopeSelected == t.maxSlopeSelected &&
                         last.settings.maxSlopeUnselected == t.maxSlopeUnselected && last.settings.method == t.method;
  auto at = [](int x, int y) { return size_t(y) * kStride + size_t(x); };
  std::vector<uint8_t> queued(size_t(kMaxHexRows) * kStride, 0);
  std::vector<std::pair<int16_t, int16_t>> queue;
  queue.reserve(size_t(g->lastRow - g->firstRow + 1) * kStride);
  size_t head = 0;
  auto push = [&](int x, int y) {
    if (!HexOnMap(x, y)) return;
    uint8_t& q = queued[size_t(y) * kStride + size_t(x)];
    if (q) return;
    // The flag keeps a hex from standing in the queue twice. It is cleared when the hex is taken
    // out, so a change made while it is being handled can queue it again.
    q = 1;
    queue.emplace_back(int16_t(x), int16_t(y));
  };
  auto changedAt = [&](int x, int y) {
    push(x, y);
    for (int k = 0; k < 6; ++k) push(x + kStepX[k], y + kStepY[k]);
  };
  auto seed = [&] {
    ForEachMapHex([&](int x, int y) {
      if (!sinceLast) push(x, y);
      else if (last.height[at(x, y)] != HexAt(x, y).height || last.selected[at(x, y)] != uint8_t(IsHexSelected(x, y)))
        changedAt(x, y);
    });
  };
  seed();
  // The step limit everywhere first, as the passes do, then pits and steps together.
  for (int phase = 0; phase < 2; ++phase) {
    // `last` is not updated until the end, so on a partial run this second seeding finds the
    // original edits as well as whatever the first phase changed.
    if (phase == 1) seed();
    while (head < queue.size()) {
      const int x = queue[head].first, y = queue[head].second;
      ++head;
      queued[size_t(y) * kStride + size_t(x)] = 0;
      // Drops the handled front once it is long and makes up over half of the queue, so the memory
      // does not grow with the total number of changes. x and y were copied out before this.
      if (head > (1u << 20) && head * 2 > queue.size()) {
        queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(head));
        head = 0;
      }
      HexRecord& h = HexAt(x, y);
      const int allowed = IsHexSelected(x, y) ? t.maxSlopeSelected : t.maxSlopeUnselected;
      bool raised = false;
      for (int k = 0; k < 6; ++k) {
        const int nx = x + kStepX[k], ny = y + kStepY[k];
        if (!HexOnMap(nx, ny)) continue;
        HexRecord& n = HexAt(nx, ny);
        if (h.height >= n.height - allowed) continue;
        if (t.method == 1) {
          h.height = uint8_t(n.height - allowed);
          raised = true;
        } else {
          n.height = uint8_t(h.height + allowed);
          changedAt(nx, ny);
        }
      }
      if (raised) changedAt(x, y);
      // A raised hex has just been queued again, so its pit test waits until its step limit holds.
      if (phase == 0 || raised) continue;
      bool low[6];
      for (int k = 0; k < 6; ++k) {
        const int nx = x + kStepX[k], ny = y + kStepY[k];
        low[k] = !HexOnMap(nx, ny) || h.height >= HexAt(nx, ny).height;
      }
      // A hex counts as a pit unless at least three neighbours in a row are no higher than it or
      // off the map. Going round twice catches a run across the end of the array, such as 4, 5, 0;
      // the cap of 6 covers a full ring. With height 5 and neighbours 5, 5, 7, 7, 7, 7 the longest
      // run is 2, so raising lifts the hex to 6 and then 7, where all six are low and it stops.
      int longest = 0, run = 0;
      for (int k = 0; k < 12; ++k) {
        run = low[k % 6] ? run + 1 : 0;
        longest = std::max(longest, std::min(run, 6));
      }
      if (longest >= 3) continue;
      if (t.method == 1) {
        // Cannot pass 255: a hex of that height has no higher neighbour, so it never counts as a
        // pit.
        h.height = uint8_t(h.height + 1);
        changedAt(x, y);
      } else {
        for (int k = 0; k < 6; ++k) {
          const int nx = x + kStepX[k], ny = y + kStepY[k];
          if (HexOnMap(nx, ny) && HexAt(nx, ny).height > h.height) {
            HexAt(nx, ny).height = uint8_t(HexAt(nx, ny).height - 1);
            changedAt(nx, ny);
          }
        }
      }
    }
  }
  // Recorded after the queue has run dry, since a later partial run takes unchanged hexes as
  // already satisfying both rules.
  last.height.resize(size_t(kMaxHexRows) * kStride);
  last.selected.resize(last.height.size());
  ForEachMapHex([&](int x, int y) {
    last.height[at(x, y)] = HexAt(x, y).height;
    last.selected[at(x, y)] = uint8_t(IsHexSelected(x, y));
  });
  last.valid = true;
  last.map = g;
  last.serial = HexMapSerial;
  last.settings = t;
}

}  // namespace

void LevelHeights() { Level(false); }
void LevelHeightsEverywhere() { Level(true); }

void AnalyseTerrainAfterEdit() {
  if (CurrentMap) AnalyseTerrainChanges();
}

void AnalyseTerrainAfterHeightEdit() {
  if (!CurrentMap) return;
  // Levelling may change hexes beyond the edited ones, so it has to come before the analysis.
  LevelHeights();
  AnalyseTerrainChanges();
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

int32_t ExperienceForLevel(int b, int l) {
  l = std::max(l, 0);
  b = std::clamp(b, 0, 10);
  // Basic level and gained levels together stop at 10, so basic level 4 with 8 more gives the
  // entry for 6 levels, 35000. Below that, l + 1 stays inside the table.
  if (b + l >= 10) return kExperience[size_t(10 - b)];
  // Nine tenths of the gap to the next threshold: for level 2 that is (7000 - 3000) * 0.9 = 3600,
  // on top of 3000.
  const int32_t span = int32_t(std::lround((kExperience[size_t(l + 1)] - kExperience[size_t(l)]) * 0.9));
  return kExperience[size_t(l)] + RandomStream(16, span);
}

int LevelsForExperience(int b, int32_t e) {
  // An experience of 8000 passes 1000, 3000 and 7000 and gives 3 levels from basic level 0, but 2
  // from basic level 8, where the total of 10 ends the count. Reaching a threshold exactly counts.
  int i = 0;
  while (b + i < 10 && i < 10 && kExperience[size_t(i + 1)] <= e) ++i;
  return i;
}

std::string TaskCodeName(char code) {
  static const struct {
    char code;
    const char* name;
  } kNames[] = {
      {'!', "ukolrekvalifikuj"}, {'%', "ukolSpaceShifting"}, {'&', "ukolTimeShifting"}, {'*', "ukolfire"},
      {'+', "ukolutec"}, {'-', "ukolanim"}, {'2', "ukolRebuildToBunker"}, {'3', "ukolRebuildToTurret"},
      {'4', "ukolStuj"}, {'5', "ukolTransfer"}, {'6', "ukolAttackFogObject"}, {';', "ukolVeskEvent"},
      {'<', "ukoltransport"}, {'>', "ukoluhni"}, {'?', "ukolblbost"}, {'A', "ukolutok"},
      {'B', "ukolstav"}, {'C', "ukolvezmi"}, {'D', "ukolUnlink"}, {'E', "ukolnastup"},
      {'F', "ukolvolno"}, {'G', "ukolContaminate"}, {'H', "ukolhlidat"}, {'I', "ukolMakeInvisible"},
      {'J', "ukolvyjed"}, {'K', "ukolSelfDestruction"}, {'L', "ukolPlaceTeleportExi"}, {'M', "ukoljed"},
      {'N', "ukolvezmineco"}, {'O', "ukolrefuel"}, {'P', "ukolpopojed"}, {'Q', "ukolRecycle"},
      {'R', "ukolotoc"}, {'S', "ukolhlasse"}, {'T', "ukolochoc"}, {'U', "ukolvystup"},
      {'V', "ukolvyloznekam"}, {'W', "ukolplaceweapon"}, {'X', "ukolRefuelling"}, {'Y', "ukolDismantle"},
      {'Z', "ukolCarabineOn"}, {'^', "ukolagrhledejcile"}, {'_', "ukolpause"}, {'a', "ukolagrjed"},
      {'b', "ukolupgrade"}, {'c', "ukollehni"}, {'d', "ukolLink"}, {'e', "ukolvlez"},
      {'f', "ukolBuildBehemoth"}, {'g', "ukolPlaceHiddenCamer"}, {'h', "ukolpomstav"}, {'i', "ukolzkoumej"},
      {'j', "ukolkonstruuj"}, {'k', "ukolHack"}, {'l', "ukolheal"}, {'m', "ukolCargoUnload"},
      {'n', "ukolSoporific"}, {'o', "ukoloprstav"}, {'p', "ukolplace"}, {'q', "ukolTeleport"},
      {'r', "ukolrepair"}, {'s', "ukolsbirej"}, {'t', "ukoltlac"}, {'u', "ukolvylez "},
      {'v', "ukolvyloz"}, {'w', "ukolvstan"}, {'x', "ukolcancel"}, {'y', "ukolTransportStop"},
      {'z', "ukolSabreOn"}, {'|', "ukolutoknamisto"}, {'~', "ukolhledejcile"}};
  // Upper and lower case are different tasks: 'A' is "ukolutok" and 'a' is "ukolagrjed".
  for (const auto& n : kNames)
    if (n.code == code) return n.name;
  return "unknown";
}

std::function<bool(const std::string&)> SkirmishListErrorBox;

std::string SkirmishListErrorText(const std::string& problem, int64_t line) {
  return "McSkirmish: " + problem + "\n" + "Error in Mainlist line " + std::to_string(line) + ".\n" +
         "[Click Ignore to skip all subsequent McSkirmish errors.]";
}

void ReportSkirmishListError(const std::string& problem, int64_t line) {
  static bool ignored = false;
  // Without a box nothing is shown and the Ignore state stays as it is.
  if (ignored || !SkirmishListErrorBox) return;
  if (SkirmishListErrorBox(SkirmishListErrorText(problem, line))) ignored = true;
}

}  // namespace zk::editor
