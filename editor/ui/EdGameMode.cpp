#include "editor/ui/EdGameMode.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <cstdio>
#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdMissionFolder.h"
#include "editor/map/EdState.h"
#include "editor/map/EdWaterImage.h"
#include "editor/map/EdWorld.h"
#include "editor/ui/EdDevelopDialogs.h"
#include "editor/ui/EdMissionDialogs.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMapViewWidget.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/gameui/UGameKeys.h"
#include "engine/gameui/UGameScreen.h"
#include "engine/gameui/UGameScreenStart.h"
#include "engine/gameui/UInterfaceJoins.h"
#include "engine/graphics/MainWindow.h"
#include "engine/graphics/USyncLog.h"
#include "engine/ui/UDisplayHelpers.h"
#include "platform/display/Display.h"
#include "engine/graphics/Colors.h"
#include "engine/render/UDirtyRects.h"
#include "engine/render/UScreenSectors.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/SMapState.h"
#include "engine/session/SMapValues.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameTick.h"
#include "engine/session/UMissionEnd.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/ui/UDXControls.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"

namespace zk::ed {

namespace ze = zk::editor;

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A game-mode frame's form updates and its presentation, in the presentation meter's sample of
// the frame.
void NoteFrameTimes(int64_t forms, int64_t frame) {
  try {
    PresentationMeter().AddValue(int(std::min<int64_t>(forms, 100000)), 2);
    PresentationMeter().AddValue(int(std::min<int64_t>(frame, 100000)), 3);
  } catch (const std::exception&) {
    // A meter that has run full only stops counting.
  }
}

// The fog as the designer edits (off) and as the mission plays (its own choice).
void ShowFog(uint8_t mode) {
  fogOff = mode;
  RepaintFogForView();
  RefreshFogDisplay();
}

TGameModeJoins& Joins();

// What the designer set that the map's own state does not hold: the mission's description (its
// campaign, author and working files), its module lists, the fog side and the side flags of Map
// Preferences, the water image and the files that could not be read when it was opened. Game
// mode gives them back as they were when it began.
struct TEditedMission {
  std::vector<std::string> missionModules, libraries;
  int32_t campaignNumber = 0, missionNumber = 0;
  bool nonCampaign = true;
  std::string author, inputName, outputName;
  bool inputOutput = false;
  int32_t playerFogSide = 1;
  std::array<uint8_t, 9> sideFlags{};
  ze::TWaterImage water;
  TUnreadMissionFiles unread;

