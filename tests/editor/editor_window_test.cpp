// The main window in the test program: the status line, the error bar, the menu states, the tool
// palette, the modal dialogs between the game-timer hooks, handler errors, the script window's
// menus and the editor forms' bounds; the rule editor's action rows dragged into place.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "editor/map/EdState.h"
#include "editor/ui/EdColourDialogs.h"
#include "editor/ui/EdDialogs.h"
#include "editor/ui/EdForm.h"
#include "editor/ui/EdForms.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMapViewSlot.h"
#include "editor/ui/EdPlay.h"
#include "engine/foundation/URegTree.h"
#include "engine/render/ColourProfiles.h"
#include "platform/settings/settings.h"
#include "tests/editor/EditorApp.h"

// Qt's font lookup keeps a cache of fontconfig that is never freed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace zk::test {
namespace {

using ed::TFEdMain;

// The editor keeps its registry key and its state in globals, so the fixture rebuilds both before
// each test; otherwise a difficulty, tool or open mission set by one test would still hold in the
// next.
class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A QApplication has to exist before any widget is made, and the tests below construct their
    // windows straight away.
    EditorTestApp();
    settings::SetStore(std::make_unique<settings::MemoryStore>());
    EditorKey = CreateRegTree(u"Editor");
    ed::ResetEditorState();
  }
  // Only the key is dropped here; the memory store and the editor state stay until the next SetUp
  // replaces or resets them.
  void TearDown() override { EditorKey.reset(); }
  // The name must be that of a QLabel somewhere below w, as the result of findChild is used
  // unchecked.
  QString Text(QWidget& w, const char* name) { return w.findChild<QLabel*>(name)->text(); }
};

// A 10 x 10 map whose hex (3, 4) is under water and (5, 5) sloped; two hexes selected.
ed::TEdMapAccess SmallMap(int& selected) {
  // The map is nothing but callbacks. The selection count is captured by reference, so a test
  // changes the selection by assigning its own int after SetMapAccess; that int must live as long
  // as the callback can be called.
  ed::TEdMapAccess m;
  m.mapExists = [] { return true; };
  m.terrainNames = [] { return std::vector<std::string>{"Grass", "Sand", "Rock", "Mud", "Water"}; };
  m.selectedHexCount = [&selected] { return selected; };
  m.hexCount = [] { return 100; };
  // A hex outside the 10 x 10 range still gets an answer, with onMap false, and a hex without a
  // case below keeps the defaults of THexInfo.
  m.hexInfo = [](int c, int r) {
    ed::THexInfo h;
    h.onMap = c >= 0 && r >= 0 && c < 10 && r < 10;
    // The status line shows this as "water: 2", the level 5 less the height 3. Terrain counts from
    // 1, so 5 is the fifth name, "Water".
    if (c == 3 && r == 4) h.height = 3, h.waterLevel = 5, h.terrain = 5, h.borderKind = 2;
    if (c == 5 && r == 5) h.height = 7, h.slopeByte = 9, h.terrain = 2, h.borderKind = 5;
    // A slopeByte that is not zero and yet reads as "(flat)", whereas the 9 above reads as slope 1
    // in direction 1.
    if (c == 6 && r == 6) h.slopeByte = 7;
    return h;
  };
  return m;
}

