// The editor program: the game's engine started in the editor's way, then the editor's windows.
//   zk_editor [SWITCHES]                                  the editor for its user
//   zk_editor --play SCRIPT [--game FOLDER] [--size WxH]  the editor on Qt's offscreen platform,
//                                                         driven by the script (see EdPlay.h)
// The game folder is the program's folder, or the current folder when that one holds the game
// archive and the program's does not; --game names it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/scripting/EdCodeBin.h"
#include "editor/scripting/EdInsight.h"
#include "editor/map/EdDrawing.h"
#include "editor/map/EdGrass.h"
#include "editor/map/EdUndo.h"
#include "editor/ui/EdMapEditCommands.h"
#include "editor/ui/EdViewCommands.h"
#include "editor/ui/EdStartup.h"
#include "engine/foundation/PZerkInit.h"
#include "platform/dialog/Dialog.h"
#include "platform/display/Display.h"
#include "platform/fs/FileSystem.h"
#include "programs/game/GameStartup.h"
#include "engine/graphics/MainWindow.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/render/UWorldFrame.h"
#include "engine/ui/UButtonDefs.h"
#include "engine/ui/UDisplayHelpers.h"
#include "engine/ui/UDXControls.h"
#include "engine/ui/ULoadingForm.h"
// The editor's windows (Qt) after the game's start-up, whose hook listings use the word "slots".
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMissionCommands.h"
#include "editor/ui/EdGameMode.h"
#include "editor/ui/EdScriptSupportCommands.h"
#include "editor/ui/EdMapViewWidget.h"
#include "editor/ui/EdTabs.h"
#include "engine/world/UCreation.h"
#include "editor/ui/EdExportCommands.h"
#include "editor/ui/EdMissionDialogs.h"
#include "editor/ui/EdScriptCommands.h"
#include "editor/ui/EdScriptWindow.h"
#include "engine/script/SScriptThreads.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdSessionGraphics.h"
#include "editor/map/EdState.h"
#include "editor/map/EdWorld.h"
#include "engine/behaviour/UWorldQueries.h"
#include "engine/foundation/UGameState.h"
#include "engine/session/USessionState.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

#include <algorithm>

#include <QTimer>

#include "editor/ui/EdDebugForm.h"

// Qt's font lookup keeps a cache of fontconfig that is never freed (read only by the sanitizer
// builds' leak check).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr int kNoGameFolderExitCode = 7;