  static TEditedMission Take() {
    const auto& s = GameSession();
    return {s.missionModules,  s.libraries, s.campaignNumber,     s.missionNumber,
            s.nonCampaign,     s.author,    s.inputName,          s.outputName,
            s.inputOutput,     MapValues.playerFogSide, MapOptionsSideFlags(), ze::WaterImage(),
            UnreadMissionFiles};
  }
  void GiveBack() const {
    auto& s = GameSession();
    s.missionModules = missionModules;
    s.libraries = libraries;
    s.campaignNumber = campaignNumber;
    s.missionNumber = missionNumber;
    s.nonCampaign = nonCampaign;
    s.author = author;
    s.inputName = inputName;
    s.outputName = outputName;
    s.inputOutput = inputOutput;
    MapValues.playerFogSide = playerFogSide;
    MapOptionsSideFlags() = sideFlags;
    UnreadMissionFiles = unread;
    ze::WaterImage() = water;
    if (!water.bytes.empty()) ze::ShowWaterImageInGround();
  }
};

bool& PrintChecks() {
  static bool on = false;
  return on;
}

// The game's own screen, made once and shown for the running mission as the game shows it when
// a game starts; false when the game's display could not be made.
bool ShowGameScreen() {
  if (!GameScreen() && Joins().createGameScreen) Joins().createGameScreen();
  TGameScreen* screen = GameScreen();
  if (!screen || !DisplayDevice()) return false;
  if (CurrentScreenMode != 3) SetScreenMode(3);
  screen->SetBounds(0, 0, ScreenWidth(), ScreenHeight());
  screen->BlackViewOnce = true;
  screen->LookFollowed = false;
  GameScreenCurrentLook = GameScreenLook(DisplaySettings.screenWidth, LocalPlayerNation());
  if (GameScreenCurrentLook != screen->LoadedLook || screen->Width != screen->TopBar->Width)
    screen->LoadInterface(GameScreenCurrentLook);
  if (GameScreenHooks.initMiniMap) GameScreenHooks.initMiniMap();
  // A game the screen ends itself (the game menu's leave) goes back to editing.
  screen->ReturnProc = [] { EditorState().EditViewRequested = true; };
  screen->Show();
  return true;
}

void HideGameScreen() {
  if (GameScreen() && GameScreen()->Visible) GameScreen()->Hide();
}

// The messages of the game's window (the mouse and keys of the display window) to the game.
void DispatchGameMessages() {
  display::Device* d = DisplayDevice();
  if (!d) return;
  auto* headless = dynamic_cast<display::HeadlessDevice*>(d);
  display::Message m;
  while (d->PollMessage(m)) {
    // A key is down from its key-down message on, as the game's window sees it (Ctrl held while
    // the E of Ctrl+E comes).
    if (headless && (m.msg == display::WM_KEYDOWN || m.msg == display::WM_SYSKEYDOWN))
      headless->SetKeyDown(uint32_t(m.wParam), true);
    if (headless && (m.msg == display::WM_KEYUP || m.msg == display::WM_SYSKEYUP))
      headless->SetKeyDown(uint32_t(m.wParam), false);
    MainWndProc(m.msg, m.wParam, m.lParam);
  }
}

TGameModeJoins& Joins() {
  static TGameModeJoins joins;
  return joins;
}

class TGameModeRunner : public QObject {
 public:
  TGameModeRunner(TFEdMain& main, TEditorMapView* view) : QObject(&main), main_(main), view_(view) {
    // The application's idle handler: passes run back to back while the game timer is enabled;
    // the game timer's own events run none.
    idle_ = new QTimer(this);
    idle_->setInterval(10);
    connect(idle_, &QTimer::timeout, this, [this] {
      if (main_.GameTimer()->isActive()) TFEdMain::RunGuarded([this] { Pass(); }, &main_);
    });
    idle_->start();
    // The game screen in the editor: the editor paces the ticks; the screen's command 1020 and
    // the game's key command 581 ask for edit mode.
    GameScreenHooks.ticksPacedOutside = [] { return !EditorState().EditMode; };
    GameScreenHooks.requestEditMode = [] { EditorState().EditViewRequested = true; };
    GameKeyHooks.requestEditMode = [] { EditorState().EditViewRequested = true; };
    // A modal form of the game (the game menu, a question) runs its own loop: the display window
    // keeps taking the mouse and keys and showing the frames meanwhile.
    ToolkitHooks.beforeTurn = [this, before = ToolkitHooks.beforeTurn] {
      if (before) before();
      if (!display_ || EditorState().EditMode) return;
      display_->Present();
      QApplication::processEvents();
    };
    main_.SetHandler("IGameModeClick", [this] {
      if (EditorState().EditMode)
        EnterGameMode();
      else
        EditorState().EditViewRequested = true;
    });
  }
  ~TGameModeRunner() override { delete display_; }

  TGameDisplayWindow* Display() const { return display_; }
  int32_t ticksRun = 0;
  int watchLeft = 0, watched = 0;
  std::function<void(int, const QImage&)> watch;
  // The script window's Run: game mode at once, outside a pass (the script window, which holds
  // the game timer while it is active, goes as game mode starts).
  void EnterGameModeNow() {
    if (!inPass_) EnterGameMode();
  }

