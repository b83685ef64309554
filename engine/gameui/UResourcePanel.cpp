/*
 * Keeps and draws the strip of material rows for the local side's pools. Update rebuilds Rows from
 * the pool table and fits the panel to the number of rows; Paint and HandleEvent then read the
 * same Rows, so a row on screen, its numbers and the base a press selects all come from one list.
 * RowHeight is the unit shared by layout, drawing and hit testing. The column positions come from
 * interface parameters, which place both the numbers and the borders between the tool tips.
 */
#include "engine/gameui/UResourcePanel.h"

#include <algorithm>

#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/PLang.h"
#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameMouse.h"
#include "engine/gameui/UGameOverlays.h"
#include "engine/gameui/USelection.h"
#include "engine/graphics/FontList.h"
#include "engine/graphics/MainWindow.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UHint.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/UBases.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

struct TResParam {
  int32_t x = 0, y = 0, w = 0, h = 0;
};
// Takes the first four numbers of the group that belongs to the current look, with the look
// clamped to 0 to 9. An unknown name gives all zeros, not an error.
TResParam ResourceParam(const char* name) {
  const TUIParamSet* p = FindUIParameter(name);
  if (!p) return {};
  const auto& g = p->Groups[size_t(std::clamp(int(InterfaceLook), 0, 9))];
  return {g[0], g[1], g[2], g[3]};
}

// Pool numbers start at 1, so -1 can never be mistaken for a pool.
int32_t PoolNumber(const MaterialPool* pool) {
  for (int32_t i = 1; i <= PoolCount && i <= kMaxBases; ++i)
    if (Pools[i] == pool) return i;
  return -1;
}

// The first base of a pool.
int32_t BaseOfPool(int32_t pool) {
  // Several bases can share a pool; the lowest base number wins, and 0 means that no base uses it.
  for (int32_t b = 1; b <= BaseCount && b <= kMaxBases; ++b)
    if (Bases[b].pool && PoolNumber(Bases[b].pool) == pool) return b;
  return 0;
}

std::u16string ResourceNumber(int32_t n) { return AnsiToWide(std::to_string(n)); }

}  // namespace

TResourceRows ResourcePanelRows(int32_t side, const tclovek* current) {
  TResourceRows rows;
  int32_t currentPool = -1;
  if (IsBuildingUnit(current) && current->building.base > 0 && current->building.base <= kMaxBases)
    if (const MaterialPool* pool = Bases[current->building.base].pool) currentPool = PoolNumber(pool);
  for (int32_t i = 1; i <= PoolCount && i <= kMaxBases; ++i) {
    if (!Pools[i] || Pools[i]->side != side) continue;
    // The mark is a row index, not a pool number, so it is read before the push. With pools 2 and
    // 5 on this side and pool 5 current, one row is already stored when i is 5, and marked becomes
    // 1.
    if (i == currentPool) rows.marked = int32_t(rows.pools.size());
    rows.pools.push_back(i);
  }
  return rows;
}

// With columns at 10, 50, 90 and 130 the borders lie at 30, 70 and 110, so x = 60 gives text 798
// and x = 110 already gives 800.
int32_t ResourceHintText(int32_t x, int32_t m1, int32_t m2, int32_t m3, int32_t energy) {
  if (x < (m1 + m2) / 2) return 799;
  if (x < (m2 + m3) / 2) return 798;
  if (x < (m3 + energy) / 2) return 797;
  return 800;
}

// The picture holds five row images stacked on top of each other. The result is 0 while there is
// no usable picture, and callers must test for that before they divide by it.
int32_t TResourcePanel::RowHeight() const {
  return Picture && !Picture->imageFile.empty() && Picture->Activate() ? Picture->height / 5 : 0;
}

void TResourcePanel::Update(int32_t screenWidth, int32_t viewTop) {
  const pjednotka current = Selection().leader;
  // A person inside something is replaced by the container, so selecting a worker marks the pool
  // of the building he is in.
  Rows = ResourcePanelRows(LocalSide(), IsPersonUnit(current) && current->person.container ? current->person.container
                                                                                           : current);
  const int32_t a = RowHeight();
  // One row is kept even without pools, because Paint then draws the empty row image.
  const int32_t height = a * std::max<int32_t>(1, int32_t(Rows.pools.size()));
  const int32_t width = Picture && !Picture->imageFile.empty() && Picture->Activate() ? Picture->width : Width;
  if (height != Height || Left != screenWidth - width) {
    SetBounds(screenWidth - width, 0, width, height);
    if (Parent) Parent->Invalidate();
  }
  // The view's status lines start below the panel; they move only when that place changed.
  LayoutStatusTextLines(height - viewTop);
}