TEST_F(EditorWindow, TheStatusLineShowsTheHexUnderTheMouse) {
  int selected = 2;
  TFEdMain main;
  main.SetMapAccess(SmallMap(selected));
  main.InitHexInfoPanel();
  main.HexUnderCursor(3, 4);
  EXPECT_EQ(Text(main, "Coords"), "Coords: x 3 y 4");
  EXPECT_EQ(Text(main, "LabHladina"), "water: 2");
  EXPECT_EQ(Text(main, "LabHeight"), "Height: 3");
  EXPECT_EQ(Text(main, "LabTerrain"), "Terrain: Water");
  EXPECT_EQ(Text(main, "LabInfoHexType"), "(near border)");
  EXPECT_EQ(Text(main, "LabSlope"), "(flat)");
  EXPECT_EQ(Text(main, "LabSel"), "Selected Hexes: 2");
  main.HexUnderCursor(5, 5);
  EXPECT_EQ(Text(main, "LabHladina"), "water: -");
  EXPECT_EQ(Text(main, "LabSlope"), "(slope 1 in direction 1)");
  EXPECT_EQ(Text(main, "LabInfoHexType"), "(withdraw)");
  main.HexUnderCursor(6, 6);
  EXPECT_EQ(Text(main, "LabSlope"), "(flat)");
  // Off the map only the kind changes; the other labels keep the last hex's texts.
  main.HexUnderCursor(20, 3);
  // The coordinates follow the mouse off the map as well.
  EXPECT_EQ(Text(main, "Coords"), "Coords: x 20 y 3");
  EXPECT_EQ(Text(main, "LabInfoHexType"), "(out of map)");
  EXPECT_EQ(Text(main, "LabHeight"), "Height: 0");
  // With nothing selected the label goes empty instead of showing a count of 0.
  selected = 0;
  main.HexUnderCursor(1, 1);
  EXPECT_EQ(Text(main, "LabSel"), "");
}

// The error text works as a mailbox that the timer handler empties. A message is shown and
// replaced by "nil", which leaves the bar's text standing on later ticks, while an empty string
// stands for a success and brings back "None". The handler is called directly, so the ticks are
// counted without waiting for a real timer.
TEST_F(EditorWindow, TheErrorBarShowsTheLastRefusalBlinksFiveTimesAndClearsAfterASuccess) {
  TFEdMain main;
  QLabel* bar = main.findChild<QLabel*>("ErrorBar");
  EXPECT_EQ(bar->text(), "Last Error: None");
  main.CreationErrorText() = "Can't create source on another source !";
  main.ErrorTimerTimer();
  EXPECT_EQ(bar->text(), "Last Error: Can't create source on another source !");
  EXPECT_EQ(main.CreationErrorText(), "nil");
  const QColor face = QApplication::palette().color(QPalette::Button);
  // The tick that took the message may already have painted the bar red, so it is counted before
  // the loop. Over the 15 ticks together exactly five must be red, and the last must leave the
  // normal button colour.
  int red = bar->palette().color(QPalette::Window) == QColor(Qt::red) ? 1 : 0;
  for (int i = 0; i < 14; ++i) {
    main.ErrorTimerTimer();
    if (bar->palette().color(QPalette::Window) == QColor(Qt::red)) ++red;
  }
  EXPECT_EQ(red, 5);
  EXPECT_EQ(bar->palette().color(QPalette::Window), face);
  EXPECT_EQ(bar->text(), "Last Error: Can't create source on another source !");
  main.CreationErrorText().clear();
  main.ErrorTimerTimer();
  EXPECT_EQ(bar->text(), "Last Error: None");
}

TEST_F(EditorWindow, ToolsShowOnlyTheirOwnPageAndTheToolsMenuFollows) {
  TFEdMain main;
  main.show();
  auto* pages = main.findChild<QTabWidget*>("PageControl");
  // The handler is given the button that was clicked and picks the tool from it, so one call
  // serves any palette button.
  auto tool = [&](const char* name) { main.ToolHandClick(main.findChild<QToolButton*>(name)); };
  tool("ToolGrass");
  EXPECT_EQ(ed::EditorState().ActiveTool, 7);
  EXPECT_EQ(pages->currentWidget()->objectName(), "TabGrass");
  EXPECT_TRUE(pages->isTabVisible(2));
  EXPECT_FALSE(pages->isTabVisible(3));
  tool("ToolRaiseHeight");
  EXPECT_EQ(ed::EditorState().ActiveTool, 10);
  // Raising height has no page of its own: the control falls back to page 0 and the pages 2 to 5
  // are hidden, including the grass page that was open a moment ago.
  EXPECT_EQ(pages->currentIndex(), 0);
  for (int i = 2; i < 6; ++i) EXPECT_FALSE(pages->isTabVisible(i)) << i;
  // The Tools menu runs the palette's buttons.
  main.Command("IMagicWandSelection")->trigger();
  EXPECT_EQ(ed::EditorState().ActiveTool, 4);
  EXPECT_TRUE(main.findChild<QToolButton*>("ToolMagicWand")->isChecked());
  EXPECT_TRUE(main.Command("IMagicWandSelection")->isChecked());
  EXPECT_EQ(pages->currentWidget()->objectName(), "TabWand");
}