 private:
  void Pass() {
    if (inPass_) return;
    inPass_ = true;
    struct TClear {
      bool& flag;
      ~TClear() { flag = false; }
    } clear{inPass_};
    auto& st = EditorState();
    if (st.EditMode) {
      if (!st.EditViewRequested) EnterGameMode();
      else {
        DevelopRefresh();
        if (view_) view_->BlinkStep();
        UpdateViewStatistics();
        if (watchLeft > 0 && view_) {
          --watchLeft;
          // The picture of this pass: the view drawn now, not as its timer last drew it.
          view_->DrawNow();
          if (watch) watch(++watched, view_->Picture());
        }
      }
      return;
    }
    if (st.EditViewRequested) {
      EnterEditMode();
      return;
    }
    GameModeTick();
    if (!st.EditMode && ze::AutosaveDue(clock_, st.AutosaveTime, GameTickCounter())) SaveGame(kAutoSave);
  }

  void EnterGameMode() {
    auto& st = EditorState();
    if (!CurrentMap) return;
    // What the designer made, to be given back when the game is over (a run a stopped script
    // goes on with keeps the one taken when it started).
    if (!hasSnapshot_) {
      // Written with the mission's own fog type, as a save of the mission writes it, so that the
      // map read back keeps it.
      const uint8_t editing = fogOff;
      fogOff = FogModeOfType(MapValues.fogType);
      snapshot_ = WriteMapImage(true);
      fogOff = editing;
      edited_ = TEditedMission::Take();
      explored_.clear();
      ForEachMapHex([this](int x, int y) { explored_.push_back(HexAt(x, y).explored); });
      hasSnapshot_ = true;
    }
    if (Joins().beforeGame) Joins().beforeGame();
    editedFog_ = MissionFogChoice;
    // The game sees as the mission's side sees: the fog of Map Preferences' fog side (by default
    // the fog group of the player's side).
    viewGroup = uint8_t(std::clamp(int(MapValues.playerFogSide), 1, 8));
    ShowFog(MissionFogChoice);
    RebuildScreenSectors();
    clock_ = {};
    if (QWidget* w = main_.ScriptWindow(); w && w->isVisible()) {
      // The hidden script window no longer holds the game timer.
      w->hide();
      main_.ResumeGameTimer();
    }
    // The game's meters only with "Measure in game".
    MetersHidden = !st.ShowMeasureGame;
    st.EditMode = false;
    ze::EditMode = false;
    // The tool windows are closed while the game runs; their Windows items keep their ticks.
    for (const char* form : {"TFGrassFilter", "TFConfigs", "TFDevelop", "TFMinimap"})
      if (QWidget* w = main_.Form(form)) w->hide();
    st.EditViewRequested = false;
    main_.UpdateModeMenus();
    main_.showMinimized();
    ze::InvalidateWorldView();
    if (!ShowGameScreen()) {
      main_.ShowLastError("The game's display could not be made");
      st.EditViewRequested = true;
      return;
    }
    // (after the game screen, whose making joins its own end hooks)
    HoldMissionEndScreens(true);
    display_ = new TGameDisplayWindow(ScreenWidth(), ScreenHeight());
    display_->move(0, 0);
    display_->show();
    display_->raise();
    display_->activateWindow();
    display_->setFocus();
    UpdateForms();
    IdleFrame();
    display_->Present();
  }

  // restore: the mission starts afresh on the map as it was edited (not after a stopped script,
  // whose run the debugger goes on with).
  void EnterEditMode(bool restore = true) {
    auto& st = EditorState();
    HoldMissionEndScreens(false);
    ShowFog(2);
    HideGameScreen();
    delete display_;
    display_ = nullptr;
    if (hasSnapshot_ && restore) {
      // The game played on the designer's map: the mission starts afresh from what was edited.
      hasSnapshot_ = false;
      std::string error;
      if (!st.CurrentMission.empty()) {
        CloseGameSession();
        if (!view_->OpenMission(st.CurrentMission, error)) main_.ShowLastError(QString::fromStdString(error));
      }
      // Read as the mission's own fog has it, as the mission's loader does.
      fogOff = editedFog_;
      ReadMapImage(snapshot_, true, "the edited map");
      snapshot_ = {};
      // The read's sight rebuild marks what the units see as explored; the edited map had its own.
      size_t at = 0;
      ForEachMapHex([this, &at](int x, int y) {
        if (at < explored_.size()) HexAt(x, y).explored = explored_[at++];
      });
      explored_.clear();
      edited_.GiveBack();
      edited_ = {};
      MissionFogChoice = editedFog_;
      ShowFog(2);
      GameSession().missionEndCode = 0;
    }
    st.EditMode = true;
    ze::EditMode = true;
    st.EditViewRequested = true;
    statsStart_ = -1;
    main_.ShowEditModeWindows();
    main_.UpdateModeMenus();
    main_.UpdateEditCommands();
    main_.showNormal();
    if (view_) view_->ReturnToEditView();
  }

