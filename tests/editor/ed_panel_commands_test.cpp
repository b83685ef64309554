// The map commands of the selection panel and of the Modify and View menus on the sample
// skirmish: the heights step within 0..255, the grass brush reaches only the selected hexes'
// nodes and trampling pushes its undo entry, the recounts give back what the map had before its
// derived data was spoilt, the hex information names the hex and its unit, and the memory totals
// count the loaded pictures and layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/map/EdGrass.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdMemoryTotals.h"
#include "editor/map/EdPanelCommands.h"
#include "editor/map/EdUndo.h"
#include "engine/behaviour/TTaskNode.h"
#include "engine/graphics/UGr.h"
#include "engine/render/UFogNodes.h"
#include "engine/session/UGameSession.h"
#include "engine/session/USessionLife.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"
#include "editor/map/EdWorld.h"
#include "tests/common/InProcessGame.h"

namespace zk::editor {
namespace {

void SelectOnly(int c, int r) {
  ForEachMapHex([](int x, int y) { SetHexFlags(x, y, uint8_t(HexFlags(x, y) & ~1)); });
  SetHexFlags(c, r, uint8_t(HexFlags(c, r) | 1));
}

std::vector<FogNodeRecord*> NodesOf(int c, int r) {
  int nx = 0, ny = 0;
  HexToNodeXY(c, r, nx, ny);
  std::vector<FogNodeRecord*> nodes;
  for (int slot = 0; slot < 7; ++slot)
    if (FogNodeRecord* n = NodeAt(nx + HexDX[slot], ny + HexDY[slot])) nodes.push_back(n);
  return nodes;
}

TEST(PanelCommandsOnTheSample, HeightsGrassRecountsHexInformationAndMemory) {
  std::string failures;
  auto check = [&failures](bool ok, const std::string& what) {
    if (!ok) failures += what + "\n";
  };
  const bool ran = test::RunInProcessGame("editor_panel", [&] {
    InitGameSessionData();
    LoadGameSpriteSets();
    StartMission("Skirmish");
    EditMode = true;
    // Heights: one step up and down; the top stays at the top, the bottom at the bottom.
    SelectOnly(45, 20);
    const int height = HexAt(45, 20).height;
    StepSelectionHeights(1);
    check(HexAt(45, 20).height == height + 1, "one step up");
    StepSelectionHeights(-1);
    check(HexAt(45, 20).height == height, "one step down");
    // (On a flat map, so that the levelling after the edit raises nothing.)
    ForEachMapHex([](int x, int y) { HexAt(x, y).height = 0; });
    SelectOnly(50, 30);
    StepSelectionHeights(-1);
    check(HexAt(50, 30).height == 0, "0 lowered stays 0");
    SelectOnly(30, 40);
    HexAt(30, 40).height = 255;
    StepSelectionHeights(1);
    check(HexAt(30, 40).height == 255, "255 raised stays 255");

    // Grass: trampled to nothing, then the brush grows it on the selected hex's nodes only.
    for (int c : {30, 36})
      for (FogNodeRecord* n : NodesOf(c, 40)) SetNodeCoverHeight(*n, 0);
    GrassBrush().change = 0;
    GrassBrush().strength = 16;
    TrampleSelectionGrass();
    check(UndoTail() && UndoTail()->description == "Remove grass", "trampling pushes \"Remove grass\"");
    bool grown = false;
    for (FogNodeRecord* n : NodesOf(30, 40)) grown = grown || NodeCoverHeight(*n) > 0;
    check(grown, "the brush grows grass on the selected hex");
    for (FogNodeRecord* n : NodesOf(36, 40)) check(NodeCoverHeight(*n) == 0, "an unselected hex keeps its grass");

    // The recounts: sight, screen sectors and fog shapes come back as a count of the map as it is
    // now gives them.
    ResetLineOfSight();
    UpdateHexes();
    std::vector<int16_t> sight, sectors;
    ForEachMapHex([&](int x, int y) {
      sight.push_back(HexAt(x, y).sightCount[1]);
      sectors.push_back(HexAt(x, y).sectorX);
    });
    ForEachMapHex([](int x, int y) {
      HexAt(x, y).sightCount[1] = 77;
      HexAt(x, y).sectorX = -5;
    });
    ResetLineOfSight();
    UpdateHexes();
    std::vector<int16_t> sightAfter, sectorsAfter;
    ForEachMapHex([&](int x, int y) {
      sightAfter.push_back(HexAt(x, y).sightCount[1]);
      sectorsAfter.push_back(HexAt(x, y).sectorX);
    });
    check(sight == sightAfter, "Reset LoS counts the sight again");
    check(sectors == sectorsAfter, "Update hexes makes the screen sectors again");
    std::vector<FogNodeRecord*> nodes = NodesOf(20, 20);
    RecountFogMask();
    std::vector<int32_t> shapes;
    for (FogNodeRecord* n : nodes) shapes.push_back(n->fogShape), n->fogShape = -7;
    RecountFogMask();
    for (size_t i = 0; i < nodes.size(); ++i) check(nodes[i]->fogShape == shapes[i], "Fog recount mask gives the shapes back");

    // Hex information: the hex, and on a unit's hex its unit's rows.
    const auto rows = HexInfoRows(30, 40);
    check(rows.size() >= 3 && rows[0].first == "X,Y" && rows[0].second == "30, 40" && rows[1].first == "Goals1" &&
              rows[2].first == "Goals7",
          "the hex's rows");
    check(HexInfoRows(-3, 500).empty(), "nothing outside the map");
    bool unitRows = false;
    ForEachMapHex([&](int x, int y) {
      if (unitRows || !HexAt(x, y).unit) return;
      const auto r = HexInfoRows(x, y);
      unitRows = r.size() >= 4 && r[3].first == "Nevh.cile";
    });
    check(unitRows, "a unit's hex shows its unit's row");
    // The Task row names the unit's head task (here an attack, code 'A') and its place.
    bool taskRow = false;
    ForEachMapHex([&](int x, int y) {
      tclovek* u = HexAt(x, y).unit;
      if (taskRow || !u || u->tasks) return;
      TTaskNode* t = AppendTask(u, 1);
      t->code = 'A';
      t->x = 7;
      t->y = 9;
      const auto r = HexInfoRows(x, y);
      taskRow = r.size() >= 5 && r[4].first == "Task" && r[4].second == "ukolutok: cx:7,cy:9";
      ClearTaskQueue(u);
    });
    check(taskRow, "the Task row names the task");

    // Memory: the pictures and layers loaded, every area's bitmap.
    check(PicSetMemoryTotal() > 0, "picture sets counted");
    check(MemoryReportBytes(22) == PicSetMemoryTotal() && MemoryReportBytes(23) == LayerMemoryTotal(), "the totals' rows");
    check(MemoryReportBytes(3) > 0, "the people's sets");
    int64_t areas = 0;
    for (int n = 1; n <= AreaCount; ++n)
      if (Areas[n]->cells) areas += int64_t(Areas[n]->cells->width) * Areas[n]->cells->height + 52;
    check(AreasMemoryTotal() == areas && areas > 0, "the areas' bitmaps");
  });
  ASSERT_TRUE(ran);
  EXPECT_EQ(failures, "");
}

}  // namespace
}  // namespace zk::editor
