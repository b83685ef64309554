// The editor program driven by its scripts: the start-up with its mod choice, the windows in their
// order, the settings across two starts, the command table and the driver's own errors.
#include <regex>

#include "tests/editor/EditorPlay.h"

namespace zk::test {
namespace {

// Plays scripts against the editor and judges each run by its exit code, its output, the files it
// leaves and the settings it stores. A test may first lay out mods with MakeMod, then hands Play a
// script; `tree` lines in it write the widgets to a text file, which the test fetches with Read
// and searches. The start-up path depends on the mods: with none the creation window comes first,
// otherwise the selection window, and the main window follows only after LaunchButton. Scripts
// therefore wait for a window before using it.
class EditorPlay : public TEditorPlayTest {};

// The top-level windows of a tree file, in order.
std::vector<std::string> Windows(const std::string& tree) {
  // Child widgets are indented, so a line that starts at the margin is a window, and its text up
  // to the first blank is the name: "FEdMain TFEdMain ..." gives FEdMain. A line without a blank
  // is kept whole, since find then returns npos.
  std::vector<std::string> out;
  std::istringstream in(tree);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != ' ') out.push_back(line.substr(0, line.find(' ')));
  return out;
}

TEST_F(EditorPlay, FirstStartMakesAModSelectsItAndCreatesEveryWindowInOrder) {
  int code = 0;
  // The wait for Grass in CBInfoTerrain comes before the second tree, because the checks below
  // need the loaded ground types in the list.
  const std::string out = Play(
      "await FrmCreateMod\ntree before.txt\nclick Button1\nawait LaunchButton\nclick LaunchButton\nawait FEdMain\nawait-text CBInfoTerrain Grass\ntree tree.txt\n"
      "shot main.png\n",
      code, "--size 1024x768");
  ASSERT_EQ(code, 0) << out;
  // Before any mod exists the creation window is shown first.
  EXPECT_TRUE(std::regex_search(Read("before.txt"), std::regex("FrmCreateMod TFrmCreateMod [0-9,]+ [0-9x]+ visible")));
  const std::string ini = Read("game/mods/MyMod.ini");
  EXPECT_NE(ini.find("Mod=MyMod"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Mod_Ver=1.0"), std::string::npos);
  EXPECT_NE(ini.find("Req_Ver=1.10"), std::string::npos);
  EXPECT_NE(ini.find("Multi_Name="), std::string::npos);
  // No music was chosen, so its key is left out altogether, unlike Multi_Name, which is written
  // with an empty value.
  EXPECT_EQ(ini.find("Mod_Music"), std::string::npos);
  for (const char* sub : {"Missions/__AM", "Missions/__AR", "Missions/__RU", "Missions/_Multiplayer"})
    EXPECT_TRUE(std::filesystem::is_directory(game_ / "mods" / "MyMod" / sub)) << sub;
  const std::string tree = Read("tree.txt");
  // The order is part of the check. FrmCreateMod is still listed after its work is done; of the
  // windows used during start-up only the selection window is missing.
  const std::vector<std::string> expected = {
      "FrmCreateMod", "FrmWizard", "FrmIdentify", "FEdMain", "FGallery", "FGrassFilter", "FNewMap", "FQuery",
      "FConfigs", "FOptions", "FOpenMission", "FTech", "FAttitudes", "FExportBmp", "FMinimap", "FDebug", "FWind",
      "FDevelop", "FMapOpt", "FConfigsInt", "FEdConfCond", "FEdConfAct", "FProgress", "FCampSave", "FGrassBrush",
      "FEditValue", "FEdAsk", "FCampSaveInspect", "FHEdit"};
  // No window stands as a stand-in for one not built.
  EXPECT_EQ(tree.find("This window is not available"), std::string::npos);
  EXPECT_EQ(Windows(tree), expected) << tree;
  // The selection window is freed once the mod is chosen; the caption names the mod and no map.
  EXPECT_EQ(tree.find("FrmSelectMod"), std::string::npos);
  EXPECT_NE(tree.find("FEdMain TFEdMain"), std::string::npos);
  // The text breaks off before the profile's name and the next check resumes after the campaign,
  // so neither name is fixed by this test.
  EXPECT_NE(tree.find("\" Brenmark Ed v2.3 - [Mod: MyMod Profile: "), std::string::npos) << tree;
  EXPECT_NE(tree.find("medium: No Map Loaded]\""), std::string::npos) << tree;
  // Without a mission the map commands are off and the mission menus hidden.
  EXPECT_NE(tree.find("ISaveMap QAction visible disabled \"&Save\" Ctrl+S"), std::string::npos) << tree;
  EXPECT_NE(tree.find("ToolHand QToolButton"), std::string::npos);
  // The tool is shown but cannot be used: "visible disabled" is required together, while its place
  // and size may be anything.
  EXPECT_TRUE(std::regex_search(tree, std::regex("ToolHand QToolButton [0-9,]+ [0-9x]+ visible disabled")));
  // The two leading blanks tie the name to the start of an indented line's text, so a longer name
  // that merely ends in View1 does not match.
  for (const char* menu : {"Testing1", "View1", "IMission", "VeskSupport1", "IEdit", "ITools"})
    EXPECT_NE(tree.find(std::string("  ") + menu + " QMenu hidden"), std::string::npos) << menu;
  // The game data is loaded: the selection panel lists the rule tables' ground types.
  EXPECT_TRUE(std::regex_search(tree, std::regex("CBInfoTerrain QComboBox [0-9,]+ [0-9x]+ visible disabled \"[^\"]+\"")))
      << tree;
  EXPECT_NE(tree.find("ErrorBar QLabel"), std::string::npos);
  EXPECT_NE(tree.find("\"Last Error: None\""), std::string::npos);
  EXPECT_NE(out.find("shot main.png 1024x768"), std::string::npos) << out;
}

TEST_F(EditorPlay, AShortNameIsCleanedOfBadAndPathCharactersBeforeTheModIsMade) {
  int code = 0;
  // `answer OK` stands before the click whose message it answers. The first click only puts the
  // cleaned name into DirEdit, where the script waits for it; the second click creates the mod.
  // "../My Mod!.x" loses its dots, slash, blank and exclamation mark and becomes MyModx.
  const std::string out = Play(
      "await DirEdit\nset DirEdit ../My Mod!.x\nanswer OK\nclick Button1\nawait-text DirEdit MyModx\ntree cleaned.txt\n"
      "click Button1\nawait-gone FrmCreateMod\nawait FrmSelectMod\nclick Button1\n",
      code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(Read("cleaned.txt").find("DirEdit QLineEdit"), std::string::npos);
  EXPECT_NE(Read("cleaned.txt").find("\"MyModx\""), std::string::npos) << Read("cleaned.txt");
  EXPECT_TRUE(std::filesystem::is_directory(game_ / "mods" / "MyModx" / "Missions"));
  // Taken as a path, the name would have led out of the mods folder: to the game folder from mods,
  // or one folder higher from the game folder. Both places are looked at.
  EXPECT_FALSE(std::filesystem::exists(game_ / "My Mod!.x"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "My Mod!.x"));
}

TEST_F(EditorPlay, AnExistingModFolderIsRefusedAndLeftAlone) {
  MakeMod("Old", "Old mod");
  // A file of the user's own in the folder shows later whether its content was touched.
  std::ofstream(game_ / "mods" / "Old" / "keep.txt") << "mine";
  int code2 = 0;
  // After the refusal Button2 leaves the creation window and Button1 of the selection window ends
  // the editor, so the run finishes without launching a mod.
  const std::string out2 = Play(
      "await CreateModButton\nclick CreateModButton\nawait DirEdit\nset DirEdit Old\nclick Button1\n"
      "await-text qt_msgbox_label Invalid Short Name\ntree refused.txt\nanswer OK\nawait-gone qt_msgbox_label\nclick Button2\n"
      "await-gone FrmCreateMod\nclick Button1\n",
      code2);
  ASSERT_EQ(code2, 0) << out2;
  EXPECT_NE(Read("refused.txt").find("\"Invalid Short Name\""), std::string::npos) << Read("refused.txt");
  EXPECT_EQ(Read("game/mods/Old/keep.txt"), "mine");
  EXPECT_NE(Read("game/mods/Old.ini").find("Mod=Old mod"), std::string::npos);
  // Creating a mod makes this subfolder, so its absence shows that the new tree was not laid into
  // the old folder.
  EXPECT_FALSE(std::filesystem::exists(game_ / "mods" / "Old" / "Missions" / "__AM"));
}

TEST_F(EditorPlay, CloseEditorEndsTheProgramBeforeTheMainWindow) {
  // The empty title makes Alpha fall back to MOD 0: places count from 0, and it is the first of
  // the two.
  MakeMod("Alpha", "");
  MakeMod("Beta", "Beta mod");
  int code = 0;
  const std::string out = Play("await FrmSelectMod\ntree select.txt\nclick Button1\n", code);
  EXPECT_EQ(code, 0) << out;
  const std::string select = Read("select.txt");
  // A mod without a title is listed by its place.
  EXPECT_NE(select.find("ModBox QComboBox"), std::string::npos);
  EXPECT_NE(select.find("\"MOD 0\""), std::string::npos) << select;
  EXPECT_EQ(select.find("FEdMain"), std::string::npos);
  // A stored width would mean that the main window had been opened after all.
  EXPECT_EQ(StoredSettings().find("FEdMainWidth"), std::string::npos);
}

TEST_F(EditorPlay, TheWindowAndTheSettingsAreStoredAndRestoredAcrossTwoStarts) {
  MakeMod("Alpha", "Alpha");
  int code = 0;
  std::string out = Play("await LaunchButton\nclick LaunchButton\nawait FEdMain\nmenu Files|Exit ZK\n", code,
                         "--size 1000x700");
  ASSERT_EQ(code, 0) << out;
  const std::string stored = StoredSettings();
  EXPECT_NE(stored.find("FEdMainWidth=1000"), std::string::npos) << stored;
  EXPECT_NE(stored.find("FEdMainHeight=700"), std::string::npos) << stored;
  EXPECT_NE(stored.find("game_difficulty=2"), std::string::npos) << stored;
  EXPECT_NE(stored.find("akt_camp=Am"), std::string::npos) << stored;
  EXPECT_NE(stored.find("last_map="), std::string::npos) << stored;
  EXPECT_NE(stored.find("profile="), std::string::npos) << stored;
  // No --size this time: 1000x700 can come only from what the first run stored.
  out = Play("await LaunchButton\nclick LaunchButton\nawait FEdMain\ntree second.txt\n", code);
  ASSERT_EQ(code, 0) << out;
  // The position may be negative and is not compared; only the size and the visible state are.
  EXPECT_TRUE(std::regex_search(Read("second.txt"), std::regex("FEdMain TFEdMain -?[0-9]+,-?[0-9]+ 1000x700 visible")))
      << Read("second.txt").substr(0, 200);
}

// Every item of the command table with its caption and shortcut, as the user finds it.
TEST_F(EditorPlay, TheCommandTableHasEveryItemWithItsCaptionAndShortcut) {
  MakeMod("Alpha", "Alpha");
  int code = 0;
  // The editor starts in game mode and its first pass enters edit mode; the view statistics on the
  // status line come from edit-mode passes only.
  const std::string out =
      Play("await LaunchButton\nclick LaunchButton\nawait FEdMain\nawait-text StatusBar1 fps\ntree tree.txt\n", code);
  ASSERT_EQ(code, 0) << out;
  const std::string tree = Read("tree.txt");
  // Captions are compared letter for letter, with the & of the access key and doubled blanks such
  // as in "&Map  Preferences"; the tree writes them as they are.
  const struct {
    const char* name;
    const char* caption;
    // Empty for an item without a shortcut.
    const char* shortcut;
  } kItems[] = {
      {"IOpenMission", "&Open", "Ctrl+O"}, {"IRestartMission", "&Restart", "Ctrl+T"}, {"Wizard1", "Wizard", ""},
      {"ISaveMap", "&Save", "Ctrl+S"}, {"ISaveMapAs", "Save &As", "Ctrl+Shift+S"},
      {"ISaveAMapCopy", "Save a Cop&y", "Ctrl+Alt+S"}, {"ICreateBackup", "Create &Backup", "Ctrl+B"},
      {"IMapPreferences", "&Map  Preferences", "Ctrl+J"}, {"IEditorPreferences", "&Editor Preferences", "Ctrl+Shift+J"},
      {"IWinResize", "Resize map", ""}, {"ExportGroundBitmap1", "Export Ground B&itmap", "Ctrl+Shift+R"},
      {"IExportBitmaps", "Export &Bitmaps", "Ctrl+Shift+B"},
      {"ExportWaterHeightMap1", "Export &Water Height Map", "Ctrl+Shift+W"},
      {"IExportHeightMap", "Export &Height Map", "Ctrl+Shift+H"}, {"ExportWaterImageBin", "Export Water Image as bin", ""},
      {"ExportGroundEnv", "Export Ground Env", ""}, {"xxxx1", "Export map visual", ""},
      {"exportvehicles1", "export vehicles", ""}, {"IImportBitmaps", "Import Bit&maps", "Ctrl+Shift+M"},
      {"IImportWaterHeightMap", "Import W&ater Height Map", "Ctrl+Shift+A"},
      {"IImportWaterAnimMap", "&Import Water Anim Map", "Ctrl+Shift+N"},
      {"ImportWaterImageasbin1", "Import Water Image as bin", ""}, {"ImportGBI1", "Import GBI", ""},
      {"IExit", "E&xit ZK", "Alt+X"}, {"IAdventurer", "&Adventurer (Easy)", ""},
      {"ICommander", "&Commander (Medium)", ""}, {"IMasterStrategist", "&Master Strategist (Hard)", ""},
      {"IAmCampaign", "&American", ""}, {"IArCampaign", "Ara&bian", ""}, {"IRuCampaign", "&Russian", ""},
      {"Profile1", "&Profile", ""}, {"IOpenCampSave", "&Open Campaign Save", ""},
      {"IGameMode", "Go to Gam&e Mode", "Ctrl+E"}, {"IUndo", "&Undo", "Alt+Backspace"},
      {"IRedo", "&Redo", "Alt+Shift+Backspace"}, {"ISelectAll", "&All", "Ctrl+A"}, {"ISelectNone", "&None", "Ctrl+D"},
      {"IInvertSelection", "&Invert", "Ctrl+Shift+I"}, {"IExpandSelection", "&Expand", "Ctrl+Shift+E"},
      {"IContractSelection", "&Contract", "Ctrl+Shift+C"}, {"IHideSelection", "&Hide", "Ctrl+H"},
      {"ISetUnreachable", "&Set unreachable", ""}, {"IUnsetUnreachable", "Set &reachable", ""},
      {"IHandSelection", "&Hand Selection", ""}, {"ILassoSelection", "&Lasso Selection", ""},
      {"IMoveSelection", "Mo&ve Selection", ""}, {"IMagicWandSelection", "Magic &Wand Selection", ""},
      {"ICreateUnit", "Create &Unit", ""}, {"ICreateEnv", "Create &Enviroment", ""}, {"IGrassTool", "&Grass Tool", ""},
      {"IHeightLayer", "&Height Layer", "F1"}, {"ITerrainLayer", "&Terrain Layer", "F2"},
      {"IGrassLayer", "&Grass Layer", "F3"}, {"IEnvLayer", "&Enviroment Layer", "F4"}, {"IUnitLayer", "&Unit Layer", "F5"},
      {"IInfoLayer", "&Info Layer", "F6"}, {"IWaterLayer", "&Water Layer", "F7"},
      {"IHeightLayerVisibility", "Height Layer Visibility", "Shift+F1"},
      {"ITerrainLayerVisibility", "Terrain Layer Visibility", "Shift+F2"},
      {"IGrassLayerVisibility", "Grass Layer Visibility", "Shift+F3"},
      {"IEnvLayerVisibility", "Enviroment Layer Visibility", "Shift+F4"},
      {"IUnitLayerVisibility", "Unit Layer Visibility", "Shift+F5"},
      {"IInfoLayerVisibility", "Info Layer Visibility", "Shift+F6"},
      {"IWaterLayerVisibility", "Water Layer Visibility", "Shift+F7"}, {"IShowAll", "Show &All", "Shift+F12"},
      {"ICreateArea", "&Create New Area", "Alt+Ins"}, {"IDeleteArea", "&Delete Area", "Alt+Del"},
      {"ISelectArea", "&Select Area", ""}, {"IAddArea", "&Add Area to Selection", "Shift+End"},
      {"ISubArea", "&Sub Area from Selection", "Alt+End"}, {"ICombineArea", "C&ombine Area with Selection", "Ctrl+End"},
      {"IModifyArea", "&Redefine Area", ""}, {"IAddToArea", "Add S&election to Area", "Shift+Home"},
      {"ISubFromArea", "S&ub Selection from Area", "Alt+Home"},
      {"ICombineWithArea", "C&ombine Selection with Area", "Ctrl+Home"}, {"IShowAllAreas", "Sho&w All Areas", ""},
      {"IHideAllAreas", "&Hide All Areas", ""}, {"IApplyTerraforming", "Apply &Terraforming", "Ctrl+Shift+T"},
      {"IWinCorrWater", "Correct water &level and terrain", ""}, {"IWinBorderGrass", "Remove &border grass", ""},
      {"IResetFoW", "Reset Fo&W", ""}, {"IResetFowGrass", "Reset FoW &grass", ""}, {"IResetLOS", "&Reset LoS", ""},
      {"IWinRandomFaces", "Random Faces", ""}, {"IUpdateHexes", "Update hexes", ""},
      {"Computewaterzbuffer1", "Compute water zbuffer", ""}, {"ListofBuildings1", "&List of Buildings", ""},
      {"ListofCharacters1", "List of C&haracters", ""}, {"ListOfSources1", "List of S&ources", ""},
      {"BasePositions1", "&Base Positions", ""}, {"ISetOfPoints", "&Set of Points on Ctrl+Shift+Click", ""},
      {"IGridVisible", "&Grid Visible", "Alt+Shift+G"}, {"IZBufferView", "&Z-Buffer View", "Alt+Shift+Z"},
      {"IWinFogAllVis", "Toggle FoW all visible", "Alt+Shift+F"}, {"IWinAllOccup", "Show all occupied", ""},
      {"IWinAllWorking", "Show all working", ""}, {"IDummyGroundMode", "&Dummy Ground Mode", "Alt+Shift+D"},
      {"RenderTerrain1", "&Render Terrain", "Alt+Shift+R"}, {"DisableG1", "Disable GBI", ""},
      {"Fogrecountmask1", "Fog recount mask", ""}, {"IWinVesk", "Vesk &Editor Visible", "Ctrl+Shift+`"},
      {"IWinGrass", "&Grass Filter", "Ctrl+Shift+4"}, {"IWinConfigs", "&Configs Visible", ""},
      {"IWinConfigsInt", "Inter. configs Visible", "Ctrl+Shift+8"}, {"IWinDevelop", "&Develop Visible", "Ctrl+Shift+9"},
      {"IWinMinimap", "Minimap Visible", "Ctrl+Shift+-"}, {"IWinMemStat", "Memory Status", ""},
      {"IWinDebug", "De&bug Visible", "Ctrl+Shift+D"}, {"IEscape", "Escape", "Esc"}, {"IAttitudes", "&Attitudes", ""},
      {"ITechnologies", "&Technologies", ""}, {"Restrictions1", "&Restrictions", ""}, {"About1", "About", ""},
  };
  for (const auto& item : kItems) {
    std::string want = std::string(item.name) + " QAction ";
    // The blanks before and the type after the name make it exact: looking for ISaveMap cannot
    // stop at ISaveMapAs.
    const size_t at = tree.find("  " + want);
    ASSERT_NE(at, std::string::npos) << item.name;
    // On a last line without a line break find gives npos, and substr then simply takes the rest.
    const std::string line = tree.substr(at, tree.find('\n', at) - at);
    std::string tail = std::string("\"") + item.caption + "\"";
    if (*item.shortcut) tail += std::string(" ") + item.shortcut;
    // Only the end of the line is compared, so place and state may differ. An item without a
    // shortcut must end at its closing quote, so an unexpected shortcut fails as well.
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  }
  // The items creation removes are gone; the hidden menus stay hidden.
  for (const char* gone : {"ISaveFinal", "ISaveGame", "IReplay", "IUndoInLayer", "ICopy", "IWoodTool", "IUpdate ",
                           "zzzzzzzzz1", "IBatchWindow", "IGameStyle"})
    EXPECT_EQ(tree.find(std::string("  ") + gone + (std::string(gone).back() == ' ' ? "" : " ")), std::string::npos)
        << gone;
  for (const char* hidden : {"IHotCommands", "IHidden", "IDebugMenu"})
    EXPECT_NE(tree.find(std::string("  ") + hidden + " QMenu hidden"), std::string::npos) << hidden;
  // A hidden and disabled item keeps its entry, caption and shortcut, unlike the removed ones,
  // which leave no line.
  EXPECT_NE(tree.find("INewMap QAction hidden disabled \"&New\" Ctrl+N"), std::string::npos);
}

TEST_F(EditorPlay, ReportsABadLineWithItsNumber) {
  int code = 0;
  // The lines of the other windows too: a table's cell takes a name and two numbers, a menu of
  // another window a name and a path, a typed line a text.
  const std::string out = Play(
      "wait 10\nfly away\nclick\nhex 1 x\nkey\ncell StringGrid 1\nmenu-in FHEdit\nline\ncell StringGrid a 2\n", code);
  // All eight faults come out of one run, so the script is checked as a whole and not only up to
  // its first bad line.
  EXPECT_EQ(code, 1);
  // The valid first line shows that the count starts at 1: the bad line after it is reported as 2.
  EXPECT_NE(out.find(":2: unknown line \"fly\""), std::string::npos) << out;
  EXPECT_NE(out.find(":3: \"click\" takes"), std::string::npos) << out;
  EXPECT_NE(out.find(":4: \"x\" is not a number"), std::string::npos) << out;
  EXPECT_NE(out.find(":5: \"key\" takes"), std::string::npos) << out;
  EXPECT_NE(out.find(":6: \"cell\" takes 3 argument(s)"), std::string::npos) << out;
  EXPECT_NE(out.find(":7: \"menu-in\" takes 2 to 99 argument(s)"), std::string::npos) << out;
  EXPECT_NE(out.find(":8: \"line\" needs a text"), std::string::npos) << out;
  EXPECT_NE(out.find(":9: \"a\" is not a number"), std::string::npos) << out;
}

TEST_F(EditorPlay, ALineThatFailsEndsTheRunWithItsReason) {
  MakeMod("Alpha", "Alpha");
  int code = 0;
  const std::string out =
      Play("await LaunchButton\nclick LaunchButton\nawait FEdMain\nmenu Files|Save\nmenu Files|Nothing\n", code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find(":4: the menu item \"Files|Save\" is disabled"), std::string::npos) << out;
  int code2 = 0;
  const std::string out2 = Play("await LaunchButton\nclick LaunchButton\nawait FEdMain\nclick NoSuchWidget\n", code2);
  EXPECT_EQ(code2, 1);
  // A widget's name can be checked only against the windows that exist at that moment, hence an
  // error during the run and not while reading the script.
  EXPECT_NE(out2.find(":4: no widget \"NoSuchWidget\""), std::string::npos) << out2;
}

// The driver passes only what a person could do to the end: a script whose editor ends before its
// last line ran fails naming the first line that did not run; a click on a hidden widget fails; a
// script that ends with a dialog open fails at once naming it, a game form in game mode among them
// (whose loop would otherwise run on for ever).
TEST_F(EditorPlay, AScriptFailsOnLinesNeverRunHiddenWidgetsAndDialogsLeftOpen) {
  const std::string start =
      "await ModNameEdit\nset ModNameEdit Strict\nset DirEdit strict\nclick Button1\nawait LaunchButton\n"
      "click LaunchButton\nawait-text FEdMain Skirmish]\n";
  const struct {
    const char* lines;
    const char* wanted;
  } cases[] = {
      // Nothing was modified: Exit ends the editor without its question.
      {"menu Files|Exit ZK\nawait SaveChangesBox\nanswer Yes\nshot never.png\n",
       ":9: the editor ended before this line (\"await SaveChangesBox\") ran"},
      // Browse shows only for a gallery face.
      {"click ToolUnit\nclick ButBrowse\n", ":9: the widget \"ButBrowse\" is not visible"},
      {"menu Files|Map  Preferences\nawait FMapOpt\nset CBCampaign 2\n", ":10: the widget \"CBCampaign\" is not visible"},
      {"menu Files|Map  Preferences\nawait FMapOpt\n",
       ":9: the script ended with the dialog \"Map Preferences\" (FMapOpt) open"},
      // The game screen's Objectives button opens the mission's objectives.
      {"menu Mode|Go to Game Mode\nawait-ticks 20\nclick GameDisplay 230 15\nwait 500\n",
       ":11: the script ended with the dialog \"DialogForm\" open"},
  };
  for (const auto& c : cases) {
    // The start expects the creation window, which comes up by itself only without mods, so the
    // mod made by the case before has to go.
    std::filesystem::remove_all(game_ / "mods");
    int code = 0;
    // MAP=Skirmish opens the mission at launch; the last line of the start waits until the caption
    // shows its name.
    const std::string out = Play(start + c.lines, code, "MAP=Skirmish");
    EXPECT_EQ(code, 1) << c.lines << out;
    EXPECT_NE(out.find(c.wanted), std::string::npos) << c.lines << out;
  }
  // The shot follows the line that could not run, so its file must not exist after any of the
  // cases.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "never.png"));
}

// A modal dialog opened from the menu is answered by its button; the editor goes on after it.
TEST_F(EditorPlay, AModalDialogIsAnsweredAndTheEditorGoesOn) {
  MakeMod("Alpha", "Alpha");
  int code = 0;
  // An answer can be given ahead, as Accept is before the menu line that opens its dialog, or
  // while the dialog is open, as Close is after the tree and the picture were taken.
  const std::string out = Play(
      "await LaunchButton\nclick LaunchButton\nawait FEdMain\nanswer Accept\nmenu Files|Editor Preferences\n"
      "menu Help|About\nawait FrmAbout\ntree about.txt\nshot about.png FrmAbout\nanswer Close\nawait-gone FrmAbout\n"
      "tree after.txt\n",
      code);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(Read("about.txt").find("\"Version: 2.3\""), std::string::npos) << Read("about.txt");
  EXPECT_EQ(Read("after.txt").find("FrmAbout"), std::string::npos);
}

// A shortcut of the command table reaches its command: Ctrl+Shift+J opens the editor preferences,
// whose values the dialog keeps for the run.
TEST_F(EditorPlay, AShortcutOpensItsDialogAndItsValuesAreTaken) {
  MakeMod("Alpha", "Alpha");
  int code = 0;
  // The dialog is opened twice: the first time the values are set and accepted, the second time
  // the tree shows what was kept. Cancel at the end matters, because a script that stops with a
  // dialog open fails.
  const std::string out = Play(
      "await LaunchButton\nclick LaunchButton\nawait FEdMain\nkey ctrl+shift+j\nawait SEdMaxSlopeSelected\nset SEdMaxSlopeSelected 3\n"
      "set RGTerraformingMethod0 1\nclick ButAccept\nawait-gone SEdMaxSlopeSelected\nkey ctrl+shift+j\n"
      "await SEdMaxSlopeSelected\ntree options.txt\n"
      "answer Cancel\n",
      code);
  ASSERT_EQ(code, 0) << out;
  const std::string tree = Read("options.txt");
  EXPECT_TRUE(std::regex_search(tree, std::regex("SEdMaxSlopeSelected QSpinBox [0-9,]+ [0-9x]+ visible enabled \"3\""))) << tree;
  EXPECT_TRUE(std::regex_search(tree, std::regex("RGTerraformingMethod0 QRadioButton [0-9,]+ [0-9x]+ visible enabled checked"))) << tree;
  // This value was not set by the script, so it shows what an option left alone holds after the
  // others were accepted.
  EXPECT_TRUE(std::regex_search(tree, std::regex("SEdDEWDepth QSpinBox [0-9,]+ [0-9x]+ visible enabled \"8\""))) << tree;
}

}  // namespace
}  // namespace zk::test