  void GameModeTick() {
    ze::TGameModeGame game;
    game.paused = [] { return GamePaused; };
    game.tickCounter = [] { return GameTickCounter(); };
    game.runTick = [this] {
      GameTick();
      DevelopRefresh();
      // A point of the wind graph for every step, also for the steps run without a frame when the
      // game is behind time.
      if (auto* wind = qobject_cast<TFWind*>(main_.Form("TFWind")); wind && wind->isVisible()) wind->DrawWindGraph();
      IncSimStepCount();
      ++ticksRun;
      if (PrintChecks() && GameTickCounter() % 20 == 0) {
        std::printf("tick %d check %u\n", GameTickCounter(), SyncCheckValue());
        std::fflush(stdout);
      }
      // The mission's end in the editor: back to editing at once.
      const int32_t result = GameSession().missionEndCode;
      if (result != 0 && ze::EditorMissionEnd(result).action != ze::EEditorMissionEnd::kNothing) {
        EditorState().EditViewRequested = true;
        EnterEditMode();
      }
    };
    game.scriptStopped = [] { return Joins().scriptStopped && Joins().scriptStopped(); };
    game.editMode = [] { return EditorState().EditMode; };
    game.now = NowMs;
    game.speed = ExplosionHooks.gameSpeed ? ExplosionHooks.gameSpeed() : 4;
    DispatchGameMessages();
    if (EditorState().EditViewRequested) return;
    const ze::TGameModeStepResult r = ze::GameModeStep(clock_, game);
    if (r.scriptStopped) {
      // Back to editing before a frame is drawn, the script window at the stopped line; the
      // stopped script is kept (the mission is not started afresh).
      EditorState().EditViewRequested = true;
      EnterEditMode(false);
      if (Joins().showStopped) Joins().showStopped();
      return;
    }
    if (!r.log.empty()) LogWrite(3, r.log);
    if (EditorState().EditMode || !display_) return;
    // The frame: the game screen's work of a frame (the world picture, the panels), then the
    // desktop drawn and presented; the two times go to the presentation meter.
    const int64_t formsFrom = NowMs();
    if (!r.frameOnly) UpdateForms();
    const int64_t frameFrom = NowMs();
    IdleFrame();
    if (!r.frameOnly) NoteFrameTimes(frameFrom - formsFrom, NowMs() - frameFrom);
    display_->Present();
  }

  // While the editor runs the mission, its end goes straight back to editing (the tick's check
  // of the result): no debriefing, no question after a defeat and no command of the game's end
  // screens is shown over the game, and the game is not left, so that edit mode finds the session
  // it takes the designer's map back from.
  void HoldMissionEndScreens(bool hold) {
    auto& h = MissionEndHooks();
    if (hold == holdingEnd_) return;
    holdingEnd_ = hold;
    if (hold) {
      kept_ = h;
      h.showDebrief = [] { return int32_t(0); };
      h.showQueryDialog = [](const std::u16string&, const std::vector<std::u16string>&) { return int32_t(0); };
      h.hideGameScreen = [] { HideGameScreen(); };
      h.gameScreenCommand = [](int32_t) {};
      h.callReturnProcedure = [] { EditorState().EditViewRequested = true; };
    } else {
      h = std::move(kept_);
      kept_ = {};
    }
  }