TEST_F(EditorWindow, MenusFollowTheModeAndTheOpenMission) {
  TFEdMain main;
  main.show();
  main.EnableMapCommands();
  main.UpdateModeMenus();
  EXPECT_FALSE(main.Menu("Testing1")->menuAction()->isVisible());
  EXPECT_FALSE(main.Command("ISaveMap")->isEnabled());
  EXPECT_FALSE(main.Menu("IMode")->menuAction()->isVisible());
  ed::EditorState().CurrentMission = "Sprint";
  ed::EditorState().OpenMapName = "Sprint";
  ed::EditorState().EditMode = true;
  // The menus are worked out from the editor state when these two are called, so they come after
  // the three fields are written.
  main.EnableMapCommands();
  main.UpdateModeMenus();
  EXPECT_TRUE(main.Menu("Testing1")->menuAction()->isVisible());
  EXPECT_TRUE(main.Command("ISaveMap")->isEnabled());
  EXPECT_TRUE(main.Menu("ITools")->menuAction()->isVisible());
  // The caption names the mode the command leads to, so in edit mode it offers game mode.
  EXPECT_EQ(main.Command("IGameMode")->text(), "Go to Gam&e Mode");
  main.DisableToolsMenu();
  EXPECT_FALSE(main.Menu("ITools")->menuAction()->isEnabled());
  // The selection commands follow the selected hexes.
  int selected = 0;
  main.SetMapAccess(SmallMap(selected));
  main.UpdateEditCommands();
  EXPECT_FALSE(main.Command("ISelectNone")->isEnabled());
  selected = 3;
  main.UpdateEditCommands();
  EXPECT_TRUE(main.Command("ISelectNone")->isEnabled());
  EXPECT_TRUE(main.Command("IExpandSelection")->isEnabled());
  EXPECT_TRUE(ed::EditorState().SomeHexSelected);
  EXPECT_TRUE(main.Command("ISelectAll")->isEnabled());
  // All 100 hexes of the map are now selected, equal to hexCount, so selecting all has nothing
  // left to add and is disabled, while contracting still makes sense.
  selected = 100;
  main.UpdateEditCommands();
  EXPECT_FALSE(main.Command("ISelectAll")->isEnabled());
  EXPECT_TRUE(main.Command("IContractSelection")->isEnabled());
  main.Command("IHideSelection")->trigger();
  EXPECT_EQ(main.Command("IHideSelection")->text(), "S&how");
}

TEST_F(EditorWindow, DifficultyAndCampaignChoicesTickTheirItemAndNameTheCaption) {
  TFEdMain main;
  main.show();
  main.Command("IMasterStrategist")->trigger();
  EXPECT_EQ(ed::EditorState().TestDifficulty, 3);
  EXPECT_TRUE(main.Command("IMasterStrategist")->isChecked());
  EXPECT_FALSE(main.Command("ICommander")->isChecked());
  EXPECT_TRUE(main.windowTitle().endsWith(" hard: No Map Loaded]")) << main.windowTitle().toStdString();
  main.Command("ICommander")->trigger();
  EXPECT_TRUE(main.windowTitle().endsWith(" medium: No Map Loaded]"));
  // The defaults passed to the reads below, 0 and an empty string, differ from the expected
  // values, so the checks pass only if StoreSettings really wrote both keys.
  main.StoreSettings();
  EXPECT_EQ(EditorKey->ReadInt("game_difficulty", 0), 2);
  EXPECT_EQ(EditorKey->ReadString("akt_camp", ""), "Am");
}

