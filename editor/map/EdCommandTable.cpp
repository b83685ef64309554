/*
 * Declares the editor's menus as one constant table and answers questions about it. Menus and
 * items sit in a flat list, tied together by the parent's object name, so the tree is rebuilt by
 * reading the entries in order. FindEditorCommand looks an entry up by name, RemovedCommands turns
 * a separate list of names into entries through that lookup, and CommandHandlerName works out
 * which handler an entry calls. The results of the lookups are pointers into the table itself,
 * which is constant and keeps its size, so they stay valid as long as the table does.
 */
#include "editor/map/EdCommandTable.h"

namespace zk::ed {

namespace {

// Short names that keep each table row on one line. The values are separate bits and are combined
// with |: H | D is 2 | 4 = 6 (hidden and disabled), C | R is 8 | 16 = 24 (a radio item with a
// tick), S | X is 64 | 32 = 96 (a separator that creation removes) and M | P is 1 | 128 = 129 (a
// popup menu). Test a flag with &, not ==, because many rows carry more than one. A flags value of
// 0 is a plain item, visible and enabled.
constexpr uint32_t M = kCmdMenu, H = kCmdHidden, D = kCmdDisabled, C = kCmdCheckable, R = kCmdRadio,
                   X = kCmdRemoved, S = kCmdSeparator, P = kCmdPopup;

// A menu has to stand before the items that name it as parent, and the order of the rows is the
// order in the menu. Rows sharing a handler are told apart by their tag: ILayerClick and
// ILayerVisibilityClick use tags 1 to 7, in the same order as the layerVisible slots that
// EdDrawing.cpp reads, so renumbering one side breaks the other. Shortcuts are not unique keys:
// Ctrl+S belongs to both ISaveMap and mnSaveAll, and F2 to both ITerrainLayer and mnSaveModule.
// Captions and object names differ, so look entries up by name.
const std::vector<TEdCommand> kTable = {
    // Files
    {"", "IFiles", "&Files", "", 0, M, "-"},
    {"IFiles", "INewMap", "&New", "Ctrl+N", 0, H | D, ""},
    {"IFiles", "IWinSearch", "Search", "", 0, H, ""},
    {"IFiles", "IOpenMission", "&Open", "Ctrl+O", 0, 0, ""},
    {"IFiles", "IRestartMission", "&Restart", "Ctrl+T", 0, 0, ""},
    {"IFiles", "Wizard1", "Wizard", "", 0, 0, ""},
    {"IFiles", "N1", "-", "", 0, S, "-"},
    {"IFiles", "ISaveMap", "&Save", "Ctrl+S", 0, 0, ""},
    {"IFiles", "ISaveMapAs", "Save &As", "Ctrl+Shift+S", 0, 0, ""},
    {"IFiles", "ISaveAMapCopy", "Save a Cop&y", "Ctrl+Alt+S", 0, 0, ""},
    {"IFiles", "ISaveFinal", "ISaveFinal", "", 0, X, ""},
    {"IFiles", "IWinSaveasMultiplayer", "IWinSaveasMultiplayer", "", 0, X, ""},
    {"IFiles", "ISaveAsSkirmish", "ISaveAsSkirmish", "", 0, X, ""},
    {"IFiles", "ICreateBackup", "Create &Backup", "Ctrl+B", 0, 0, ""},
    {"IFiles", "N2", "-", "", 0, S | X, "-"},
    {"IFiles", "ISaveGame", "ISaveGame", "", 0, X, ""},
    {"IFiles", "ILoadGame", "ILoadGame", "", 0, X, ""},
    {"IFiles", "N3", "-", "", 0, S, "-"},
    {"IFiles", "IMapPreferences", "&Map  Preferences", "Ctrl+J", 0, 0, ""},
    {"IFiles", "IEditorPreferences", "&Editor Preferences", "Ctrl+Shift+J", 0, 0, ""},
    {"IFiles", "IWinResize", "Resize map", "", 0, 0, ""},
    {"IFiles", "N4", "-", "", 0, S, "-"},
    {"IFiles", "ExportGroundBitmap1", "Export Ground B&itmap", "Ctrl+Shift+R", 0, 0, ""},
    {"IFiles", "IExportBitmaps", "Export &Bitmaps", "Ctrl+Shift+B", 0, 0, ""},
    {"IFiles", "ExportWaterHeightMap1", "Export &Water Height Map", "Ctrl+Shift+W", 0, 0, ""},
    {"IFiles", "IExportHeightMap", "Export &Height Map", "Ctrl+Shift+H", 0, 0, ""},
    {"IFiles", "ExportWaterImageBin", "Export Water Image as bin", "", 0, 0, ""},
    {"IFiles", "ExportGroundEnv", "Export Ground Env", "", 0, 0, ""},
    {"IFiles", "xxxx1", "Export map visual", "", 0, 0, ""},
    {"IFiles", "exportvehicles1", "export vehicles", "", 0, 0, ""},
    {"IFiles", "N5", "-", "", 0, S, "-"},
    {"IFiles", "IImportBitmaps", "Import Bit&maps", "Ctrl+Shift+M", 0, 0, ""},
    {"IFiles", "IImportWaterHeightMap", "Import W&ater Height Map", "Ctrl+Shift+A", 0, 0, ""},
    {"IFiles", "IImportWaterAnimMap", "&Import Water Anim Map", "Ctrl+Shift+N", 0, 0, ""},
    {"IFiles", "ImportWaterImageasbin1", "Import Water Image as bin", "", 0, 0, ""},
    {"IFiles", "ImportGBI1", "Import GBI", "", 0, 0, ""},
    {"IFiles", "N6", "-", "", 0, S, "-"},
    {"IFiles", "IExit", "E&xit ZK", "Alt+X", 0, 0, ""},
    // Testing
    {"", "Testing1", "&Testing", "", 0, M, "-"},
    {"Testing1", "Difficulty1", "&Difficulty", "", 0, M, "IDifficultyClick"},
    {"Difficulty1", "IAdventurer", "&Adventurer (Easy)", "", 1, C | R, "IDifficultyLevelClick"},
    {"Difficulty1", "ICommander", "&Commander (Medium)", "", 2, C | R, "IDifficultyLevelClick"},
    {"Difficulty1", "IMasterStrategist", "&Master Strategist (Hard)", "", 3, C | R, "IDifficultyLevelClick"},
    {"Testing1", "ICampaign", "&Campaign", "", 0, M, "ICampaignClick"},
    {"ICampaign", "IAmCampaign", "&American", "", 0, C | R, ""},
    {"ICampaign", "IArCampaign", "Ara&bian", "", 0, C | R, ""},
    {"ICampaign", "IRuCampaign", "&Russian", "", 0, C | R, ""},
    {"Testing1", "Profile1", "&Profile", "", 0, 0, ""},
    {"Testing1", "IOpenCampSave", "&Open Campaign Save", "", 0, 0, ""},
    {"Testing1", "IWinAddComment", "IWinAddComment", "", 0, X, ""},
    {"Testing1", "IWinAddCommentDes", "IWinAddCommentDes", "", 0, X, ""},
    // Mode
    {"", "IMode", "&Mode", "", 0, M, "-"},
    {"IMode", "IGameMode", "Gam&e Mode", "Ctrl+E", 0, 0, ""},
    {"IMode", "IHideMenu", "IHideMenu", "", 0, X, ""},
    {"IMode", "N7", "-", "", 0, S | X, "-"},
    {"IMode", "IReplay", "IReplay", "", 0, X, ""},
    {"IMode", "IRecord", "IRecord", "", 0, X, ""},
    {"IMode", "IAppend", "IAppend", "", 0, X, ""},
    {"IMode", "INormalMode", "INormalMode", "", 0, X, ""},
    {"IMode", "N8", "-", "", 0, S | X, "-"},
    {"IMode", "IInsertCustom", "IInsertCustom", "", 0, X, ""},
    {"IMode", "IInsertSound", "IInsertSound", "", 0, X, ""},
    {"IMode", "IInsertMsg", "IInsertMsg", "", 0, X, ""},
    {"IMode", "ISkipToEnd", "ISkipToEnd", "", 0, X, ""},
    {"IMode", "IStepForward", "IStepForward", "", 0, X, ""},
    {"IMode", "IPause", "IPause", "", 0, X, ""},
    // Edit
    {"", "IEdit", "&Edit", "", 0, M, "-"},
    {"IEdit", "IUndo", "&Undo", "Alt+Backspace", 0, 0, ""},
    {"IEdit", "IRedo", "&Redo", "Shift+Alt+Backspace", 0, 0, ""},
    {"IEdit", "IUndoInLayer", "IUndoInLayer", "", 0, X, ""},
    // Selection
    {"", "ISelection", "&Selection", "", 0, M, "ISelectionClick"},
    {"ISelection", "ISelectAll", "&All", "Ctrl+A", 0, 0, ""},
    {"ISelection", "ISelectNone", "&None", "Ctrl+D", 0, 0, ""},
    {"ISelection", "IInvertSelection", "&Invert", "Ctrl+Shift+I", 0, 0, ""},
    {"ISelection", "IExpandSelection", "&Expand", "Ctrl+Shift+E", 0, 0, ""},
    {"ISelection", "IContractSelection", "&Contract", "Ctrl+Shift+C", 0, 0, ""},
    {"ISelection", "IHideSelection", "&Hide", "Ctrl+H", 0, 0, ""},
    {"ISelection", "ISetUnreachable", "&Set unreachable", "", 0, 0, ""},
    {"ISelection", "IUnsetUnreachable", "Set &reachable", "", 0, 0, ""},
    {"ISelection", "N9", "-", "", 0, S | X, "-"},
    {"ISelection", "IApplyToSelected", "IApplyToSelected", "", 0, X, ""},
    {"ISelection", "N10", "-", "", 0, S | X, "-"},
    {"ISelection", "ICopy", "ICopy", "", 0, X, ""},
    {"ISelection", "IPaste", "IPaste", "", 0, X, ""},
    {"ISelection", "IPasteMode", "IPasteMode", "", 0, X, ""},
    // Tools
    {"", "ITools", "&Tools", "", 0, M, "-"},
    {"ITools", "IHandSelection", "&Hand Selection", "", 0, C, ""},
    {"ITools", "ILassoSelection", "&Lasso Selection", "", 0, C, ""},
    {"ITools", "IMoveSelection", "Mo&ve Selection", "", 0, C, ""},
    {"ITools", "IMagicWandSelection", "Magic &Wand Selection", "", 0, C, ""},
    {"ITools", "ICreateUnit", "Create &Unit", "", 0, C, ""},
    {"ITools", "ICreateEnv", "Create &Enviroment", "", 0, C, ""},
    {"ITools", "IGrassTool", "&Grass Tool", "", 0, C, ""},
    {"ITools", "IWoodTool", "IWoodTool", "", 0, X, ""},
    {"ITools", "IWayTool", "IWayTool", "", 0, X, ""},
    // Layers
    {"", "ILayers", "&Layers", "", 0, M, "-"},
    {"ILayers", "IHeightLayer", "&Height Layer", "F1", 1, C | R, "ILayerClick"},
    {"ILayers", "ITerrainLayer", "&Terrain Layer", "F2", 2, C | R, "ILayerClick"},
    {"ILayers", "IGrassLayer", "&Grass Layer", "F3", 3, C | R, "ILayerClick"},
    {"ILayers", "IEnvLayer", "&Enviroment Layer", "F4", 4, C | R, "ILayerClick"},
    {"ILayers", "IUnitLayer", "&Unit Layer", "F5", 5, C | R, "ILayerClick"},
    {"ILayers", "IInfoLayer", "&Info Layer", "F6", 6, C | R, "ILayerClick"},
    {"ILayers", "IWaterLayer", "&Water Layer", "F7", 7, C, "ILayerClick"},
    {"ILayers", "N11", "-", "", 0, S, "-"},
    {"ILayers", "IHeightLayerVisibility", "Height Layer Visibility", "Shift+F1", 1, C, "ILayerVisibilityClick"},
    {"ILayers", "ITerrainLayerVisibility", "Terrain Layer Visibility", "Shift+F2", 2, C, "ILayerVisibilityClick"},
    {"ILayers", "IGrassLayerVisibility", "Grass Layer Visibility", "Shift+F3", 3, C, "ILayerVisibilityClick"},
    {"ILayers", "IEnvLayerVisibility", "Enviroment Layer Visibility", "Shift+F4", 4, C, "ILayerVisibilityClick"},
    {"ILayers", "IUnitLayerVisibility", "Unit Layer Visibility", "Shift+F5", 5, C, "ILayerVisibilityClick"},
    {"ILayers", "IInfoLayerVisibility", "Info Layer Visibility", "Shift+F6", 6, C, "ILayerVisibilityClick"},
    {"ILayers", "IWaterLayerVisibility", "Water Layer Visibility", "Shift+F7", 7, C, "ILayerVisibilityClick"},
    {"ILayers", "N12", "-", "", 0, S, "-"},
    {"ILayers", "IShowAll", "Show &All", "Shift+F12", 0, 0, ""},
    // Areas
    {"", "IAreas", "&Areas", "", 0, M, "-"},
    {"IAreas", "ICreateArea", "&Create New Area", "Alt+Ins", 0, 0, ""},
    {"IAreas", "IDeleteArea", "&Delete Area", "Alt+Del", 0, 0, ""},
    {"IAreas", "N13", "-", "", 0, S, "-"},
    {"IAreas", "ISelectArea", "&Select Area", "", 1, 0, "ISelectAreaClick"},
    {"IAreas", "IAddArea", "&Add Area to Selection", "Shift+End", 2, 0, "ISelectAreaClick"},
    {"IAreas", "ISubArea", "&Sub Area from Selection", "Alt+End", 3, 0, "ISelectAreaClick"},
    {"IAreas", "ICombineArea", "C&ombine Area with Selection", "Ctrl+End", 4, 0, "ISelectAreaClick"},
    {"IAreas", "N14", "-", "", 0, S, "-"},
    {"IAreas", "IModifyArea", "&Redefine Area", "", 1, 0, "ICombineWithAreaClick"},
    {"IAreas", "IAddToArea", "Add S&election to Area", "Shift+Home", 2, 0, "ICombineWithAreaClick"},
    {"IAreas", "ISubFromArea", "S&ub Selection from Area", "Alt+Home", 3, 0, "ICombineWithAreaClick"},
    {"IAreas", "ICombineWithArea", "C&ombine Selection with Area", "Ctrl+Home", 4, 0, "ICombineWithAreaClick"},
    {"IAreas", "N15", "-", "", 0, S, "-"},
    {"IAreas", "IShowAllAreas", "Sho&w All Areas", "", 0, 0, ""},
    {"IAreas", "IHideAllAreas", "&Hide All Areas", "", 0, 0, ""},
    // Modify
    {"", "IModify", "M&odify", "", 0, M, "-"},
    {"IModify", "IApplyTerraforming", "Apply &Terraforming", "Ctrl+Shift+T", 0, 0, ""},
    {"IModify", "IWinCorrWater", "Correct water &level and terrain", "", 0, 0, ""},
    {"IModify", "IWinBorderGrass", "Remove &border grass", "", 0, 0, ""},
    {"IModify", "IResetFoW", "Reset Fo&W", "", 0, 0, ""},
    {"IModify", "IResetFowGrass", "Reset FoW &grass", "", 0, 0, ""},
    {"IModify", "IResetLOS", "&Reset LoS", "", 0, 0, ""},
    {"IModify", "IWinRandomFaces", "Random Faces", "", 0, 0, ""},
    {"IModify", "IUpdateHexes", "Update hexes", "", 0, 0, ""},
    {"IModify", "Computewaterzbuffer1", "Compute water zbuffer", "", 0, 0, ""},
    {"IModify", "ISetHeightsArea", "ISetHeightsArea", "", 0, X, ""},
    {"IModify", "IClearFlowers", "IClearFlowers", "", 0, X, ""},
    {"IModify", "IClearGrassColors", "IClearGrassColors", "", 0, X, ""},
    {"IModify", "ISpecialFunction", "ISpecialFunction", "", 0, X, ""},
    {"IModify", "IMissionFixRu02", "IMissionFixRu02", "", 0, X, ""},
    {"IModify", "IMissionFixRu03", "IMissionFixRu03", "", 0, X, ""},
    {"IModify", "IMapLog", "IMapLog", "", 0, X, ""},
    {"IModify", "IAutoMapLog", "IAutoMapLog", "", 0, X, ""},
    {"IModify", "IFogTestForm", "IFogTestForm", "", 0, X, ""},
    {"IModify", "IUpdate", "IUpdate", "", 0, X, ""},
    {"IModify", "IUpdateDblLasers", "IUpdateDblLasers", "", 0, X, ""},
    // Script support: the caption is set from the script language's name at creation.
    {"", "VeskSupport1", "VE&SK Support", "", 0, M, "-"},
    {"VeskSupport1", "ListofBuildings1", "&List of Buildings", "", 0, 0, ""},
    {"VeskSupport1", "ListofCharacters1", "List of C&haracters", "", 0, 0, ""},
    {"VeskSupport1", "ListOfSources1", "List of S&ources", "", 0, 0, ""},
    {"VeskSupport1", "BasePositions1", "&Base Positions", "", 0, 0, ""},
    {"VeskSupport1", "ISetOfPoints", "&Set of Points on Ctrl+Shift+Click", "", 0, C, ""},
    // Hot commands
    {"", "IHotCommands", "&Hot Commands", "", 0, M | H, "-"},
    // View
    {"", "View1", "&View", "", 0, M, "-"},
    {"View1", "IGridVisible", "&Grid Visible", "Shift+Alt+G", 0, C, ""},
    {"View1", "IZBufferView", "&Z-Buffer View", "Shift+Alt+Z", 0, C, ""},
    {"View1", "IWinFogAllVis", "Toggle FoW all visible", "Shift+Alt+F", 0, 0, ""},
    {"View1", "IWinAllOccup", "Show all occupied", "", 0, C, ""},
    {"View1", "IWinAllWorking", "Show all working", "", 0, C, ""},
    {"View1", "N16", "-", "", 0, S, "-"},
    {"View1", "IDummyGroundMode", "&Dummy Ground Mode", "Shift+Alt+D", 0, C, ""},
    {"View1", "RenderTerrain1", "&Render Terrain", "Shift+Alt+R", 0, 0, ""},
    {"View1", "DisableG1", "Disable GBI", "", 0, 0, ""},
    {"View1", "Fogrecountmask1", "Fog recount mask", "", 0, 0, ""},
    {"View1", "zzzzzzzzz1", "Zoom", "", 0, M | X, "-"},
    {"View1", "IGenereateGroundBMP", "IGenereateGroundBMP", "", 0, X, ""},
    // Windows
    {"", "IWindows", "&Windows", "", 0, M, "IWindowsClick"},
    {"IWindows", "IBatchWindow", "IBatchWindow", "", 0, X, ""},
    {"IWindows", "N17", "-", "", 0, S | X, "-"},
    {"IWindows", "IWinVesk", "Vesk &Editor Visible", "Ctrl+Shift+`", 0, C, ""},
    {"IWindows", "IWinGrass", "&Grass Filter", "Ctrl+Shift+4", 0, C, ""},
    {"IWindows", "IWinConfigs", "&Configs Visible", "", 0, C | H, ""},
    {"IWindows", "IWinConfigsInt", "Inter. configs Visible", "Ctrl+Shift+8", 0, 0, ""},
    {"IWindows", "IWinDevelop", "&Develop Visible", "Ctrl+Shift+9", 0, C, ""},
    {"IWindows", "IWinMinimap", "Minimap Visible", "Ctrl+Shift+-", 0, C, ""},
    {"IWindows", "IWinMemStat", "Memory Status", "", 0, 0, ""},
    {"IWindows", "IWinDebug", "De&bug Visible", "Ctrl+Shift+D", 0, C, ""},
    {"IWindows", "Savewindowstate1", "Save windows configuration", "", 0, H, "-"},
    // Hidden: carries the Escape shortcut only.
    {"", "IHidden", "&Hidden", "", 0, M | H, "-"},
    {"IHidden", "IEscape", "Escape", "Esc", 0, 0, ""},
    // Mission
    {"", "IMission", "Missio&n", "", 0, M, "-"},
    {"IMission", "ISides", "ISides", "", 0, X, ""},
    {"IMission", "N18", "-", "", 0, S | X, "-"},
    {"IMission", "IGameStyle", "IGameStyle", "", 0, X, ""},
    {"IMission", "IAttitudes", "&Attitudes", "", 0, 0, ""},
    {"IMission", "ITechnologies", "&Technologies", "", 0, 0, "ITechnologiesClick"},
    {"IMission", "Restrictions1", "&Restrictions", "", 1, 0, "ITechnologiesClick"},
    // Debug: hidden, no shortcuts, no behaviour.
    {"", "IDebugMenu", "Debug", "", 0, M | H, "-"},
    {"IDebugMenu", "IWinAmIf", "Am iface", "", 0, 0, "-"},
    {"IDebugMenu", "IWinRuIf", "Ru iface", "", 0, 0, "-"},
    {"IDebugMenu", "IWinArIf", "Ar iface", "", 0, 0, "-"},
    {"IDebugMenu", "IWinGameSearch", "IWinGameSearch", "", 0, 0, "-"},
    {"IDebugMenu", "IWinAStarSearch", "IWinAStarSearch", "", 0, 0, "-"},
    {"IDebugMenu", "IWinGiveTask", "Dej task", "", 0, 0, "-"},
    // Help
    {"", "Help1", "Help", "", 0, M, "-"},
    {"Help1", "About1", "About", "", 0, 0, ""},
    // The popup menus the script window copies.
    {"", "HEditMenuCommands", "Commands", "", 0, M | P, "-"},
    {"HEditMenuCommands", "IRun", "&Run", "F9", 0, 0, ""},
    {"HEditMenuCommands", "ICompile", "&Compile", "Ctrl+F9", 0, 0, ""},
    {"HEditMenuCommands", "ITrace", "&Trace", "F8", 0, 0, ""},
    {"HEditMenuCommands", "IProgramReset", "&Program Reset", "Ctrl+F2", 0, 0, ""},
    {"HEditMenuCommands", "IFocusHex", "&Focus hex", "Ctrl+H", 0, 0, ""},
    {"", "HEditMenuFile", "File", "", 0, M | P, "-"},
    {"HEditMenuFile", "mnNewModule", "&New module", "", 0, 0, ""},
    {"HEditMenuFile", "mnRenameModule", "&Rename module", "", 0, 0, ""},
    {"HEditMenuFile", "N19", "-", "", 0, S, "-"},
    {"HEditMenuFile", "mnSaveModule", "&Save Module", "F2", 0, 0, ""},
    {"HEditMenuFile", "mnSaveAll", "Save &All", "Ctrl+S", 0, 0, ""},
    {"HEditMenuFile", "N20", "-", "", 0, S, "-"},
    {"HEditMenuFile", "mnRemoveModule", "Remove Module", "", 0, 0, ""},
};

// The order in which creation removes the declared items.
const char* const kRemovalOrder[] = {
    "ISaveFinal", "IWinSaveasMultiplayer", "ISaveAsSkirmish", "N2", "ISaveGame", "ILoadGame",
    "IWinAddComment", "IWinAddCommentDes",
    "IHideMenu", "N7", "IReplay", "IRecord", "IAppend", "INormalMode", "N8", "IInsertCustom", "IInsertSound",
    "IInsertMsg", "ISkipToEnd", "IStepForward", "IPause",
    "IUndoInLayer",
    "N9", "IApplyToSelected", "N10", "ICopy", "IPaste", "IPasteMode",
    "IWoodTool", "IWayTool",
    "ISetHeightsArea", "IClearFlowers", "IClearGrassColors", "ISpecialFunction", "IMissionFixRu02",
    "IMissionFixRu03", "IMapLog", "IAutoMapLog", "IFogTestForm", "IUpdate", "IUpdateDblLasers",
    "zzzzzzzzz1", "IGenereateGroundBMP",
    "IBatchWindow", "N17",
    "ISides", "N18", "IGameStyle"};

}  // namespace

// Returned by reference, so addresses taken from it agree with those FindEditorCommand returns.
// The table is filled during the program's static initialisation; a static object in another
// source file must not rely on it from its own constructor, as the order between source files is
// not fixed.
const std::vector<TEdCommand>& EditorCommandTable() { return kTable; }

// Compares the whole object name, with case, going through the table from the top; the first match
// wins, so a second entry with the same name could not be reached. The name is the second field,
// not the caption: "ISaveMap" is found, "&Save" is not. An empty name gives null, as no entry has
// one, which means that following parent names upwards ends in null once the menu bar's "" is
// reached. Callers have to check for null before they use the result.
const TEdCommand* FindEditorCommand(const std::string& name) {
  // The loop variable has to be a reference. With a copy, the address returned below would belong
  // to a local that is gone when the function ends, instead of to the entry in the table.
  for (const auto& c : kTable)
    if (name == c.name) return &c;
  // Reached after a full pass without a match, for instance for a misspelt name; the table is
  // small enough that this linear search needs no index beside it.
  return nullptr;
}

// The names in kRemovalOrder decide the result; the kCmdRemoved flag is not looked at here. The
// two describe the same set, so a change to one needs the same change in the other: an item given
// X in the table but left out of the list would not be returned, and a listed item without X would
// be. Within the list the names follow table order, from ISaveFinal under Files down to IGameStyle
// under Mission, and the result keeps that order.
std::vector<const TEdCommand*> RemovedCommands() {
  std::vector<const TEdCommand*> out;
  // A name without an entry is passed over silently, so renaming an item in the table without
  // renaming it here shortens the result and raises no error. The caller can rely on the result
  // holding no null pointers.
  for (const char* n : kRemovalOrder)
    if (const TEdCommand* c = FindEditorCommand(n)) out.push_back(c);
  return out;
}

// Three cases, by the handler field. INewMap has "" and gives "INewMapClick"; IHeightLayer names
// "ILayerClick" and gives just that, as the other layer items do; the IFiles menu has "-" and
// gives an empty string. Flags play no part, so hidden, disabled and removed entries get a name
// too: ISaveFinal, though taken out of its menu, still gives "ISaveFinalClick". An empty result
// means there is nothing to connect, and a caller should test for it before looking a handler up.
std::string CommandHandlerName(const TEdCommand& command) {
  // Made a string so that the comparison below is by characters; comparing the raw pointer with
  // "-" would compare addresses. The field must not be null, which is why entries without a
  // handler of their own hold "" or "-".
  const std::string h = command.handler;
  // Without this case the dash would be returned at the end as if it were a handler's name.
  // Separators, menus that only open and the items of the Debug menu come this way.
  if (h == "-") return {};
  // The name is built from the object name, so renaming an item in the table also changes the
  // handler it asks for, and the code that supplies handlers has to follow.
  if (h.empty()) return std::string(command.name) + "Click";
  return h;
}

}  // namespace zk::ed