  // The status line's view statistics, measured over about a second of edit-mode passes.
  void UpdateViewStatistics() {
    const int64_t now = NowMs();
    const TRedrawCounts& c = RedrawCounts();
    if (statsStart_ >= 0 && now >= statsStart_ && now - statsStart_ < 1000) return;
    if (statsStart_ >= 0 && now >= statsStart_) {
      const ze::TViewStatistics s{now - statsStart_,        c.frames - statsFrom_.frames,
                                  c.rects - statsFrom_.rects, c.mergeSteps - statsFrom_.mergeSteps,
                                  c.drawnArea - statsFrom_.drawnArea, c.viewArea - statsFrom_.viewArea,
                                  ticksRun - statsSteps_};
      if (auto* status = main_.findChild<QLabel*>("StatusBar1"))
        status->setText(QString::fromStdString(ze::ViewStatisticsLine(s)));
    }
    statsStart_ = now;
    statsFrom_ = c;
    statsSteps_ = ticksRun;
  }

  // The developer panel's refresh: each pass of edit mode and each game step, also while game
  // mode has the panel hidden.
  void DevelopRefresh() {
    if (auto* develop = qobject_cast<TFDevelop*>(main_.Form("TFDevelop")))
      develop->TickRefresh(++developFrames_, GameSession().tick);
  }

  TFEdMain& main_;
  TEditorMapView* view_;
  int developFrames_ = 0;
  int64_t statsStart_ = -1;
  TRedrawCounts statsFrom_;
  int32_t statsSteps_ = 0;
  QTimer* idle_ = nullptr;
  TGameDisplayWindow* display_ = nullptr;
  ze::TGameModeClock clock_;
  zk::TMapImage snapshot_;
  TEditedMission edited_;
  std::vector<uint8_t> explored_;
  bool hasSnapshot_ = false;
  uint8_t editedFog_ = 0;
  bool inPass_ = false;
  bool holdingEnd_ = false;
  TMissionEndHooks kept_;
};

TGameModeRunner*& Runner() {
  static TGameModeRunner* runner = nullptr;
  return runner;
}

}  // namespace

TGameDisplayWindow::TGameDisplayWindow(int width, int height) : QWidget(nullptr) {
  setObjectName("GameDisplay");
  setWindowTitle("Game");
  setFixedSize(width, height);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  picture_ = QImage(width, height, QImage::Format_RGB16);
  picture_.fill(0);
}

void TGameDisplayWindow::Present() {
  display::Device* d = DisplayDevice();
  std::vector<uint16_t> pixels;
  int w = 0, h = 0;
  if (!d || !d->ReadPresentedFrame(pixels, w, h) || w <= 0 || h <= 0) return;
  const bool is565 = d->PrimaryMasks().green == 0x07E0;
  if (picture_.width() != w || picture_.height() != h ||
      picture_.format() != (is565 ? QImage::Format_RGB16 : QImage::Format_RGB555))
    picture_ = QImage(w, h, is565 ? QImage::Format_RGB16 : QImage::Format_RGB555);
  for (int y = 0; y < h; ++y) std::copy_n(pixels.data() + size_t(y) * size_t(w), w, reinterpret_cast<uint16_t*>(picture_.scanLine(y)));
  update();
}

void TGameDisplayWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, picture_);
}

namespace {

constexpr uintptr_t kMkLButton = 1, kMkRButton = 2, kMkShift = 4, kMkControl = 8, kMkMButton = 0x10;

uintptr_t MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  uintptr_t w = 0;
  if (buttons & Qt::LeftButton) w |= kMkLButton;
  if (buttons & Qt::RightButton) w |= kMkRButton;
  if (buttons & Qt::MiddleButton) w |= kMkMButton;
  if (mods & Qt::ShiftModifier) w |= kMkShift;
  if (mods & Qt::ControlModifier) w |= kMkControl;
  return w;
}

intptr_t PointParam(QPoint p) { return intptr_t(uint16_t(p.x())) | intptr_t(uint16_t(p.y())) << 16; }