TEST_F(EditorWindow, AModalDialogRunsWithTheGameTimerStopped) {
  TFEdMain main;
  main.StartGameTimer();
  ed::TFOptions options(&main);
  // Starts as true so that the test fails if the callback inside the dialog never runs.
  bool runningInside = true;
  // Queued before ShowModal because that call blocks: the callback fires in the dialog's own event
  // loop, samples the timer there and then accepts the dialog, which lets ShowModal return.
  QTimer::singleShot(0, &options, [&] {
    runningInside = main.GameTimer()->isActive() || ed::EditorState().GameTimerRunning;
    options.ButAcceptClick();
  });
  main.ShowModal(options);
  EXPECT_FALSE(runningInside);
  EXPECT_TRUE(main.GameTimer()->isActive());
}

TEST_F(EditorWindow, AHandlerErrorIsShownInABoxAndTheEditorGoesOn) {
  TFEdMain main;
  main.SetHandler("IResetFoWClick", [] { throw std::runtime_error("Range check error"); });
  QString shown;
  // The error box is modal and holds up trigger() until it is answered, so the answer is queued
  // beforehand. If no box is up, the collected text stays empty and the check after the trigger
  // fails.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    for (QLabel* l : box->findChildren<QLabel*>())
      if (!l->text().isEmpty()) shown += l->text();
    ed::TEdPlay::AnswerModal(box, "OK");
  });
  main.Command("IResetFoW")->trigger();
  EXPECT_TRUE(shown.contains("Range check error")) << shown.toStdString();
  // The window is still there and runs its commands.
  main.Command("IAdventurer")->trigger();
  EXPECT_EQ(ed::EditorState().TestDifficulty, 1);
}

TEST_F(EditorWindow, TheScriptWindowGetsFileFirstAndCommandsLast) {
  TFEdMain main;
  QMainWindow script;
  script.menuBar()->addMenu("&Edit");
  script.menuBar()->addMenu("&Search");
  ed::SetUpScriptWindow(main, script);
  const QList<QAction*> menus = script.menuBar()->actions();
  ASSERT_EQ(menus.size(), 4);
  EXPECT_EQ(menus.front()->text(), "File");
  EXPECT_EQ(menus.back()->text(), "Commands");
  EXPECT_FALSE(menus[1]->isVisible());  // the script window's own first menu
  QStringList file;
  // The text and the shortcut are joined by a space, so an item without a shortcut ends in a blank
  // in the expected list.
  for (QAction* a : menus.front()->menu()->actions())
    if (!a->isSeparator()) file << a->text() + " " + a->shortcut().toString();
  EXPECT_EQ(file, QStringList({"&New module ", "&Rename module ", "&Save Module F2", "Save &All Ctrl+S",
                               "Remove Module "}));
  // A copy runs the main window's handler.
  bool ran = false;
  // Set after the script window's menus were built, so the copied item has to find the handler
  // when it is triggered, not when it is copied.
  main.SetHandler("ICompileClick", [&] { ran = true; });
  for (QAction* a : menus.back()->menu()->actions())
    if (a->text() == "&Compile") a->trigger();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(script.property("hideOnClose").toBool());
}