void TResourcePanel::Paint() {
  const int32_t a = RowHeight();
  if (a <= 0) return;
  if (Rows.pools.empty()) {
    Canvas->BltSurface(Picture, 0, 0, 0, 2 * a, Width, a, 0);
    return;
  }
  // Looks 1 to 3 give 0 to 2 and look 4 starts again at 0. A look of 0 would give -1, which the
  // clamps below turn into 0.
  const int32_t nation = (InterfaceLook - 1) % 3;  // 0 American, 1 Russian, 2 Arabian
  static const uint32_t kMarked[3] = {0x000000, 0x00C000, 0xC0AA00}, kOthers[3] = {0x548F80, 0x00C000, 0xC0AA00};
  const std::string style = ScreenWidth() == 800 ? "Resource Panel 800 Text"
                            : ScreenWidth() == 640 ? "Resource Panel 640 Text"
                                                   : "Resource Panel 1024 Text";
  uint32_t ignored = 0;
  Canvas->Font = StyleFont(style, ignored);
  const TResParam m[3] = {ResourceParam("ResourcePanelMaterial1"), ResourceParam("ResourcePanelMaterial2"),
                          ResourceParam("ResourcePanelMaterial3")};
  const TResParam energy = ResourceParam("ResourcePanelEnergy");
  for (int32_t i = 0; i < int32_t(Rows.pools.size()); ++i) {
    const bool marked = i == Rows.marked;
    // Images 0 and 1 are the marked and plain top row, 3 and 4 the same for the rows below; image
    // 2 is the one used above when there are no pools.
    const int32_t row = i == 0 ? (marked ? 0 : 1) : (marked ? 3 : 4);
    Canvas->BltSurface(Picture, 0, i * a, 0, row * a, Width, a, 0);
    const MaterialPool* pool = Pools[Rows.pools[size_t(i)]];
    // The row image is already drawn here, so a row whose canvas can't be locked only lacks its
    // numbers. Skipping also passes over the Unlock, which belongs to a successful Lock.
    if (!pool || !Canvas->Lock()) continue;
    const uint32_t colour = marked ? kMarked[std::clamp(nation, 0, 2)] : kOthers[std::clamp(nation, 0, 2)];
    const int32_t amounts[3] = {pool->cans, pool->oil, pool->siberite};
    for (int32_t k = 0; k < 3; ++k)
      Canvas->TextOut(m[k].x, i * a + m[k].y, m[k].x + m[k].w, 0, 0, ResourceNumber(amounts[k]), colour);
    // Demand stands before capacity and turns red only when it is the larger: 12/10 is red, 10/10
    // is not.
    Canvas->TextOut(energy.x, i * a + energy.y, energy.x + energy.w, 0, 0, ResourceNumber(pool->demand) + u"/" + ResourceNumber(pool->capacity),
                    pool->capacity < pool->demand ? 0xFF0000 : colour);
    Canvas->Unlock();
  }
}

bool TResourcePanel::HandleEvent(const TDXEvent& e) {
  if (!e.IsMouse) return false;
  const int32_t a = RowHeight();
  if ((e.Kind == evLeftDown || e.Kind == evRightDown) && a > 0) {
    const int32_t row = e.Y / a;
    if (row >= 0 && row < int32_t(Rows.pools.size()))
      if (const int32_t base = BaseOfPool(Rows.pools[size_t(row)]); base > 0 && Bases[base].depot)
        SelectByInfoClick(Bases[base].depot, e.Shift);
    // A press is used up even when its row has no base or the base has no depot.
    return true;
  }
  if (e.Kind != evMouseMove) return false;
  const bool inside = PointInBounds(e.X, e.Y, 0, 0, Width, Height);
  HoverControl = inside ? this : nullptr;
  if (!inside) {
    // Forgetting the text makes the next entry count as a first hint, which goes through ShowHint
    // instead of ShowHintAt.
    HintShown = 0;
    return false;
  }
  const int32_t text = ResourceHintText(e.X, ResourceParam("ResourcePanelMaterial1").x,
                                        ResourceParam("ResourcePanelMaterial2").x,
                                        ResourceParam("ResourcePanelMaterial3").x, ResourceParam("ResourcePanelEnergy").x);
  if (text != HintShown) {
    // Read before HintShown is overwritten, since it decides which of the two hint calls follows.
    const bool shownBefore = HintShown != 0;
    HideHint();
    HintShown = text;
    if (shownBefore) ShowHintAt(this, GetText(text));
    else ShowHint(this, GetText(text));
  }
  return true;
}

}  // namespace zk
