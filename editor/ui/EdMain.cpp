/*
 * Builds and runs the main window of the map editor: tool palette, hex information, map view,
 * layer boxes, tool pages and menus. The menus come from a command table whose rows name their
 * handlers; a click looks the name up in handlers_ and runs it inside a guard that shows
 * exceptions and keeps the game timer going. The map is reached through the optional callbacks in
 * map_, tested before they are called. Shared settings live in EditorState(), and
 * UpdateEditCommands carries them back to ticks, captions and enabled states. The constructor
 * builds the window, InitEditor starts the timers and the opening state, closeEvent stores the
 * settings and closes the session.
 */
#include "editor/ui/EdMain.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <exception>
#include <random>
#include <stdexcept>

#include "editor/map/EdAreaTab.h"
#include "editor/map/EdCommandTable.h"
#include "editor/map/EdState.h"
#include "editor/map/EdTools.h"
#include "editor/map/EdUndo.h"
#include "editor/ui/EdDialogs.h"
#include "editor/ui/EdForm.h"
#include "editor/ui/EdMapViewSlot.h"
#include "editor/ui/EdPictograms.h"
#include "editor/ui/EdScriptWindow.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URegTree.h"
#include "engine/graphics/U_pic2.h"
#include "engine/gameui/UCampForm.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/session/SMapValues.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/foundation/UGameState.h"
#include "engine/world/UAreas.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USight.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