TEST_F(EditorWindow, EditorFormsRestoreTheBoundsTheyWereStoredWith) {
  {
    // Nothing is stored under this form's name, so its geometry must come through untouched.
    QWidget never;
    never.setObjectName("FNever");
    never.setGeometry(10, 20, 300, 200);
    ed::RestoreFormBounds(never);
    EXPECT_EQ(never.geometry(), QRect(10, 20, 300, 200));
  }
  // The keys are the form's object name followed by the bound. The height is left out on purpose,
  // to show that each missing bound falls back to the form's own.
  EditorKey->WriteInt("FPartLeft", 40);
  EditorKey->WriteInt("FPartTop", 50);
  EditorKey->WriteInt("FPartWidth", 333);
  QWidget part;
  part.setObjectName("FPart");
  part.resize(300, 222);
  ed::RestoreFormBounds(part);
  EXPECT_EQ(part.width(), 333);
  EXPECT_EQ(part.height(), 222);  // no stored height: its own
  // A stored left of -10000 makes the stored bounds count for nothing: the width 999 is ignored
  // and the form keeps its 100.
  EditorKey->WriteInt("FGoneLeft", -10000);
  EditorKey->WriteInt("FGoneWidth", 999);
  QWidget gone;
  gone.setObjectName("FGone");
  gone.resize(100, 100);
  ed::RestoreFormBounds(gone);
  EXPECT_EQ(gone.width(), 100);
  EXPECT_TRUE(ed::IsEdForm(gone));
}

TEST_F(EditorWindow, TheAskWindowShowsOnlyTheGivenAnswers) {
  ed::TFEdAsk ask;
  ask.Prepare("Which?", 3, "One", "Two", "Three");
  // The dialog has not been shown yet, when isVisible() would be false for every button;
  // isHidden() tells the ones hidden explicitly apart.
  EXPECT_FALSE(ask.findChild<QPushButton*>("ButAnswer3")->isHidden());
  ask.Prepare("Which now?", 2, "Yes", "No", "");
  EXPECT_TRUE(ask.findChild<QPushButton*>("ButAnswer3")->isHidden());
  EXPECT_FALSE(ask.findChild<QPushButton*>("ButAnswer2")->isHidden());
  QTimer::singleShot(0, &ask, [&] { ask.findChild<QPushButton*>("ButAnswer2")->click(); });
  EXPECT_EQ(ask.Ask("Which now?", 2, "Yes", "No"), 2);
  // Closing the window without choosing still yields an answer, here 1 for a question with a
  // single button.
  QTimer::singleShot(0, &ask, [&] { ask.reject(); });
  EXPECT_EQ(ask.Ask("Again?", 1, "Ok"), 1);
}

// A map view of 10 x 10 hexes that notes what reaches it.
class TNotingMapView : public ed::IEdMapView {
 public:
  QWidget* Widget() override { return &widget; }
  // The call is noted before the range is checked, so a click off the map appears in the list too.
  // The false returned for it is what makes the driver fail that line.
  bool ClickHex(int c, int r, Qt::KeyboardModifiers m) override {
    calls.push_back("click " + std::to_string(c) + " " + std::to_string(r) + (m & Qt::ShiftModifier ? " shift" : "") +
                    (m & Qt::AltModifier ? " alt" : "") + (m & Qt::ControlModifier ? " ctrl" : ""));
    return c >= 0 && r >= 0 && c < 10 && r < 10;
  }
  bool DragHex(int c1, int r1, int c2, int r2) override {
    calls.push_back("drag " + std::to_string(c1) + " " + std::to_string(r1) + " " + std::to_string(c2) + " " +
                    std::to_string(r2));
    return true;
  }
  QWidget widget;
  std::vector<std::string> calls;
};

TEST_F(EditorWindow, TheDriversHexLinesReachTheMapViewInItsPlace) {
  TFEdMain main;
  TNotingMapView view;
  main.SetMapView(&view);
  EXPECT_EQ(view.widget.parentWidget(), main.ScreenPanel());
  main.show();
  const auto script = std::filesystem::temp_directory_path() / "zk_editor_hex_lines.play";
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before it is parsed. The line "hex 0 0" follows the failing one and must never reach the
  // view.
  std::ofstream(script) << "hex 3 4\nhex 5 6 shift\nhex 1 2 ctrl\ndrag-hex 1 1 4 4\nhex 30 4 alt\nhex 0 0\n";
  std::vector<ed::TPlayLine> lines;
  ASSERT_TRUE(ed::ParsePlayScript(script.string(), lines));
  ed::TEdPlay play(script.string(), lines, std::filesystem::temp_directory_path());
  play.SetMainWindow(&main);
  play.Start();
  // The script's lines are run from the event loop, and exec() returns once the run has ended it.
  EditorTestApp().exec();
  EXPECT_TRUE(play.Done());
  // The hex off the map fails its line and ends the run there.
  EXPECT_TRUE(play.Failed());
  EXPECT_EQ(view.calls, (std::vector<std::string>{"click 3 4", "click 5 6 shift", "click 1 2 ctrl", "drag 1 1 4 4",
                                                  "click 30 4 alt"}));
  // The view is declared after the main window and so is destroyed first; it is taken out here so
  // that the window is not left with a pointer to it.
  main.SetMapView(nullptr);
  std::filesystem::remove(script);
}

