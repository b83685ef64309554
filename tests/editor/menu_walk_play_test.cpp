// Every item the main window's menus show on the sample skirmish is chosen as a designer would
// choose it, its dialogs cancelled: each is bound to its command and does its work (a dialog, a
// window, or a change of the map, the selection, the areas, the editor's state or its menus). A
// command without a handler keeps the editor from starting at all.
#include "tests/editor/EditorPlay.h"

#include <map>
#include <sstream>

namespace zk::test {
namespace {

class MenuWalkPlay : public TEditorPlayTest {};

// What each item's line of the walk must hold; "" where the item's work lies outside what the
// walk sees (named in the comment).
const std::map<std::string, std::string> kEvidence = {
    {"IOpenMission", "dialog:FOpenMission"},  {"IRestartMission", "hexes"},  {"Wizard1", "dialog:FrmWizard"},
    {"ISaveMap", ""},  // writes the mission on disk (the sample keeps its fog on: no warning)
    {"ISaveMapAs", "dialog:FSaveAs"},  {"ISaveAMapCopy", "dialog:FSaveAs"},
    {"ICreateBackup", ""},  // writes the mission's copy on disk (the mission folder's tests)
    {"IMapPreferences", "dialog:FMapOpt"},  {"IEditorPreferences", "dialog:FOptions"},
    {"IWinResize", "dialog:FResize"},  {"ExportGroundBitmap1", "dialog:FExportBmp"},
    {"IExportBitmaps", "dialog:FExportBmp"},  {"ExportWaterHeightMap1", "dialog:SaveDialog"},
    {"IExportHeightMap", "dialog:FExpHeight"},  {"ExportWaterImageBin", "dialog:SaveDialog"},
    {"ExportGroundEnv", "dialog:SaveDialog"},  {"xxxx1", "dialog:FExportBmp"},
    {"exportvehicles1", ""},  // writes the vehicle pictures into the export folder (map pictures' tests)
    {"IImportBitmaps", "dialog:OpenDialog"},  {"IImportWaterHeightMap", "dialog:OpenDialog"},
    {"IImportWaterAnimMap", "dialog:OpenDialog"},  {"ImportWaterImageasbin1", "dialog:OpenDialog"},
    {"ImportGBI1", "dialog:OpenDialog"},  {"IExit", "skipped"},
    {"IAdventurer", "state"},  {"ICommander", "state"},  {"IMasterStrategist", "state"},
    {"IAmCampaign", ""},  // the campaign chosen already
    {"IArCampaign", "state"},  {"IRuCampaign", "state"},  {"Profile1", "dialog:FQuery"},
    {"IOpenCampSave", "dialog:FCampSave"},  {"IGameMode", "skipped"},
    {"ISelectAll", "selection"},  {"ISelectNone", "selection"},  {"IInvertSelection", "selection"},
    {"IExpandSelection", "menus"},  {"IContractSelection", "menus"},  // their undo entry (everything selected)
    {"IHideSelection", "state"},  {"ISetUnreachable", "hexes"},  {"IUnsetUnreachable", "hexes"},
    {"IHandSelection", ""},  // the hand is the active tool already
    {"ILassoSelection", "state"},  {"IMoveSelection", "state"},  {"IMagicWandSelection", "state"},
    {"ICreateUnit", "state"},  {"ICreateEnv", "state"},  {"IGrassTool", "state"},
    {"IHeightLayer", "state"},  {"ITerrainLayer", "state"},  {"IGrassLayer", "state"},  {"IEnvLayer", "state"},
    {"IUnitLayer", "state"},  {"IInfoLayer", "state"},  {"IWaterLayer", "state"},
    {"IHeightLayerVisibility", "state"},  {"ITerrainLayerVisibility", "state"},  {"IGrassLayerVisibility", "state"},
    {"IEnvLayerVisibility", "state"},  {"IUnitLayerVisibility", "state"},  {"IInfoLayerVisibility", "state"},
    {"IWaterLayerVisibility", "state"},  {"IShowAll", "state"},
    {"ICreateArea", "areas"},  {"IDeleteArea", "areas"},  {"ISelectArea", "selection"},
    {"IAddArea", ""},  // the area's hexes are selected already
    {"ISubArea", "selection"},  {"ICombineArea", "selection"},
    {"IModifyArea", ""},  {"IAddToArea", ""},  // the area is the selection already
    {"ISubFromArea", "areas"},  {"ICombineWithArea", "areas"},  {"IShowAllAreas", "areas"},  {"IHideAllAreas", "areas"},
    {"IApplyTerraforming", "hexes"},  {"IWinCorrWater", "redraw"},  {"IWinBorderGrass", "nodes"},
    {"IResetFoW", "hexes"},  {"IResetFowGrass", "nodes"},
    {"IResetLOS", ""},  // the sight counted anew equals the sight kept (the sight recount's test)
    {"IWinRandomFaces", "redraw"},  // the faces themselves lie in the units' portraits (the map correction tests)
    {"IUpdateHexes", "hexes"},  {"Computewaterzbuffer1", "dialog:"},  // "no water anim map!"
    {"ListofBuildings1", "window:FHEdit"},  {"ListofCharacters1", "window:FHEdit"},
    {"ListOfSources1", "window:FHEdit"},  {"BasePositions1", "window:FHEdit"},  {"ISetOfPoints", "menus"},
    {"IGridVisible", "state"},  {"IZBufferView", "state"},  {"IWinFogAllVis", "state"},  {"IWinAllOccup", "state"},
    {"IWinAllWorking", "state"},  {"IDummyGroundMode", "state"},  {"RenderTerrain1", "redraw"},
    {"DisableG1", "redraw"},  {"Fogrecountmask1", "nodes"},  {"IWinVesk", "window:FHEdit"},
    {"IWinGrass", "dialog:FGrassFilter"},  {"IWinConfigsInt", "dialog:FConfigsInt"},
    {"IWinDevelop", "window:FDevelop"},  // the panel stays open beside the map
    {"IWinMinimap", ""},  // the minimap is shown already when a mission opens
    {"IWinMemStat", "dialog:FMemState"},  {"IWinDebug", "window:FDebug"},  {"IAttitudes", "dialog:FAttitudes"},
    {"ITechnologies", "dialog:FTech"},  {"Restrictions1", "dialog:FTech"},  {"About1", "dialog:FrmAbout"},
};

TEST_F(MenuWalkPlay, EveryVisibleItemOfTheSampleMapsMenusIsBoundAndDoesItsWork) {
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Walking\nset DirEdit walking\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish]\nwalk-menus walk.txt\n",
      code, "MAP=Skirmish --size 1100x800");
  ASSERT_EQ(code, 0) << out;
  std::istringstream report(Read("walk.txt"));
  std::map<std::string, std::string> lines;
  for (std::string line; std::getline(report, line);) {
    const size_t colon = line.find(':');
    ASSERT_NE(colon, std::string::npos) << line;
    lines[line.substr(0, colon)] = line.substr(colon + 1);
  }
  for (const auto& [item, what] : lines) {
    SCOPED_TRACE(item + ":" + what);
    const auto expected = kEvidence.find(item);
    ASSERT_NE(expected, kEvidence.end()) << "an item the walk does not know";
    EXPECT_EQ(what.find(" dead"), std::string::npos);
    EXPECT_EQ(what.find("error:"), std::string::npos);
    if (expected->second.empty()) EXPECT_EQ(what, " nothing");
    else EXPECT_NE(what.find(expected->second), std::string::npos);
  }
  for (const auto& [item, what] : kEvidence) EXPECT_TRUE(lines.count(item)) << item << " was not shown or not enabled";
}

}  // namespace
}  // namespace zk::test