int Usage() {
  std::fprintf(stderr, "usage: zk_editor [SWITCHES] | zk_editor --play SCRIPT [--game GAMEFOLDER] [--size WxH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zk::ed::TEditorRun run;
  std::string game, size;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--play" && i + 1 < argc) run.playScript = argv[++i];
    else if (a == "--game" && i + 1 < argc) game = argv[++i];
    else if (a == "--size" && i + 1 < argc) size = argv[++i];
    else if (a.rfind("--", 0) == 0) return Usage();
    else run.params.push_back(a);
  }
  if (!size.empty() && (std::sscanf(size.c_str(), "%dx%d", &run.width, &run.height) != 2 || run.width < 320 ||
                        run.height < 200 || run.width > 8192 || run.height > 8192))
    return Usage();
  if (!run.playScript.empty()) {
    // The driver runs on the offscreen platform unless QT_QPA_PLATFORM names another; the script's files are named from the folder it ran in.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    run.playFolder = std::filesystem::current_path().string();
    run.playScript = std::filesystem::absolute(run.playScript).string();
  }
  std::string folder = game.empty() ? zk::fs::GameFolder() : std::filesystem::absolute(game).string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (!zk::fs::FileExists(folder + "Data1.zkp") && game.empty()) {
    folder = std::filesystem::current_path().string() + "/";
  }
  if (!zk::fs::FileExists(folder + "Data1.zkp")) {
    zk::ShowMessageBox("Brenmark Ed", "No game folder was found: " + folder +
                                          " holds no game archive Data1.zkp. Start the editor in its game folder.",
                       zk::DialogButtons::Ok, zk::DialogIcon::Error);
    return kNoGameFolderExitCode;
  }
  zk::fs::SetGameFolder(folder);
  // The completion list is the program's own: it is read from here, also after a mod is chosen.
  zk::ed::SetInsightFolder(folder);
  zk::InstallGameHooks([] { return std::make_unique<zk::display::HeadlessDevice>(); });
  zk::StartGameModules(run.params);
  zk::InstallCodeBinWriter();  // the editor's compile writes the mission's code.bin
  // The designer sees every unit while editing; the game mode shows the playing side's view.
  zk::WorldQueryHooks.seeEverything = [] { return zk::editor::EditMode; };
  // The one-time start-up of the game data (the rule tables and the sprite sets), as the game's
  // run routine does it; the editor opens no multiplayer screen, lobby or master-server list. The
  // map view fills the main window's middle; "MAP=NAME" opens that mission's map in it.
  run.joinWindows = [&run](zk::ed::TFEdMain& main) {
    if (const auto& load = zk::RunProgramHooks().loadGameData) load();
    auto* view = new zk::ed::TEditorMapView(&main);
    view->onHexUnderCursor = [&main](int column, int row) { main.HexUnderCursor(column, row); };
    view->onError = [&main](const QString& text) { main.ShowLastError(text); };
    main.SetMapView(view);
    zk::ed::InstallGameMode(main, view);
    // Game mode's key I shows the info layer in the game's picture.
    zk::GameScreenHooks.infoKey = zk::editor::GameModeInfoKey;
    zk::WorldLayerHooks.addStatusMarks = [marks = zk::WorldLayerHooks.addStatusMarks](zk::TRegBack& overlay) {
      if (marks) marks(overlay);
      zk::editor::AddGameModeInfoLayer(overlay);
    };
    zk::ed::InstallScriptSupportCommands(main);
    view->AdoptWindowControls(&main);
    // The tool pages, and what a tool's click changed shown on them.
    zk::ed::InstallEditorTabs(main, {[view] { view->Redraw(); }, [view](int c, int r) {
                                       view->CenterViewOnHex(c, r);
                                       view->Redraw();
                                     }});
    view->onToolClick = [&main] {
      // Every tool's click counts as an edit of the map (a placed unit keeps no undo entry).
      zk::editor::NoteMapEdited();
      // A refusal of the world's checks goes to the error bar.
      if (!zk::CreationErrorText.empty()) main.ShowLastError(QString::fromStdString(zk::CreationErrorText));
      zk::CreationErrorText.clear();
      zk::ed::RefreshEditorTabs();
    };
    // What the window reads of the open map.
    zk::ed::TEdMapAccess access;
    access.mapExists = [] { return zk::CurrentMap != nullptr; };
    access.hexInfo = [](int column, int row) {
      zk::ed::THexInfo info;
      if (zk::IsHexOutsideMap(column, row)) return info;
      const zk::HexRecord& h = zk::HexAt(column, row);
      info.onMap = true;
      info.terrain = h.ground;
      info.height = h.height;
      info.slopeByte = h.slope;
      info.waterLevel = zk::editor::HexWaterLevel(column, row);
      return info;
    };
    access.selectedHexCount = [] {
      int n = 0;
      zk::ForEachMapHex([&n](int x, int y) { n += zk::editor::IsHexSelected(x, y); });
      return n;
    };
    access.hexCount = [] {
      int n = 0;
      zk::ForEachMapHex([&n](int, int) { ++n; });
      return n;
    };
    access.mapPixelRect = [] {
      const zk::TMapRect& b = zk::CurrentMap->pixelBounds;
      return QRect(QPoint(b.Left, b.Top), QPoint(std::max(b.Left, b.Right - int(zk::ViewSize.width)),
                                                 std::max(b.Top, b.Bottom - int(zk::ViewSize.height))));
    };
    access.viewPosition = [] { return QPoint(zk::ViewOrigin.x, zk::ViewOrigin.y); };
    main.SetMapAccess(std::move(access));
    zk::ed::InstallMapEditCommands(main);
    zk::ed::InstallViewCommands(main, *view);
    // The grass filter's apply asks for its grass undo entry as the grass tool does.
    zk::editor::PushGrassUndoHook = [](const std::string& caption) { zk::editor::PushGrassUndo(caption); };
    // The script window's modules and the tool pages follow the open mission.
    auto* hedit = qobject_cast<zk::ed::TFHEdit*>(main.ScriptWindow());
    auto openMission = [view, hedit, &main](const std::string& name, std::string& error) {
      if (!view->OpenMission(name, error)) return false;
      zk::ed::ReportUnreadMissionFiles(&main, name);
      zk::ed::EditorTabsMapOpened();
      if (hedit) zk::ed::LoadMissionScripts(*hedit, name);
      return true;
    };
    auto openLoaded = [view, hedit, &main](const std::function<void()>& load, std::string& error) {
      if (!view->OpenLoadedMission(load, error)) return false;
      const std::string name = zk::GameSession().missionName;
      zk::ed::ReportUnreadMissionFiles(&main, name);
      zk::ed::EditorTabsMapOpened();
      if (hedit) zk::ed::LoadMissionScripts(*hedit, name);
      return true;
    };
    zk::ed::InstallMissionFileCommands(main, openMission, openLoaded);
    zk::ed::InstallExportCommands(main);
    // A new map starts the tool pages again as an opened one does (area names from Area01).
    zk::ed::SetNewMapInView([view](int width, int height, std::string& error) {
      if (!view->NewMap(width, height, error)) return false;
      zk::ed::EditorTabsMapOpened();
      return true;
    });
    if (hedit) {
      zk::ed::TScriptCommandJoins joins;
      joins.focusHex = [view](int column, int row) {
        if (zk::IsHexOutsideMap(column, row)) return false;
        view->CenterViewOnHex(column, row);
        view->BlinkHex(column, row);
        return true;
      };
      joins.enterGameMode = zk::ed::RequestGameMode;
      zk::ed::InstallScriptModuleCommands(main, *hedit, joins);
      // A script stopped at a breakpoint or by a step inside a tick takes the editor back to
      // editing, with the script window at the stopped line.
      zk::ed::TGameModeJoins modeJoins;
      modeJoins.scriptStopped = [] {
        const auto& s = zk::ScriptScheduler();
        return s.breakThread != nullptr && s.breakThread->alive;
      };
      modeJoins.showStopped = [hedit, &main] {
        zk::ed::ShowStoppedScriptLine(*hedit);
        if (auto* debug = qobject_cast<zk::ed::TFDebug*>(main.Form("TFDebug"))) debug->Stopped();
      };
      modeJoins.beforeGame = [hedit] { zk::ed::PrepareLoadedScriptDebugging(*hedit); };
      // The game's display (headless: the editor shows its frames in the game display window),
      // its desktop and the game screen with the forms it opens, made as the game makes them.
      modeJoins.createGameScreen = [] {
        if (zk::GameScreen()) return;
        // The display is the game screen's size (the game's screen mode 3).
        zk::CurrentDisplayWidth = zk::ScreenModes[3].Width > 0 ? zk::ScreenModes[3].Width : 1024;
        zk::CurrentDisplayHeight = zk::ScreenModes[3].Height > 0 ? zk::ScreenModes[3].Height : 768;
        // The editor's window shows the system's cursor and the editor talks to no master server:
        // the display starts no threads of its own.
        zk::DisplayHooks.startThreads = nullptr;
        zk::DisplayHooks.stopThreads = nullptr;
        if (const auto& display = zk::RunProgramHooks().createDisplay) display();
        zk::CreateDesktop();
        zk::InstallWorldWindowJoins();
        zk::CreateLoadingForms();
        zk::LoadButtonsTxt();
        zk::CreateEndScreenForms();
      };
      zk::ed::SetGameModeJoins(std::move(modeJoins));
    }
    // After the window's start-up step, which starts with no mission open.
    for (const std::string& p : run.params)
      if (p.rfind("MAP=", 0) == 0)
        QTimer::singleShot(0, view, [openMission, &main, name = p.substr(4)] {
          std::string error;
          if (!openMission(name, error)) {
            main.ShowLastError(QString::fromStdString(error));
            return;
          }
          // As Files > Open leaves the editor: the mission's names and every map item (the area
          // items among them) enabled.
          zk::ed::EditorState().CurrentMission = name;
          zk::ed::EditorState().OpenMapName = name;
          zk::editor::MarkMapSaved();
          zk::ed::EditorTabsMapOpened();
          main.EnableMapCommands();
          main.UpdateModeMenus();
          main.UpdateCaption();
          main.UpdateEditCommands();
        });
  };
  const int code = zk::ed::EditorMain(argc, argv, run);
  // The game's display of game mode ends as the game ends it.
  if (zk::GameScreen())
    if (const auto& shutdown = zk::RunProgramHooks().shutdownDisplay) shutdown(true);
  zk::editor::ReleaseSessionGraphics();
  zk::FinishGameModules();
  return code;
}