// The rule editor "Local configs": an action row dragged with the mouse.
class ColourDialogs : public ::testing::Test {
 protected:
  void SetUp() override { EditorTestApp(); }
  // The profile is a global that the test fills, so it is released here to keep it from later
  // tests.
  void TearDown() override { MissionColourProfile.reset(); }
  // Sends the event straight to the widget, with y in the widget's own coordinates. As Qt has it,
  // a move carries no button of its own; what is held down goes in buttons, which is empty on
  // release.
  static void Mouse(QWidget* w, QEvent::Type type, int y, Qt::MouseButtons buttons) {
    const QPointF at(20, y);
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // Reads the order of the rows by their n1, from the first block only, which must exist.
  static std::vector<int> Values(const TColourProfile& p) {
    std::vector<int> v;
    for (const tcolorcom& a : p.blocks[0].actions) v.push_back(a.n1);
    return v;
  }
};

TEST_F(ColourDialogs, ADraggedActionRowSwapsWithEachRowItEnters) {
  // The profile is filled before the dialog is constructed, and its four values differ so that
  // each row can be recognised after a move.
  MissionColourProfile = std::make_unique<TColourProfile>();
  MissionColourProfile->blocks.emplace_back();
  for (int v : {10, 20, 30, 40}) {
    tcolorcom a;
    a.code = kActAll;
    a.n1 = v;
    MissionColourProfile->blocks[0].actions.push_back(a);
  }
  ed::TFConfigsInt dialog;
  dialog.show();
  auto* grid = dialog.findChild<QTableWidget*>("SGAction");
  ASSERT_NE(grid, nullptr);
  // A table is a scroll area and takes its mouse events on the viewport, whose coordinates
  // rowViewportPosition also uses.
  QWidget* rows = grid->viewport();
  const auto centre = [grid](int row) { return grid->rowViewportPosition(row) + grid->rowHeight(row) / 2; };
  // Two pixels of movement are not a drag yet.
  Mouse(rows, QEvent::MouseButtonPress, centre(0), Qt::LeftButton);
  Mouse(rows, QEvent::MouseMove, centre(0) + 2, Qt::LeftButton);
  EXPECT_EQ(Values(dialog.Working()), (std::vector<int>{10, 20, 30, 40}));
  // Down over two rows: the first row moves past both; then back up one.
  Mouse(rows, QEvent::MouseMove, centre(2), Qt::LeftButton);
  EXPECT_EQ(Values(dialog.Working()), (std::vector<int>{20, 30, 10, 40}));
  EXPECT_EQ(grid->currentRow(), 2);
  Mouse(rows, QEvent::MouseMove, centre(1), Qt::LeftButton);
  EXPECT_EQ(Values(dialog.Working()), (std::vector<int>{20, 10, 30, 40}));
  Mouse(rows, QEvent::MouseButtonRelease, centre(1), Qt::NoButton);
  // Without the button held nothing moves.
  Mouse(rows, QEvent::MouseMove, centre(3), Qt::NoButton);
  EXPECT_EQ(Values(dialog.Working()), (std::vector<int>{20, 10, 30, 40}));
}

}  // namespace
}  // namespace zk::test