// The game's virtual key of a Qt key; 0 for a key the game does not know.
uint32_t VirtualKey(int key) {
  using namespace display;
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return uint32_t(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + uint32_t(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Period: return 190;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Plus: return 187;
    default: return 0;
  }
}

void Post(uint32_t message, uintptr_t w, intptr_t l) {
  if (display::Device* d = DisplayDevice()) d->PostMessage({message, w, l});
}

}  // namespace

void TGameDisplayWindow::PostMouse(uint32_t message, const QMouseEvent* e) {
  Post(message, MouseKeys(e->buttons(), e->modifiers()), PointParam(e->position().toPoint()));
}

void TGameDisplayWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) PostMouse(display::WM_LBUTTONDOWN, e);
  else if (e->button() == Qt::RightButton) PostMouse(display::WM_RBUTTONDOWN, e);
  else if (e->button() == Qt::MiddleButton) PostMouse(display::WM_MBUTTONDOWN, e);
}

void TGameDisplayWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) PostMouse(display::WM_LBUTTONUP, e);
  else if (e->button() == Qt::RightButton) PostMouse(display::WM_RBUTTONUP, e);
  else if (e->button() == Qt::MiddleButton) PostMouse(display::WM_MBUTTONUP, e);
}

void TGameDisplayWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) PostMouse(display::WM_LBUTTONDBLCLK, e);
  else if (e->button() == Qt::RightButton) PostMouse(display::WM_RBUTTONDBLCLK, e);
}

void TGameDisplayWindow::mouseMoveEvent(QMouseEvent* e) { PostMouse(display::WM_MOUSEMOVE, e); }

void TGameDisplayWindow::wheelEvent(QWheelEvent* e) {
  const auto delta = uintptr_t(uint16_t(int16_t(e->angleDelta().y()))) << 16;
  Post(display::WM_MOUSEWHEEL, delta | MouseKeys(e->buttons(), e->modifiers()), PointParam(e->position().toPoint()));
}

void TGameDisplayWindow::PostKey(const QKeyEvent* e, bool down) {
  const uint32_t vk = VirtualKey(e->key());
  if (vk == 0) return;
  const bool alt = e->modifiers() & Qt::AltModifier;
  Post(down ? (alt ? display::WM_SYSKEYDOWN : display::WM_KEYDOWN) : (alt ? display::WM_SYSKEYUP : display::WM_KEYUP), vk, 0);
  if (down && !alt && !(e->modifiers() & Qt::ControlModifier))
    for (QChar c : e->text())
      if (c.unicode() >= 32) Post(display::WM_CHAR, c.unicode(), 0);
}

void TGameDisplayWindow::keyPressEvent(QKeyEvent* e) { PostKey(e, true); }

void TGameDisplayWindow::keyReleaseEvent(QKeyEvent* e) {
  if (!e->isAutoRepeat()) PostKey(e, false);
}

void InstallGameMode(TFEdMain& main, TEditorMapView* view) {
  delete Runner();
  Runner() = new TGameModeRunner(main, view);
  QObject::connect(Runner(), &QObject::destroyed, [] { Runner() = nullptr; });
}

void SetGameModeJoins(TGameModeJoins joins) { Joins() = std::move(joins); }

void RequestGameMode() {
  if (!EditorState().EditMode) return;
  EditorState().EditViewRequested = false;
  if (Runner()) Runner()->EnterGameModeNow();
}

TGameDisplayWindow* GameDisplay() { return Runner() ? Runner()->Display() : nullptr; }
int32_t GameModeTicksRun() { return Runner() ? Runner()->ticksRun : 0; }

size_t GameModeFramesPresented() {
  auto* headless = dynamic_cast<display::HeadlessDevice*>(DisplayDevice());
  return headless ? headless->FrameHashes().size() : 0;
}

void PrintGameModeChecks(bool on) { PrintChecks() = on; }

void WatchEditModePasses(int passes, std::function<void(int, const QImage&)> each) {
  if (!Runner()) return;
  Runner()->watchLeft = passes;
  Runner()->watched = 0;
  Runner()->watch = std::move(each);
}

int EditModePassesAwaited() { return Runner() ? Runner()->watchLeft : 0; }

}  // namespace zk::ed
