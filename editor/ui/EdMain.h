// The editor's one top-level window `FEdMain`: the command table in the menu bar (and the two
// popup menus the script window copies), the tool palette and the hex information on the left,
// the map view in the middle with the status bar above and the error bar below it, the layer panel
// on the right and the tool pages along the bottom; its settings, caption, menu states, timers and
// the commands of the View, Testing and Windows menus.
#pragma once
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QScrollBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace zk::ed {

class IEdMapView;

// The hex fields the status line shows (read from the map by the map's owner).
struct THexInfo {
  bool onMap = false;
  int borderKind = 1;  // 1 inside, 2 near border, 3 near withdraw, 4 border, 5 withdraw
  int terrain = 1;     // 1-based ground type
  int height = 0;
  int slopeByte = 0;
  int waterLevel = 0;
};

// What the main window reads of the open map; the map's owner fills it (without it the window
// behaves as with no map open).
struct TEdMapAccess {
  std::function<bool()> mapExists;
  std::function<THexInfo(int column, int row)> hexInfo;
  std::function<int()> selectedHexCount;
  std::function<int()> hexCount;  // every hex of the map
  // The ground type names of the rule tables, in table order.
  std::function<std::vector<std::string>()> terrainNames;
  // The map's pixel rectangle and the view's pixel position (for the scroll bars).
  std::function<QRect()> mapPixelRect;
  std::function<QPoint()> viewPosition;
  // The map's face seed (0: none yet).
  std::function<int32_t()> faceSeed;
  std::function<void(int32_t)> setFaceSeed;
};

class TFEdMain;

// Holds the game timer stopped while a command works and starts it again on every way out of
// the command (an error it raises included).
class TGameTimerHold {
 public:
  explicit TGameTimerHold(TFEdMain& main);
  ~TGameTimerHold();
  TGameTimerHold(const TGameTimerHold&) = delete;
  TGameTimerHold& operator=(const TGameTimerHold&) = delete;

 private:
  TFEdMain& main_;
};

class TFEdMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TFEdMain(QWidget* parent = nullptr);
  ~TFEdMain() override;

  // The item of the command table with that object name (its menus included); null when none.
  QAction* Command(const QString& name) const;
  QMenu* Menu(const QString& name) const;
  // Runs `handler` when the item `name` is chosen (in place of its default handler). False when
  // the table has no such item.
  bool OnCommand(const QString& name, std::function<void()> handler);
  // Gives the handler of that name (shared by the items that name it, e.g. "ILayerClick"; the
  // item that ran it is Sender()). Replaces the window's own handler of that name.
  void SetHandler(const std::string& handlerName, std::function<void()> handler);
  bool HasHandler(const std::string& handlerName) const;
  // The items of the command table (hidden ones too, not those creation removes) and the selection
  // panel's buttons whose handler nobody gave, as "NAME (HANDLER)". The program refuses to start
  // while one is left, so that no command the editor shows can be dead.
  std::vector<std::string> DeadCommands() const;
  // Runs the handler of that name, guarded (the selection panel's buttons run
  // "SpeedButton1Click" ... "SpeedButton9Click", the map's owner gives them).
  void RunHandler(const std::string& handlerName);
  // The item whose command runs now.
  QAction* Sender() const { return sender_; }

  // Runs a handler so that an error it raises is shown in a message box and the editor goes on.
  static void RunGuarded(const std::function<void()>& handler, QWidget* owner = nullptr);
  // Shows a modal dialog with the game timer stopped meanwhile; its result.
  int ShowModal(QDialog& dialog);
  // Before the open mission's map goes (closing, Open, Restart): when it was edited since it was
  // last saved or opened, asks whether to save it. Yes saves, No drops the edits; false when the
  // designer cancels or the save failed, and the map stays.
  bool AskToSaveMapChanges();

  // The map view's place in the middle of the window. The window does not own the view object;
  // its widget becomes the window's child. Null takes the view away.
  void SetMapView(IEdMapView* view);
  IEdMapView* MapView() const { return mapView_; }
  QWidget* ScreenPanel() const { return screenPanel_; }
  QScrollBar* ScrollBarH() const { return scrollH_; }
  QScrollBar* ScrollBarV() const { return scrollV_; }
  void SetMapAccess(TEdMapAccess access) { map_ = std::move(access); }

  // The script window (shown by Windows > Vesk Editor Visible); the main window does not own it.
  void SetScriptWindow(QWidget* window);
  QWidget* ScriptWindow() const { return scriptWindow_; }

  // The map view reports the hex under the mouse on every move: the status line follows it.
  void HexUnderCursor(int column, int row);
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  // The world model's creation-error text: empty after a successful check, a message after a
  // refusal; the error bar sets it to "nil" once shown.
  std::string& CreationErrorText() { return creationError_; }
  // A refusal shown at once in the error bar (as the error timer would).
  void ShowLastError(const QString& text);

  // The start-up step, run once after every editor window exists.
  void InitEditor(const std::vector<std::string>& params);
  void StoreExportPath();
  void StoreSettings();
  void UpdateModeMenus();
  void UpdateCaption();
  void UpdateEditCommands();
  // Edit mode's meters and the tool windows whose Windows items are ticked, as edit mode is
  // entered (at start and back from game mode).
  void ShowEditModeWindows();
  void EnableMapCommands();
  void UpdateStatusLine();
  void InitHexInfoPanel();
  void CheckFaceRandomSeed(bool announce);
  void DisableToolsMenu();
  void ToolHandClick(QToolButton* button);
  void SyncScrollBars();

  // The game timer (stopped while a modal dialog is open).
  void StartGameTimer();
  void StopGameTimer();
  void ResumeGameTimer();
  QTimer* GameTimer() const { return gameTimer_; }
  QTimer* InitTimer() const { return initTimer_; }
  QTimer* WizardTimer() const { return wizardTimer_; }
  QTimer* ErrorTimer() const { return errorTimer_; }
  QTimer* ToolTimer() const { return toolTimer_; }

  // The windows the commands show (created by the start-up; null until then).
  std::map<std::string, QWidget*>& Forms() { return forms_; }
  QWidget* Form(const std::string& className) const;
  // The wizard at start-up and from Files > Wizard; true when it asked to load a map.
  std::function<bool()> showWizard;

  // The error timer's pass (every 500 ms).
  void ErrorTimerTimer();
  void WizardTimerTimer();
  void InitTimerTimer();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildLayout();
  void BuildCommandTable();
  void InstallOwnHandlers();
  void RunCommand(QAction* action, const std::string& handlerName);
  // Runs a command guarded; a game timer that ran before runs again afterwards, however the
  // command ended.
  void RunKeepingTimer(const std::function<void()>& handler);
  void ReadSettings();
  void ShowForm(const std::string& className, bool modal);
  // A command's handler or a form that the start-up did not make: an error box names it.
  void MissingPart(const QString& what);

  std::map<std::string, std::function<void()>> handlers_;
  std::map<QString, QAction*> actions_;
  std::map<QString, QMenu*> menus_;
  QAction* sender_ = nullptr;
  std::map<std::string, QWidget*> forms_;
  TEdMapAccess map_;

  QWidget* screenPanel_ = nullptr;
  QVBoxLayout* screenLayout_ = nullptr;
  QWidget* placeholder_ = nullptr;
  QScrollBar* scrollH_ = nullptr;
  QScrollBar* scrollV_ = nullptr;
  IEdMapView* mapView_ = nullptr;
  QWidget* scriptWindow_ = nullptr;
  QButtonGroup* tools_ = nullptr;
  std::map<QString, QToolButton*> toolButtons_;
  QLabel *coords_ = nullptr, *labTerrain_ = nullptr, *labHeight_ = nullptr, *labHladina_ = nullptr,
         *labSlope_ = nullptr, *labInfoHexType_ = nullptr, *labSel_ = nullptr;
  QComboBox* cbInfoTerrain_ = nullptr;
  QLabel* statusBar_ = nullptr;
  QLabel* errorBar_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QWidget *leftPanel_ = nullptr, *rightPanel_ = nullptr;
  QTimer *gameTimer_ = nullptr, *toolTimer_ = nullptr, *initTimer_ = nullptr, *errorTimer_ = nullptr,
         *wizardTimer_ = nullptr;
  int cursorColumn_ = -1, cursorRow_ = -1;
  bool updatingInfo_ = false;
  std::string creationError_;
  QString lastError_;
  int blink_ = 0;
  int resizes_ = 0;
  bool displayShutDown_ = false;
  bool closed_ = false;
};

}  // namespace zk::ed