namespace zk::ed {

namespace {

// The palette's buttons in their order, by tool code (the button's Tag); each button shows its
// tool's pictogram, name and hint. The codes 8 and 9 are never shown.
const int kToolButtonCodes[] = {1, 3, 4, 2, 10, 11, 5, 6, 7, 12, 13, 14, 15, 16, 8, 9};
// A hidden code still gets a button in the group and in toolButtons_, but it takes no cell of the
// palette grid, and EnableMapCommands passes it over.
bool ToolButtonHidden(int code) { return code == 8 || code == 9; }

// Row i stands for layer i + 1: BuildLayout gives the box and its eye the tag i + 1 and reads
// LayerVisible[i]. The order therefore has to agree with the layer numbers, and the loop there
// counts to seven by itself.
const struct {
  const char* box;
  const char* eye;
  const char* caption;
} kLayerBoxes[] = {{"GBHeightLayer", "ImVisHeightLayer", "F1 - Height layer"},
                   {"GBTerrainLayer", "ImVisTerrainLayer", "F2 - Terrain layer"},
                   {"GBGrassLayer", "ImVisGrassLayer", "F3 - Grass layer"},
                   {"GBEnvLayer", "ImVisEnvLayer", "F4 - Env. layer"},
                   {"GBUnitLayer", "ImVisUnitLayer", "F5 - Unit layer"},
                   {"GBInfoLayer", "ImVisInfoLayer", "F6 - Info layer"},
                   {"GBWaterLayer", "ImVisWaterLayer", "F7 - Water layer"}};

// The tools of the Tools menu and their palette buttons.
const struct {
  // The handler of an item is registered as this name plus "Click". The first six rows must stay
  // in the order of the tool codes 1 to 6, because UpdateEditCommands ticks row i when the active
  // tool is i + 1.
  const char* item;
  // Key into toolButtons_, so it has to equal the name that the tool's Button() gives.
  const char* button;
} kToolItems[] = {{"IHandSelection", "ToolHand"}, {"ILassoSelection", "ToolLasso"},
                  {"IMoveSelection", "ToolMoveSelection"}, {"IMagicWandSelection", "ToolMagicWand"},
                  {"ICreateUnit", "ToolUnit"}, {"ICreateEnv", "ToolEnv"}, {"IGrassTool", "ToolGrass"}};

// The handlers run by their names outside the command table: the tool timer's and those the
// other windows run.
const char* const kHandlersRunByName[] = {"ToolTimerTimer", "IWinGrassClick", "IRemoveUnitsClick", "IRestartMissionClick",
                                          "IRunClick",      "IOpenMissionClick"};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

// Takes the bytes as UTF-8, which is how fromStdString reads them.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// A panel of fixed width at a side of the window, with its caption bar on top.
QWidget* SidePanel(QWidget* parent, const char* name, int width, const char* captionName, const char* caption,
                   int spacing, QVBoxLayout*& layout) {
  // The layout goes back to the caller through the reference parameter, with the caption already
  // in it, so whatever the caller adds next appears below the caption.
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  panel->setFixedWidth(width);
  layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  layout->addWidget(MakeLabel(panel, captionName, caption));
  return panel;
}

}  // namespace

// The order matters. BuildCommandTable has to come before ReadSettings, which sets ticks on
// commands without testing for null, and BuildLayout before InitHexInfoPanel, which fills the
// terrain box and the labels. Handlers may be installed after the table because they are looked up
// by name at the moment of the click.
TFEdMain::TFEdMain(QWidget* parent) : QMainWindow(parent) {
  // Creation, in the order of the form's creation handler.
  setObjectName("FEdMain");
  resize(898, 728);
  // The editor draws its pictures checked: a bad picture call is an internal error on the error
  // bar, each one once however often the view is redrawn.
  SetPictureChecks(true, [this](const std::string& text) { ShowLastError(Q(text)); });
  BuildLayout();
  BuildCommandTable();
  InstallOwnHandlers();
  gameTimer_ = new QTimer(this);
  gameTimer_->setObjectName("GameTimer");
  gameTimer_->setInterval(1000);
  toolTimer_ = new QTimer(this);
  toolTimer_->setObjectName("ToolTimer");
  toolTimer_->setInterval(55);
  initTimer_ = new QTimer(this);
  initTimer_->setObjectName("InitTimer");
  initTimer_->setInterval(10);
  errorTimer_ = new QTimer(this);
  errorTimer_->setObjectName("ErrorTimer");
  errorTimer_->setInterval(500);
  wizardTimer_ = new QTimer(this);
  wizardTimer_->setObjectName("WizardTimer");
  wizardTimer_->setInterval(1000);
  // The timer slots go through RunGuarded because an exception must not leave a slot and pass
  // through Qt's event loop.
  connect(errorTimer_, &QTimer::timeout, this, [this] { RunGuarded([this] { ErrorTimerTimer(); }, this); });
  connect(initTimer_, &QTimer::timeout, this, [this] { RunGuarded([this] { InitTimerTimer(); }, this); });
  connect(wizardTimer_, &QTimer::timeout, this, [this] { RunGuarded([this] { WizardTimerTimer(); }, this); });
  errorTimer_->start();
  // The game timer's pass (edit and game mode) runs from game mode's idle handler while the timer
  // is active. The tool timer runs its handler by name, as the start-up check finds it.
  connect(toolTimer_, &QTimer::timeout, this, [this] { RunHandler("ToolTimerTimer"); });
  // A press of a tool that repeats (the grass brush) runs the tool timer until its release.
  zk::editor::ToolTimerHook = [this](bool on) {
    // With the interval of 55 ms a held brush gets about 18 ticks a second (1000 / 55).
    if (on) toolTimer_->start();
    else toolTimer_->stop();
  };

  ReadSettings();
  // The items the form declares but the editor does not use.
  for (const TEdCommand* c : RemovedCommands()) {
    // The names are erased from the maps before the deferred deletion, so Command and Menu give
    // null for them at once and hand out no pointer to an object about to die. A submenu owns its
    // menu action, which is why the menu is deleted in that case and not the action. If the parent
    // menu has itself been removed already, there is nothing to take the item out of.
    if (QAction* a = Command(c->name)) {
      if (auto* owner = Menu(c->parent)) owner->removeAction(a);
      actions_.erase(c->name);
      if (QMenu* sub = a->menu()) {
        menus_.erase(c->name);
        sub->deleteLater();
      } else {
        a->deleteLater();
      }
    }
  }
  // The same state as ToolHandClick leaves for a tool without a page: Areas in front, pages 2 to 5
  // hidden, Areas and Unit List still reachable.
  EditorState().ActiveTool = 1;
  pages_->setCurrentIndex(0);
  for (int i = 2; i < 6; ++i) pages_->setTabVisible(i, false);
  Menu("IHotCommands")->menuAction()->setVisible(false);
  RestoreFormBounds(*this);
  InitHexInfoPanel();
}

// The callback handed to the picture checks in the constructor captures this window, so the checks
// are switched off before it is gone.
TFEdMain::~TFEdMain() { SetPictureChecks(false); }

// The object names given here are more than labels: EnableMapCommands finds the speed buttons by
// theirs, and toolButtons_ is keyed by the palette buttons' names. Renaming a widget means
// following its name through those lookups.
void TFEdMain::BuildLayout() {
  auto* client = new QWidget(this);
  client->setObjectName("ClientPanel");
  auto* outer = new QVBoxLayout(client);
  outer->setContentsMargins(2, 2, 2, 2);
  outer->setSpacing(2);
  auto* row = new QHBoxLayout();
  row->setSpacing(2);
  outer->addLayout(row, 1);

  // Left: the palette, the hex information and the selection panel.
  QVBoxLayout* left = nullptr;
  leftPanel_ = SidePanel(client, "Panel4", 147, "LabTools", " Tools", 1, left);
  auto* palette = new QWidget(leftPanel_);
  palette->setObjectName("ToolPalette");
  auto* grid = new QGridLayout(palette);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(1);
  tools_ = new QButtonGroup(this);
  tools_->setExclusive(true);
  // Counts the buttons placed so far, not the passes of the loop, so a hidden code leaves no gap
  // in the grid.
  int n = 0;
  for (const int code : kToolButtonCodes) {
    const zk::editor::TEdTool& tool = zk::editor::EditorTool(code);
    auto* b = new QToolButton(palette);
    b->setObjectName(tool.Button());
    b->setToolTip(tool.Hint());
    b->setIcon(ToolPictogram(code));
    b->setIconSize(QSize(24, 24));
    b->setCheckable(true);
    b->setAutoRaise(true);
    // ToolHandClick reads the tool code back from this property.
    b->setProperty("tag", code);
    b->setFixedSize(35, 28);
    b->setVisible(!ToolButtonHidden(code));
    tools_->addButton(b, code);
    toolButtons_[tool.Button()] = b;
    // Four buttons to a row: the fifth one shown has n = 4 and lands in row 1, column 0; the
    // fourteenth and last has n = 13 and lands in row 3, column 1.
    if (!ToolButtonHidden(code)) grid->addWidget(b, n / 4, n % 4), ++n;
    connect(b, &QToolButton::clicked, this, [this, b] { RunGuarded([this, b] { ToolHandClick(b); }, this); });
  }
  // Checking a button from code emits no clicked signal, so ToolHandClick does not run here; the
  // constructor sets ActiveTool to match. The name must be one of the tools' button names, as
  // operator[] would create a null entry for an unknown one.
  toolButtons_["ToolHand"]->setChecked(true);
  left->addWidget(palette);
  left->addWidget(MakeLabel(leftPanel_, "LabHexInfo", " Hex Info"));
  coords_ = MakeLabel(leftPanel_, "Coords", "Coords:");
  labTerrain_ = MakeLabel(leftPanel_, "LabTerrain", "Terrain:");
  labHeight_ = MakeLabel(leftPanel_, "LabHeight", "Height:");
  labHladina_ = MakeLabel(leftPanel_, "LabHladina", "water:");
  labSlope_ = MakeLabel(leftPanel_, "LabSlope", "");
  labInfoHexType_ = MakeLabel(leftPanel_, "LabInfoHexType", "");
  for (QLabel* l : {coords_, labTerrain_, labHeight_, labHladina_, labSlope_, labInfoHexType_}) left->addWidget(l);
  left->addWidget(MakeLabel(leftPanel_, "LabSelectedHexes", " Selected Hex's"));
  cbInfoTerrain_ = new QComboBox(leftPanel_);
  cbInfoTerrain_->setObjectName("CBInfoTerrain");
  auto* terrainRow = new QHBoxLayout();
  terrainRow->addWidget(cbInfoTerrain_, 1);
  auto* set = new QToolButton(leftPanel_);
  set->setObjectName("SpeedButton1");
  set->setIcon(SelectionPanelPictogram(1));
  set->setIconSize(QSize(20, 20));
  connect(set, &QToolButton::clicked, this, [this] { RunHandler("SpeedButton1Click"); });
  terrainRow->addWidget(set);
  left->addLayout(terrainRow);
  static const char* const kHints[] = {"Delete Unit", "Delete Env", "Delete Grass", "Delete Water",
                                       "Delete Unit", "Delete Env", "Grass Tool", "Grass Tool (Trampled)"};
  auto* actions = new QGridLayout();
  actions->setSpacing(1);
  // The numbering starts at 2 because SpeedButton1 is the set button beside the terrain box. So i
  // = 0 makes SpeedButton2 with picture 2 in row 0, and i = 5 makes SpeedButton7 in row 1, column
  // 1.
  for (int i = 0; i < 8; ++i) {
    auto* b = new QToolButton(leftPanel_);
    b->setObjectName(QString("SpeedButton%1").arg(i + 2));
    b->setToolTip(kHints[i]);
    b->setIcon(SelectionPanelPictogram(i + 2));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->setFixedSize(33, 26);
    actions->addWidget(b, i / 4, i % 4);
    // The lambda keeps its own copy of this string, since it is called long after the loop pass
    // has ended.
    const std::string handler = "SpeedButton" + std::to_string(i + 2) + "Click";
    connect(b, &QToolButton::clicked, this, [this, handler] { RunHandler(handler); });
  }
  left->addLayout(actions);
  labSel_ = MakeLabel(leftPanel_, "LabSel", "");
  left->addWidget(labSel_);
  left->addStretch(1);
  row->addWidget(leftPanel_);

  // Middle: the status bar, the map view with its scroll bars, the error bar.
  auto* middle = new QVBoxLayout();
  middle->setSpacing(0);
  statusBar_ = MakeLabel(client, "StatusBar1", "Info");
  statusBar_->setFrameShape(QFrame::Panel);
  statusBar_->setFrameShadow(QFrame::Sunken);
  middle->addWidget(statusBar_);
  auto* view = new QWidget(client);
  auto* viewGrid = new QGridLayout(view);
  viewGrid->setContentsMargins(0, 0, 0, 0);
  viewGrid->setSpacing(0);
  screenPanel_ = new QWidget(view);
  screenPanel_->setObjectName("ScreenPanel");
  screenPanel_->setMinimumSize(64, 64);
  screenLayout_ = new QVBoxLayout(screenPanel_);
  screenLayout_->setContentsMargins(0, 0, 0, 0);
  placeholder_ = new QLabel(screenPanel_);
  placeholder_->setObjectName("GameImage");
  placeholder_->setAutoFillBackground(true);
  placeholder_->setStyleSheet("background: black");
  screenLayout_->addWidget(placeholder_);
  scrollV_ = new QScrollBar(Qt::Vertical, view);
  scrollV_->setObjectName("ScreenScroll_V");
  scrollV_->setSingleStep(64);
  scrollH_ = new QScrollBar(Qt::Horizontal, view);
  scrollH_->setObjectName("ScreenScroll_H");
  scrollH_->setSingleStep(64);
  auto* gap = new QWidget(view);
  gap->setObjectName("ScrollGapFiller");
  viewGrid->addWidget(screenPanel_, 0, 0);
  viewGrid->addWidget(scrollV_, 0, 1);
  viewGrid->addWidget(scrollH_, 1, 0);
  viewGrid->addWidget(gap, 1, 1);
  middle->addWidget(view, 1);
  errorBar_ = MakeLabel(client, "ErrorBar", "Last Error: None");
  errorBar_->setFrameShape(QFrame::Panel);
  errorBar_->setFrameShadow(QFrame::Sunken);
  errorBar_->setAutoFillBackground(true);
  middle->addWidget(errorBar_);
  row->addLayout(middle, 1);

  // Right: the layers.
  QVBoxLayout* right = nullptr;
  rightPanel_ = SidePanel(client, "Panel15", 112, "LabLayers", " Layers", 2, right);
  for (int i = 0; i < 7; ++i) {
    auto* box = new QGroupBox(kLayerBoxes[i].caption, rightPanel_);
    box->setObjectName(kLayerBoxes[i].box);
    box->setProperty("tag", i + 1);
    auto* bl = new QHBoxLayout(box);
    bl->setContentsMargins(4, 2, 4, 2);
    auto* eye = MakeLabel(box, kLayerBoxes[i].eye, "");
    // The eye shows the visibility at the time of building. UpdateEditCommands refreshes the menu
    // ticks of the layers but not these pictures.
    eye->setPixmap(EyePicture(EditorState().LayerVisible[size_t(i)]));
    eye->setProperty("tag", i + 1);
    bl->addWidget(eye);
    if (i == 2) {
      QLabel* active = MakeLabel(box, "ImActive", "");
      active->setPixmap(ActiveLayerMarker());
      active->setFixedSize(16, 16);
      bl->addWidget(active);
    }
    bl->addStretch(1);
    right->addWidget(box);
  }
  right->addStretch(1);
  row->addWidget(rightPanel_);

  // Bottom: the tool pages.
  pages_ = new QTabWidget(client);
  pages_->setObjectName("PageControl");
  pages_->setFixedHeight(231);
  const struct {
    // The position in this list is the page's index: ToolHandClick shows pages 2 to 5 by number,
    // and the wand's check boxes below are put into page 5. A page inserted or moved here shifts
    // those numbers.
    const char* name;
    const char* caption;
  } kPages[] = {{"TabSheet3", "Areas"}, {"TabSheet8", "Unit List"}, {"TabGrass", "Grass"},
                {"TabUnit", "Units"},   {"TabEnv", "Environment"}, {"TabWand", "Wand"}};
  for (const auto& p : kPages) {
    auto* page = new QWidget(pages_);
    page->setObjectName(p.name);
    pages_->addTab(page, p.caption);
  }
  auto* wand = pages_->widget(5);
  auto* wl = new QVBoxLayout(wand);
  auto* slopes = new QCheckBox("Check &Slopes", wand);
  slopes->setObjectName("ChBCheckSlopes");
  auto* height = new QCheckBox("Check &Height", wand);
  height->setObjectName("ChBCheckHeight");
  height->setChecked(true);
  auto* all = new QCheckBox("&All Hexes on Map", wand);
  all->setObjectName("ChBAllAreas");
  wl->addWidget(slopes);
  wl->addWidget(height);
  wl->addWidget(all);
  wl->addStretch(1);
  outer->addWidget(pages_);
  setCentralWidget(client);
}

// A row finds its parent menu only among the menus made so far, so a menu's row has to stand
// before the rows of its items. An item whose parent is not found still becomes an action, but in
// no menu; a separator in that case is dropped.
void TFEdMain::BuildCommandTable() {
  menuBar()->setObjectName("EdMenu");
  // One action group for each parent menu that has radio items, keyed by the parent's name and
  // made when its first radio item turns up.
  std::map<std::string, QActionGroup*> radios;
  for (const TEdCommand& c : EditorCommandTable()) {
    const QString name = c.name;
    QMenu* parentMenu = *c.parent ? Menu(c.parent) : nullptr;
    QAction* action = nullptr;
    if (c.flags & kCmdSeparator) {
      if (!parentMenu) continue;
      action = parentMenu->addSeparator();
      action->setObjectName(name);
      actions_[name] = action;
      continue;
    }
    if (c.flags & kCmdMenu) {
      auto* menu = new QMenu(c.caption, this);
      menu->setObjectName(name);
      menus_[name] = menu;
      // A menu is registered twice: as a menu, and below, through its own action, as a command.
      // Command and Menu can therefore both be asked for it, and removing it means erasing both
      // entries.
      action = menu->menuAction();
      if (parentMenu) parentMenu->addMenu(menu);
      else if (!(c.flags & kCmdPopup)) menuBar()->addMenu(menu);
      // A menu's handler runs just before the menu opens, not on a choice, so it can bring the
      // ticks of its items up to date first.
      const std::string handler = CommandHandlerName(c);
      if (!handler.empty())
        connect(menu, &QMenu::aboutToShow, this, [this, action, handler] { RunCommand(action, handler); });
    } else {
      action = new QAction(c.caption, this);
      if (parentMenu) parentMenu->addAction(action);
      // A row with no handler name is left unconnected and choosing it does nothing. That differs
      // from a name nobody has registered, which ends in MissingPart and is listed by
      // DeadCommands.
      const std::string handler = CommandHandlerName(c);
      if (!handler.empty())
        connect(action, &QAction::triggered, this, [this, action, handler] { RunCommand(action, handler); });
    }
    action->setObjectName(name);
    action->setProperty("tag", c.tag);
    if (*c.shortcut) {
      // Adding the action to the window as well ties the shortcut to the window itself, which an
      // item without a parent menu needs for its key to work.
      action->setShortcut(QKeySequence(c.shortcut));
      // The popup menus' shortcuts belong to the script window's copies.
      if (!(parentMenu && (std::string(c.parent) == "HEditMenuCommands" || std::string(c.parent) == "HEditMenuFile")))
        addAction(action);
    }
    if (c.flags & kCmdCheckable) action->setCheckable(true);
    if (c.flags & kCmdRadio) {
      // An exclusive group unticks the other items only if they can be ticked at all, so a radio
      // row needs the checkable flag too.
      auto& group = radios[c.parent];
      if (!group) group = new QActionGroup(this);
      group->addAction(action);
    }
    if (c.flags & kCmdHidden) action->setVisible(false);
    if (c.flags & kCmdDisabled) action->setEnabled(false);
    actions_[name] = action;
  }
  // The script support menu carries the script language's name.
  Menu("VeskSupport1")->setTitle("VE&SK Support");
}

// Gives null for an unknown name and for the commands the constructor removed. Many callers here
// name a fixed item and use the result without a test, so those items have to stay in the table.
QAction* TFEdMain::Command(const QString& name) const {
  const auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

QMenu* TFEdMain::Menu(const QString& name) const {
  const auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

// Replaces what choosing this one action does. Disconnecting the action from this window drops the
// link to RunCommand made by BuildCommandTable, but the entry in handlers_ stays, so running the
// handler by name still uses the old one. A menu's aboutToShow link belongs to the menu and is not
// touched. Returns false when there is no such command.
bool TFEdMain::OnCommand(const QString& name, std::function<void()> handler) {
  QAction* a = Command(name);
  if (!a) return false;
  a->disconnect(this);
  connect(a, &QAction::triggered, this, [this, a, handler = std::move(handler)] {
    // Sender() is valid only while the handler runs, so a handler that needs it later must keep
    // its own copy.
    sender_ = a;
    RunKeepingTimer(handler);
    sender_ = nullptr;
  });
  return true;
}

// A later call for the same name replaces the earlier handler, and commands already connected use
// the new one at their next click, because they hold the name and not the function.
void TFEdMain::SetHandler(const std::string& handlerName, std::function<void()> handler) {
  handlers_[handlerName] = std::move(handler);
}

bool TFEdMain::HasHandler(const std::string& handlerName) const { return handlers_.count(handlerName) != 0; }

// Runs the handler and turns any C++ exception into a message box, then returns normally, so the
// caller cannot tell a failed run from a good one. Code that must know has to look at the state
// the handler should have changed, as AskToSaveMapChanges does.
void TFEdMain::RunGuarded(const std::function<void()>& handler, QWidget* owner) {
  // The text is copied out so that the box, which runs its own event loop, opens after the catch
  // block is left and the exception is gone.
  std::string error;
  try {
    handler();
    return;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "Unknown Error";
  }
  QMessageBox box(QMessageBox::Critical, "Brenmark Ed", Q(error), QMessageBox::Ok, owner);
  box.setObjectName("ErrorBox");
  box.exec();
}

// Runs a command with its action as the sender. The former sender is put back afterwards because
// commands nest: the wizard's handler runs the open command from within itself. An exception
// cannot skip that step, as both branches run the work through RunGuarded.
void TFEdMain::RunCommand(QAction* action, const std::string& handlerName) {
  const auto it = handlers_.find(handlerName);
  QAction* before = sender_;
  sender_ = action;
  if (it != handlers_.end()) RunKeepingTimer(it->second);
  else MissingPart(action->text());
  sender_ = before;
}

// Leaves the sender as it is. A handler that uses Sender(), such as the one for the grid, must
// come through RunCommand or OnCommand instead, or it may meet a null pointer.
void TFEdMain::RunHandler(const std::string& handlerName) {
  const auto it = handlers_.find(handlerName);
  if (it != handlers_.end()) RunKeepingTimer(it->second);
  else MissingPart(QString::fromStdString(handlerName));
}

// Repairs the timer after a handler that stopped it and then threw before starting it again. The
// consequence is that a handler run this way cannot leave the game timer stopped if it was running
// before. After closeEvent has set closed_ the timer stays off, which matters for the exit
// command: its handler returns here with the window already closed.
void TFEdMain::RunKeepingTimer(const std::function<void()>& handler) {
  const bool running = EditorState().GameTimerRunning;
  RunGuarded(handler, this);
  if (running && !EditorState().GameTimerRunning && !closed_) StartGameTimer();
}

// Holds the timer for the length of a scope, also when the scope is left by an exception. The end
// of the hold starts the timer whatever its state was before, so after an inner hold ends it runs
// again even inside an outer one.
TGameTimerHold::TGameTimerHold(TFEdMain& main) : main_(main) { main_.StopGameTimer(); }
TGameTimerHold::~TGameTimerHold() { main_.StartGameTimer(); }

// Reports through the usual error box by throwing inside the guard. The ampersand that marks the
// access key in a menu caption is taken out of the text.
void TFEdMain::MissingPart(const QString& what) {
  // Every command has its handler and every form is made at the start-up (a command without one
  // ends the start-up): only a window made without them, as a test makes one, gets here.
  RunGuarded([&what] { throw std::logic_error("The editor has no " + QString(what).remove('&').toStdString()); }, this);
}

// The timer is running when this returns, even if the caller had stopped it. A caller that needs
// it still after the dialog has to stop it again, as the campaign save command does.
int TFEdMain::ShowModal(QDialog& dialog) {
  StopGameTimer();
  const int result = dialog.exec();
  StartGameTimer();
  return result;
}

// True means the caller may go on. There is no question without an open mission or without edits.
// After Yes the save runs by name and gives no result, so its success is read from the map: still
// marked as edited means the save failed or was given up, and the answer is false, as it is for
// Cancel.
bool TFEdMain::AskToSaveMapChanges() {
  if (EditorState().CurrentMission.empty() || !zk::editor::MapEditedSinceSave()) return true;
  QMessageBox box(QMessageBox::Warning, "Brenmark Ed",
                  QString::fromStdString("The map of the mission " + EditorState().CurrentMission +
                                         " was changed since it was saved. Save changes ?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setObjectName("SaveMapChangesBox");
  const int answer = box.exec();
  if (answer == QMessageBox::Yes) RunHandler("ISaveMapClick");
  return answer == QMessageBox::No || (answer == QMessageBox::Yes && !zk::editor::MapEditedSinceSave());
}

QWidget* TFEdMain::Form(const std::string& className) const {
  const auto it = forms_.find(className);
  return it == forms_.end() ? nullptr : it->second;
}

// The modal flag counts only for a QDialog; another widget is just shown and raised. A modal form
// has been closed again when UpdateEditCommands runs, so the ticks then show it as closed.
void TFEdMain::ShowForm(const std::string& className, bool modal) {
  QWidget* w = Form(className);
  if (!w) return MissingPart(Q(className));
  if (auto* d = qobject_cast<QDialog*>(w); d && modal) {
    ShowModal(*d);
  } else {
    w->show();
    w->raise();
  }
  UpdateEditCommands();
}

// Without a settings store the fixed defaults apply. The window ticks set here are not just
// display: ShowEditModeWindows opens the tool windows by them at the start.
void TFEdMain::ReadSettings() {
  auto& st = EditorState();
  TRegTree* key = EditorKey.get();
  auto readBool = [key](const char* name, bool def) { return key ? key->ReadBool(name, def) : def; };
  Command("IWinGrass")->setChecked(readBool("IWinGrass", false));
  Command("IWinConfigs")->setChecked(readBool("IWinConfigs", false));
  Command("IWinDevelop")->setChecked(readBool("IWinDevelop", false));
  Command("IWinVesk")->setChecked(readBool("IWinVesk", false));
  Command("IWinDebug")->setChecked(readBool("IWinDebug", false));
  // The stored name is spelt with a capital M in the middle, unlike the command's name. Both
  // spellings are in use and have to stay as they are.
  Command("IWinMinimap")->setChecked(readBool("IWinMiniMap", true));
  st.ExportPath = key ? key->ReadString("export_bitmaps_path", "") : "";
  st.ShowMeasureEditor = readBool("show_measure_editor", false);
  st.ShowMeasureGame = readBool("show_measure_game", false);
  st.AutosaveTime = key ? key->ReadInt("autosavetime", 0) : 0;
  // Two levels of default: with a store but no stored value the difficulty comes from the campaign
  // screen and the campaign from the session; without a store they are 2 and "Am".
  st.TestDifficulty = key ? key->ReadInt("game_difficulty", CampaignScreen().gameDifficulty) : 2;
  st.TestCampaign = key ? key->ReadString("akt_camp", GameSession().campaignPrefix) : "Am";
}

void TFEdMain::StoreExportPath() {
  if (EditorKey) EditorKey->WriteString("export_bitmaps_path", EditorState().ExportPath);
}

void TFEdMain::StoreSettings() {
  StoreExportPath();
  if (!EditorKey) return;
  const auto& st = EditorState();
  EditorKey->WriteString("last_map", st.OpenMapName);
  EditorKey->WriteInt("game_difficulty", st.TestDifficulty);
  EditorKey->WriteString("akt_camp", st.TestCampaign);
  // A developer panel left open comes back at the next start (closed by game mode, its tick
  // tells).
  const QWidget* develop = Form("TFDevelop");
  EditorKey->WriteBool("IWinDevelop", st.EditMode ? develop && develop->isVisible() : Command("IWinDevelop")->isChecked());
  EditorKey->WriteWideString("profile", GetProfilePath());
  StoreFormBounds();
}

// Registers the commands this window answers itself. The names have to be the ones
// CommandHandlerName gives for the table rows. The lambdas look up forms and buttons when they
// run, so forms may be registered later.
void TFEdMain::InstallOwnHandlers() {
  auto& h = handlers_;
  h["IExitClick"] = [this] { close(); };
  h["IEscapeClick"] = [this] {
    activateWindow();
    setFocus();
  };
  // An empty handler still counts as one for HasHandler, so choosing the command does nothing
  // instead of reaching MissingPart.
  h["INewMapClick"] = [] {};
  h["IWinSearchClick"] = [] {};
  // While the grass brush is held it paints again where the mouse last was.
  h["ToolTimerTimer"] = [this] {
    // The tick has to stand first: it does the painting, and the view is redrawn only if it
    // reports true and a view is set.
    if (zk::editor::ToolTimerTick() && mapView_) mapView_->DrawNow();
  };
  h["ISelectionClick"] = [this] { UpdateEditCommands(); };
  h["IWindowsClick"] = [this] { UpdateEditCommands(); };
  for (const auto& t : kToolItems) {
    const QString button = t.button;
    // The lookup happens at the click. A name without a button would give a null pointer, which
    // ToolHandClick ignores.
    h[std::string(t.item) + "Click"] = [this, button] { ToolHandClick(toolButtons_[button]); };
  }
  h["IWinGrassClick"] = [this] { ShowForm("TFGrassFilter", true); };
  h["IWinConfigsClick"] = [this] { ShowForm("TFConfigs", true); };
  // The developer panel stays open beside the map while the designer works.
  h["IWinDevelopClick"] = [this] { ShowForm("TFDevelop", false); };
  h["IWinVeskClick"] = [this] {
    if (scriptWindow_) {
      scriptWindow_->show();
      scriptWindow_->raise();
      UpdateEditCommands();
    } else {
      ShowForm("TFHEdit", false);
    }
  };
  h["IWinDebugClick"] = [this] { ShowForm("TFDebug", false); };
  // View.
  h["IZBufferViewClick"] = [this] { EditorState().ZBufferView = Sender()->isChecked(); };
  // Qt flips a checkable action before it sends triggered, so isChecked() is already the new
  // state.
  h["IDummyGroundModeClick"] = [this] { EditorState().DummyGroundMode = Sender()->isChecked(); };
  h["IGridVisibleClick"] = [this] {
    // The tick says visible while the state says hidden, hence the negation here and again in
    // UpdateEditCommands.
    EditorState().GridHidden = !Sender()->isChecked();
    if (mapView_ && mapView_->Widget()) mapView_->Widget()->update();
  };
  h["IHideSelectionClick"] = [this] {
    EditorState().SelectionOutlineShown = !EditorState().SelectionOutlineShown;
    UpdateEditCommands();
  };
  h["IWinAllOccupClick"] = [this] {
    EditorState().ShowAllOccupied = !EditorState().ShowAllOccupied;
    UpdateEditCommands();
  };
  h["IWinAllWorkingClick"] = [this] {
    EditorState().ShowAllWorking = !EditorState().ShowAllWorking;
    UpdateEditCommands();
  };
  // Testing.
  h["IDifficultyClick"] = [this] {
    for (const char* n : {"IAdventurer", "ICommander", "IMasterStrategist"})
      Command(n)->setChecked(Command(n)->property("tag").toInt() == EditorState().TestDifficulty);
    UpdateCaption();
  };
  h["IDifficultyLevelClick"] = [this] {
    EditorState().TestDifficulty = Sender()->property("tag").toInt();
    // Called through the map, so a replacement set with SetHandler is used here too. The call is
    // already inside the guard of the handler that makes it.
    handlers_["IDifficultyClick"]();
  };
  h["ICampaignClick"] = [this] {
    const std::string& c = EditorState().TestCampaign;
    Command("IAmCampaign")->setChecked(c == "Am");
    Command("IArCampaign")->setChecked(c == "Ar");
    Command("IRuCampaign")->setChecked(c == "Ru");
    // Besides setting the ticks, this handler forgets the chosen campaign save. Running it merely
    // to refresh the ticks loses that choice as well.
    GameSession().currentCampaignSave = nullptr;
    GameSession().currentCampaignSaveName.clear();
  };
  // Makes one handler per campaign. Only the pointer is captured, so the code must be a string
  // literal or something else that lives as long as the window.
  auto campaign = [this](const char* code) {
    return [this, code] {
      EditorState().TestCampaign = code;
      LoadCampaignDefinition(code);
      UpdateCaption();
    };
  };
  h["IAmCampaignClick"] = campaign("Am");
  h["IArCampaignClick"] = campaign("Ar");
  h["IRuCampaignClick"] = campaign("Ru");
  // Settings windows.
  h["IMapPreferencesClick"] = [this] { ShowForm("TFMapOpt", true); };
  h["IEditorPreferencesClick"] = [this] { ShowForm("TFOptions", true); };
  h["IAttitudesClick"] = [this] { ShowForm("TFAttitudes", true); };
  h["IWinMinimapClick"] = [this] { ShowForm("TFMinimap", false); };
  h["IWinConfigsIntClick"] = [this] { ShowForm("TFConfigsInt", true); };
  h["About1Click"] = [this] {
    TFrmAbout about(this);
    about.SetVersion("Version: 2.3");
    ShowModal(about);
  };
  h["IWinFogAllVisClick"] = [] {
    // A reference, so the change goes straight into the map's values. The command switches between
    // 0 and 2; with another value, 1 for example, the mode stays and only the two display calls
    // have an effect.
    int32_t& mode = MapValues.fogType;
    if (mode == 0) mode = 2;
    else if (mode == 2) mode = 0;
    RepaintFogForView();
    RefreshFogDisplay();
  };
  h["Profile1Click"] = [this] {
    auto* query = qobject_cast<TFQuery*>(Form("TFQuery"));
    if (!query) return MissingPart("Profile");
    query->setWindowTitle("Insert profile name");
    query->EdQuery()->setText(QString::fromStdU16String(GetProfilePath()));
    if (ShowModal(*query) != QDialog::Accepted) return;
    // A name that is not a plain name is refused and the current profile stays.
    if (!SetCurrentProfile(query->EdQuery()->text().toStdU16String())) {
      QMessageBox::warning(this, "Error", "Invalid profile name");
      return;
    }
    // The profile has changed by now, so the saves are listed afresh and the save chosen under the
    // former profile is cleared.
    ListCampaignSaves();
    GameSession().currentCampaignSave = nullptr;
    GameSession().currentCampaignSaveName.clear();
    UpdateCaption();
    // Written at once, not just by StoreSettings when the editor closes.
    if (EditorKey) EditorKey->WriteWideString("profile", GetProfilePath());
  };
  h["IOpenCampSaveClick"] = [this] {
    auto* saves = qobject_cast<QDialog*>(Form("TFCampSave"));
    if (!saves) return MissingPart("Open Campaign Save");
    saves->setWindowTitle(QString::fromStdString(EditorState().TestCampaign + " campaign"));
    if (ShowModal(*saves) != QDialog::Accepted || GameSession().currentCampaignSaveName.empty()) return;
    // ShowModal has started the timer again on its return, so it must be stopped once more while
    // one session is closed and the next one started. If the start throws, the line that restarts
    // the timer is skipped, and RunKeepingTimer makes up for it.
    StopGameTimer();
    CloseGameSession();
    StartCampaignMission(GameSession().currentCampaignSaveName + ".txt", CurrentCampaign(), false);
    StartGameTimer();
  };
  h["ITechnologiesClick"] = [this] {
    QWidget* tech = Form("TFTech");
    if (!tech) return MissingPart("Technologies");
    // The tag of the chosen menu item is the tab to open. The control may be a bare tab bar or a
    // tab widget under the same name, and the tab is set before the form is shown.
    if (auto* tabs = tech->findChild<QTabBar*>("TabControl")) tabs->setCurrentIndex(Sender()->property("tag").toInt());
    else if (auto* pages = tech->findChild<QTabWidget*>("TabControl"))
      pages->setCurrentIndex(Sender()->property("tag").toInt());
    ShowForm("TFTech", true);
  };
  h["IWinMemStatClick"] = [this] {
    // A fresh report each time, freed afterwards.
    TFMemState report(this);
    ShowModal(report);
  };
  h["Wizard1Click"] = [this] {
    // The wizard's callback returning true means that a mission is to be opened. The open command
    // runs with its own action as the sender, just as if it had been chosen from the menu.
    if (showWizard && showWizard()) RunCommand(Command("IOpenMission"), "IOpenMissionClick");
  };
}

// Reached both from the palette and from the Tools menu. From the menu the button is not yet
// pressed, so it is checked here, and the exclusive group releases the former one.
void TFEdMain::ToolHandClick(QToolButton* button) {
  if (!button) return;
  button->setChecked(true);
  EditorState().ActiveTool = button->property("tag").toInt();
  // The pages a tool needs: the grass tool the Grass page, creating units the Units page,
  // placing environment the Environment page, the magic wand its Wand page.
  const int tool = EditorState().ActiveTool;
  // -1 stands for a tool without a page. Tool 7 gives page 2, so Grass is shown and 3, 4 and 5 are
  // hidden; tool 1 gives -1, so all four are hidden and page 0, Areas, comes to the front.
  const int page = tool == 7 ? 2 : tool == 5 ? 3 : tool == 6 ? 4 : tool == 4 ? 5 : -1;
  for (int i = 2; i < 6; ++i) pages_->setTabVisible(i, i == page);
  pages_->setCurrentIndex(page >= 0 ? page : 0);
  UpdateEditCommands();
}

// Swaps the widget shown in the map's place; null brings back the black placeholder. The former
// view must still exist at this call, since its widget is asked for. That widget is taken out of
// the layout and hidden but not deleted.
void TFEdMain::SetMapView(IEdMapView* view) {
  if (mapView_ && mapView_->Widget()) {
    screenLayout_->removeWidget(mapView_->Widget());
    mapView_->Widget()->hide();
  }
  mapView_ = view;
  QWidget* w = view ? view->Widget() : nullptr;
  placeholder_->setVisible(!w);
  if (w) {
    // Changing the parent hides a widget in Qt, so the show() below is needed even for one that
    // was visible before.
    w->setParent(screenPanel_);
    screenLayout_->addWidget(w, 1);
    w->show();
  }
}

// Registering the window as a form too lets Form("TFHEdit") find it, while scriptWindow_ serves
// the places that need it directly, such as closeEvent.
void TFEdMain::SetScriptWindow(QWidget* window) {
  scriptWindow_ = window;
  if (window) forms_["TFHEdit"] = window;
}

// The hex is remembered so that UpdateStatusLine can read it again after an edit, when the mouse
// has not moved.
void TFEdMain::HexUnderCursor(int column, int row) {
  cursorColumn_ = column;
  cursorRow_ = row;
  UpdateStatusLine();
}

// Runs the timer's pass directly, so the message appears now and not up to 500 ms later. An empty
// text clears the bar.
void TFEdMain::ShowLastError(const QString& text) {
  creationError_ = text.toStdString();
  ErrorTimerTimer();
}

void TFEdMain::UpdateCaption() {
  const auto& st = EditorState();
  const std::string profile = WideToUtf8(GetProfilePath());
  setWindowTitle(Q(EditorCaption(ModActive, ModName, profile, st.TestCampaign, st.TestDifficulty, fs::GameFolder(),
                                 st.OpenMapName)));
}

void TFEdMain::UpdateModeMenus() {
  const auto& st = EditorState();
  const bool mapOpen = !st.OpenMapName.empty();
  Menu("IFiles")->menuAction()->setVisible(true);
  Menu("IMode")->menuAction()->setVisible(mapOpen);
  // The caption names the mode the command leads to, not the present one.
  Command("IGameMode")->setText(st.EditMode ? "Go to Gam&e Mode" : "Go to &Edit Mode");
  const bool edit = st.EditMode && mapOpen;
  for (const char* m : {"IEdit", "ISelection", "ITools", "ILayers", "IAreas", "IModify", "IWindows"}) {
    // These menus need both edit mode and an open map. Enabling them here also ends the effect of
    // DisableToolsMenu.
    Menu(m)->menuAction()->setVisible(edit);
    Menu(m)->menuAction()->setEnabled(edit);
  }
}

// Holds until UpdateModeMenus next runs in edit mode with a map open, which enables the menu
// again.
void TFEdMain::DisableToolsMenu() { Menu("ITools")->menuAction()->setEnabled(false); }

void TFEdMain::UpdateEditCommands() {
  // Nothing is refreshed while the window is hidden, and that includes SomeHexSelected further
  // down. Changes made before the window is shown need another call afterwards.
  if (!isVisible()) return;
  auto& st = EditorState();
  Command("IGridVisible")->setChecked(!st.GridHidden);
  Command("IDummyGroundMode")->setChecked(st.DummyGroundMode);
  Command("IZBufferView")->setChecked(st.ZBufferView);
  for (size_t i = 0; i < 6; ++i) Command(kToolItems[i].item)->setChecked(st.ActiveTool == int(i) + 1);
  static const char* const kLayers[] = {"IHeightLayer", "ITerrainLayer", "IGrassLayer", "IEnvLayer", "IUnitLayer",
                                        "IInfoLayer",   "IWaterLayer"};
  static const char* const kVisibility[] = {"IHeightLayerVisibility", "ITerrainLayerVisibility",
                                            "IGrassLayerVisibility",  "IEnvLayerVisibility",
                                            "IUnitLayerVisibility",   "IInfoLayerVisibility",
                                            "IWaterLayerVisibility"};
  bool anyHidden = false;
  // The ticks agree with the layer panel for all seven layers, the water layer's too.
  for (size_t i = 0; i < 7; ++i) {
    Command(kLayers[i])->setChecked(st.ActiveLayer == int(i) + 1);
    Command(kVisibility[i])->setChecked(st.LayerVisible[i]);
  }
  for (bool v : st.LayerVisible) anyHidden |= !v;
  Command("IShowAll")->setEnabled(anyHidden);
  auto visible = [this](const char* form) {
    QWidget* w = Form(form);
    return w && w->isVisible();
  };
  // Game mode closes the tool windows; their ticks say which ones edit mode shows again.
  if (st.EditMode) {
    // Overwrites the ticks with what is visible now. When game mode is left, ShowEditModeWindows
    // has to read the ticks before this runs in edit mode, or those of the windows still closed
    // would be lost.
    Command("IWinGrass")->setChecked(visible("TFGrassFilter"));
    Command("IWinConfigs")->setChecked(visible("TFConfigs"));
    Command("IWinDevelop")->setChecked(visible("TFDevelop"));
    Command("IWinVesk")->setChecked(scriptWindow_ ? scriptWindow_->isVisible() : visible("TFHEdit"));
    Command("IWinMinimap")->setChecked(visible("TFMinimap"));
  }
  const bool mapExists = map_.mapExists && map_.mapExists();
  // Stays 0 without a map or without the callback, which switches off the selection commands and
  // the creation of an area below.
  const int selected = mapExists && map_.selectedHexCount ? map_.selectedHexCount() : 0;
  st.SomeHexSelected = selected > 0;
  Command("ISelectNone")->setEnabled(mapExists && selected > 0);
  // Off only when the whole map is selected: with 100 hexes it is on at 99 and off at 100. Without
  // a hex count it stays on for an existing map.
  Command("ISelectAll")->setEnabled(mapExists && (!map_.hexCount || selected < map_.hexCount()));
  Command("IExpandSelection")->setEnabled(Command("ISelectNone")->isEnabled());
  Command("IContractSelection")->setEnabled(Command("ISelectNone")->isEnabled());
  Command("IHideSelection")->setText(st.SelectionOutlineShown ? "&Hide" : "S&how");
  // The areas: a new one from a selection while fewer than 50 exist; the active one's commands
  // only with an active area; showing all while one is hidden, hiding all while one is shown.
  const int active = zk::editor::AreaTab().activeArea;
  // Area numbers start at 1, so an active area outside 1 to AreaCount means that none is active.
  const bool hasActive = mapExists && active >= 1 && active <= AreaCount;
  bool someHidden = false, someShown = false;
  // One pass sets both flags, and areas of both kinds may exist together. Without a map the loop
  // does not run, both flags stay false and both commands are off.
  for (int n = 1; mapExists && n <= AreaCount; ++n) (Areas[n]->visible ? someShown : someHidden) = true;
  // Either name may be null when an area command has only an item or only a button. A button that
  // is not found in the window is passed over, while an item has to be in the table.
  auto enable = [this](const char* item, const char* button, bool on) {
    if (item) Command(item)->setEnabled(on);
    if (button)
      if (auto* b = findChild<QWidget*>(button)) b->setEnabled(on);
  };
  enable("ICreateArea", "ButCreateArea", st.SomeHexSelected && AreaCount < kMaxAreas);
  for (const char* n : {"IModifyArea", "IDeleteArea", "ISelectArea", "IAddArea", "ISubArea", "ICombineArea"})
    enable(n, nullptr, hasActive);
  for (const char* b : {"ButModifyArea", "ButDeleteArea", "ButSelectArea"}) enable(nullptr, b, hasActive);
  enable("IShowAllAreas", "ButShowAllAreas", someHidden);
  enable("IHideAllAreas", "ButHideAllAreas", someShown);
  Command("IWinAllOccup")->setChecked(st.ShowAllOccupied);
  Command("IWinAllWorking")->setChecked(st.ShowAllWorking);
  const zk::editor::TUndoEntry* undo = mapExists ? zk::editor::UndoTail() : nullptr;
  const zk::editor::TUndoEntry* redo = mapExists ? zk::editor::RedoHead() : nullptr;
  Command("IUndo")->setEnabled(undo != nullptr);
  Command("IUndo")->setText(Q(UndoCaption("&Undo", !undo, undo ? undo->description : "")));
  Command("IRedo")->setEnabled(redo != nullptr);
  Command("IRedo")->setText(Q(UndoCaption("&Redo", !redo, redo ? redo->description : "")));
  // An edit may have changed the hex under the mouse and the count of selected hexes.
  UpdateStatusLine();
}

// Lists each command as "item (handler)" and each separately named handler by its name alone. It
// can only judge what is registered so far, so it has to be called after the last SetHandler of
// the start-up. Rows without a handler name are in order and not listed.
std::vector<std::string> TFEdMain::DeadCommands() const {
  std::vector<std::string> dead;
  for (const TEdCommand& c : EditorCommandTable()) {
    if (c.flags & (kCmdRemoved | kCmdSeparator)) continue;
    const std::string handler = CommandHandlerName(c);
    if (!handler.empty() && !HasHandler(handler)) dead.push_back(std::string(c.name) + " (" + handler + ")");
  }
  for (int i = 1; i <= 9; ++i) {
    const std::string handler = "SpeedButton" + std::to_string(i) + "Click";
    if (!HasHandler(handler)) dead.push_back(handler);
  }
  // The handlers the timers, the tool pages and the other windows run by name.
  for (const char* handler : kHandlersRunByName)
    if (!HasHandler(handler)) dead.push_back(handler);
  return dead;
}

// Depends on CurrentMission, whereas UpdateModeMenus goes by OpenMapName, so both have to be set
// before the two methods run. A disabled panel also disables what is in it, whatever the flags of
// the single buttons say.
void TFEdMain::EnableMapCommands() {
  const bool m = !EditorState().CurrentMission.empty();
  for (const char* n : {"IRestartMission", "ISaveMap", "ISaveMapAs", "ISaveAMapCopy", "IMapPreferences", "IWinResize",
                        "ExportGroundBitmap1", "IExportBitmaps", "ExportWaterHeightMap1", "IExportHeightMap",
                        "ExportWaterImageBin", "ExportGroundEnv", "xxxx1", "exportvehicles1", "ICreateBackup",
                        "IImportBitmaps", "IImportWaterHeightMap", "IImportWaterAnimMap", "ImportWaterImageasbin1",
                        "ImportGBI1"})
    Command(n)->setEnabled(m);
  for (const int code : kToolButtonCodes)
    if (!ToolButtonHidden(code)) toolButtons_[zk::editor::EditorTool(code).Button()]->setEnabled(m);
  cbInfoTerrain_->setEnabled(m);
  for (int i = 1; i <= 8; ++i)
    if (auto* b = findChild<QToolButton*>(QString("SpeedButton%1").arg(i))) b->setEnabled(m);
  rightPanel_->setEnabled(m);
  pages_->setEnabled(m);
  leftPanel_->setEnabled(m);
  screenPanel_->setEnabled(m);
  scrollH_->setEnabled(m);
  scrollV_->setEnabled(m);
  for (const char* menu : {"Testing1", "VeskSupport1", "View1", "IMission"}) Menu(menu)->menuAction()->setVisible(m);
  // The minimap is opened here when its tick is set, but this method does not close it again when
  // the mission goes.
  if (m && Command("IWinMinimap")->isChecked())
    if (QWidget* mini = Form("TFMinimap")) mini->show();
}

void TFEdMain::InitHexInfoPanel() {
  // Clearing and filling the box emits its change signals; the flag is up during that time to mark
  // them as coming from the program and not from the user.
  updatingInfo_ = true;
  // The names of the map's ground types as they are now: a list made before the map or the game's
  // definitions came would name the hexes after other ground types.
  cbInfoTerrain_->clear();
  for (const std::string& n : map_.terrainNames ? map_.terrainNames() : GroundTypeNames()) cbInfoTerrain_->addItem(Q(n));
  if (cbInfoTerrain_->count() > 0) cbInfoTerrain_->setCurrentIndex(0);
  updatingInfo_ = false;
  UpdateStatusLine();
}

// Without a map the labels keep what they show. The flag updatingInfo_ is put to false at the end
// and not back to its former value, so a caller cannot keep its own mark across this call.
void TFEdMain::UpdateStatusLine() {
  if (!map_.mapExists || !map_.mapExists()) return;
  updatingInfo_ = true;
  coords_->setText(QString("Coords: x %1 y %2").arg(cursorColumn_).arg(cursorRow_));
  const THexInfo hex = map_.hexInfo ? map_.hexInfo(cursorColumn_, cursorRow_) : THexInfo{};
  // Off the map just the coordinates and this label change; height, terrain, water and slope still
  // show the last hex that was on the map.
  if (!hex.onMap) {
    labInfoHexType_->setText("(out of map)");
  } else {
    // The depth is the water level less the height: level 5 over height 3 gives "water: 2". With
    // both equal the hex counts as dry and shows a dash.
    labHladina_->setText(hex.height < hex.waterLevel ? QString("water: %1").arg(hex.waterLevel - hex.height)
                                                     : QString("water: -"));
    static const char* const kKinds[] = {"", "(near border)", "(near withdraw)", "(border)", "(withdraw)"};
    // The kinds count from 1 and the table from 0: kind 4 shows "(border)" and kind 1 nothing. The
    // range test also turns values outside 1 to 5 into an empty text.
    labInfoHexType_->setText(hex.borderKind >= 1 && hex.borderKind <= 5 ? kKinds[hex.borderKind - 1] : "");
    labHeight_->setText(QString("Height: %1").arg(hex.height));
    // Ground types count from 1, the entries of the box from 0, so the box must hold the map's
    // types in their order. For an index it does not have, itemText gives an empty string.
    labTerrain_->setText("Terrain: " + cbInfoTerrain_->itemText(hex.terrain - 1));
    // One number holds both parts: the slope is the value divided by 8, the direction the
    // remainder. 21 reads as slope 2 in direction 5, and everything up to 7 has slope 0 and shows
    // as flat.
    labSlope_->setText(hex.slopeByte > 7
                           ? QString("(slope %1 in direction %2)").arg(hex.slopeByte / 8).arg(hex.slopeByte % 8)
                           : QString("(flat)"));
  }
  const int count = map_.selectedHexCount ? map_.selectedHexCount() : 0;
  labSel_->setText(count > 0 ? QString("Selected Hexes: %1").arg(count) : QString());
  updatingInfo_ = false;
}

void TFEdMain::ErrorTimerTimer() {
  const QColor face = QApplication::palette().color(QPalette::Button);
  auto paint = [this](const QColor& c) {
    QPalette p = errorBar_->palette();
    p.setColor(QPalette::Window, c);
    errorBar_->setPalette(p);
  };
  // creationError_ works as a letter box with three states: a text is a new message, "nil" means
  // the last one has been taken, and empty asks for the bar to be cleared. Marking it "nil" after
  // taking it keeps the next tick from starting the blinking over again.
  if (!creationError_.empty() && creationError_ != "nil") {
    lastError_ = Q(creationError_);
    paint(face);
    blink_ = 0;
    creationError_ = "nil";
  } else if (creationError_.empty()) {
    lastError_.clear();
    paint(face);
    blink_ = 0;
  }
  errorBar_->setText("Last Error: " + (lastError_.isEmpty() ? QString("None") : lastError_));
  // Ten passes, red at the even counts and plain at the odd ones, so the bar blinks five times and
  // ends plain at count 9. At 500 ms that is about five seconds; the text stays after it.
  if (!lastError_.isEmpty() && blink_ < 10) {
    paint(blink_ % 2 == 0 ? QColor(Qt::red) : face);
    ++blink_;
  }
}

void TFEdMain::InitTimerTimer() {
  InitHexInfoPanel();
  // The stop makes the repeating timer fire once. It gives the names of the ground types a second
  // filling after the one in the constructor.
  initTimer_->stop();
  // The face gallery's list of galleries.
  if (auto* gallery = qobject_cast<TFGallery*>(Form("TFGallery"))) gallery->FillGalleryList();
}

void TFEdMain::WizardTimerTimer() {
  // Waits until resizeEvent has counted two changes of size, looking again once a second.
  if (resizes_ < 2) return;
  // Stopped before the wizard opens, since a dialog's own event loop would let the timer fire
  // again and start a second one.
  wizardTimer_->stop();
  handlers_["Wizard1Click"]();
}

// A seed other than 0 is kept; 0 stands for a map that has none yet. The map's seed, where there
// is a callback for it, takes the place of the one in the state first.
void TFEdMain::CheckFaceRandomSeed(bool announce) {
  auto& st = EditorState();
  if (map_.faceSeed) st.FaceSeed = map_.faceSeed();
  if (st.FaceSeed != 0) return;
  // A seed of its own, from the clock, that leaves the program's random streams as they were.
  std::mt19937 gen(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  st.FaceSeed = int32_t(std::uniform_int_distribution<int32_t>(0, 2147483646)(gen));
  // The new seed goes into the map in memory and lasts only if the map is saved, which is what the
  // warning asks for. InitEditor has no mission open and passes false to keep it quiet.
  if (map_.setFaceSeed) map_.setFaceSeed(st.FaceSeed);
  if (announce)
    QMessageBox::warning(this, "Warning",
                         QString("Randomseed for faces changed from 0 to %1, please save your map.\nThis ensures "
                                 "that faces will be unique in all missions.")
                             .arg(st.FaceSeed));
}

void TFEdMain::SyncScrollBars() {
  if (!map_.mapExists || !map_.mapExists() || !map_.mapPixelRect || !map_.viewPosition) return;
  const QRect r = map_.mapPixelRect();
  const QPoint at = map_.viewPosition();
  // The ranges come before the values because a scroll bar cuts a value down to its present range.
  // QRect's right() is the last pixel inside: a map from 0 with a width of 640 gives 0 to 639.
  scrollH_->setRange(r.left(), r.right());
  scrollV_->setRange(r.top(), r.bottom());
  scrollH_->setValue(at.x());
  scrollV_->setValue(at.y());
}

// Timer and flag have to change together, as RunKeepingTimer and ResumeGameTimer decide by the
// flag. Code that starts or stops gameTimer_ directly leaves the flag telling the former state.
void TFEdMain::StartGameTimer() {
  gameTimer_->start();
  EditorState().GameTimerRunning = true;
}

void TFEdMain::StopGameTimer() {
  gameTimer_->stop();
  EditorState().GameTimerRunning = false;
}

// For a timer halted without StopGameTimer: the flag still says running, so it starts again. After
// StopGameTimer this does nothing.
void TFEdMain::ResumeGameTimer() {
  if (EditorState().GameTimerRunning) gameTimer_->start();
}

void TFEdMain::ShowEditModeWindows() {
  // Edit mode's meters only with "Measure in editor".
  MetersHidden = !EditorState().ShowMeasureEditor;
  // The tool windows whose Windows items are ticked come back (at start: those left open); the
  // minimap only with a map open.
  const bool mapOpen = map_.mapExists && map_.mapExists();
  const std::pair<const char*, const char*> kToolWindows[] = {
      {"TFGrassFilter", "IWinGrass"}, {"TFMinimap", "IWinMinimap"}, {"TFConfigs", "IWinConfigs"}, {"TFDevelop", "IWinDevelop"}};
  for (const auto& [form, item] : kToolWindows) {
    QWidget* w = Form(form);
    // A form that is not registered is passed over in silence, unlike in ShowForm, which reports
    // it.
    if (!w || !Command(item)->isChecked() || (std::string_view(form) == "TFMinimap" && !mapOpen)) continue;
    w->show();
    w->raise();
  }
}

// Called once the window exists, with the command line's parameters. The mission and map names are
// emptied before EnableMapCommands, so the editor begins with the map commands off.
void TFEdMain::InitEditor(const std::vector<std::string>& params) {
  auto& st = EditorState();
  st.GameDisplayWindowed = true;
  st.GameDisplayWidth = 1024;
  st.GameDisplayHeight = 768;
  // The offscreen platform's screen is a virtual one of no fixed size: the check is for real screens.
  QScreen* screen = QApplication::primaryScreen();
  if (screen && QGuiApplication::platformName() != "offscreen" && screen->geometry().width() < 1024) {
    QMessageBox::critical(this, "Error", "This program requires display resolution 1024x768 or higher");
    std::exit(1);
  }
  const TEditorSwitches s = ParseEditorSwitches(params);
  // From here on the switches decide; the values set at the top hold only until the parameters
  // have been read.
  st.GameDisplayWindowed = s.windowed;
  st.GameDisplayWidth = s.width;
  st.GameDisplayHeight = s.height;
  st.SoundOff = s.soundOff;
  UpdateModeMenus();
  st.CurrentMission.clear();
  st.OpenMapName.clear();
  CheckFaceRandomSeed(false);
  EnableMapCommands();
  // The editor starts in edit mode.
  ShowEditModeWindows();
  StartGameTimer();
  UpdateCaption();
  initTimer_->start();
  // A map named on the command line is opened in place of the wizard.
  const bool mapNamed =
      std::any_of(params.begin(), params.end(), [](const std::string& p) { return p.rfind("MAP=", 0) == 0; });
  // The parameter must begin with exactly "MAP=", in capitals. WizardTimerTimer then waits for the
  // window to settle before it opens the wizard.
  if (!mapNamed) wizardTimer_->start();
}

void TFEdMain::closeEvent(QCloseEvent* event) {
  // A second close event skips the questions and the shutdown, which are done just once.
  if (!closed_) {
    // Map edits not saved yet: a save that fails or Cancel keeps the editor open.
    if (!AskToSaveMapChanges()) {
      event->ignore();
      return;
    }
    // The script modules close first, each modified one asking; Cancel keeps the editor open.
    if (auto* hedit = qobject_cast<TFHEdit*>(scriptWindow_); hedit && !hedit->CloseAllModules()) {
      event->ignore();
      return;
    }
    // Set before the rest so that RunKeepingTimer does not start the timer again when the close
    // came from a command. The settings are stored while the session is still open, so last_map
    // gets the name of the map in use.
    closed_ = true;
    StopGameTimer();
    StoreSettings();
    CloseGameSession();
    displayShutDown_ = true;
  }
  QMainWindow::closeEvent(event);
  // The main window's closing ends the message loop.
  QCoreApplication::quit();
}

void TFEdMain::resizeEvent(QResizeEvent* event) {
  // The count stops at 3, enough for WizardTimerTimer, which asks for 2, and it cannot overflow
  // however often the window is resized.
  if (resizes_ < 3) ++resizes_;
  QMainWindow::resizeEvent(event);
}

}  // namespace zk::ed
