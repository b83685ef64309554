// The resource panel at the top right of the game screen: a row for every material pool of the
// player's side with its three materials and the power of its base, the pool of the building in
// hand marked; a press on a row selects that base's depot.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/ui/USkinControls.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// The rows of a side's pools in pool order and the row of the current unit's pool (-1 for none).
struct TResourceRows {
  std::vector<int32_t> pools;  // material pool numbers
  int32_t marked = -1;
};
TResourceRows ResourcePanelRows(int32_t side, const tclovek* current);
// The language text of the panel's tool tip at x: the columns' borders lie halfway between the
// material and energy columns.
int32_t ResourceHintText(int32_t x, int32_t material1, int32_t material2, int32_t material3, int32_t energy);

class TResourcePanel : public TDXImage {
 public:
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TResourcePanel"; }
  // Every frame: the rows, the marked row, the panel's height and place (the view's status lines
  // start below it).
  void Update(int32_t screenWidth, int32_t viewTop);
  int32_t RowHeight() const;

  TResourceRows Rows;
  int32_t HintShown = 0;
};

}  // namespace zk
