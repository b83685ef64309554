#include "editor/ui/EdGameMode.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdMissionFolder.h"
#include "editor/map/EdState.h"
#include "editor/map/EdWorld.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMapViewWidget.h"
#include "engine/foundation/UGameState.h"
#include "engine/foundation/ULog.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/WinBuf.h"
#include "engine/render/UScreenSectors.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/SMapState.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameTick.h"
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

// The fog as the designer edits (off) and as the mission plays (its own choice).
void ShowFog(uint8_t mode) {
  fogOff = mode;
  RepaintFogForView();
  RefreshFogDisplay();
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
      snapshot_ = WriteMapImage(true);
      explored_.clear();
      ForEachMapHex([this](int x, int y) { explored_.push_back(HexAt(x, y).explored); });
      hasSnapshot_ = true;
    }
    editedFog_ = MissionFogChoice;
    ShowFog(MissionFogChoice);
    RebuildScreenSectors();
    clock_ = {};
    if (QWidget* w = main_.ScriptWindow(); w && w->isVisible()) {
      // The hidden script window no longer holds the game timer.
      w->hide();
      main_.ResumeGameTimer();
    }
    st.EditMode = false;
    ze::EditMode = false;
    st.EditViewRequested = false;
    main_.UpdateModeMenus();
    main_.showMinimized();
    const TMapRect& inner = CurrentMap->innerPixelBounds;
    const int w = std::max(16, std::min(st.GameDisplayWidth, inner.Right - inner.Left) & ~1);
    const int h = std::max(16, std::min(st.GameDisplayHeight, inner.Bottom - inner.Top) & ~1);
    display_ = new TGameDisplayWindow(w, h);
    display_->move(0, 0);
    display_->show();
    display_->raise();
    ze::InvalidateWorldView();
    display_->Present();
  }

  // restore: the mission starts afresh on the map as it was edited (not after a stopped script,
  // whose run the debugger goes on with).
  void EnterEditMode(bool restore = true) {
    auto& st = EditorState();
    ShowFog(2);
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
      MissionFogChoice = editedFog_;
      ShowFog(2);
      GameSession().missionEndCode = 0;
    }
    st.EditMode = true;
    ze::EditMode = true;
    st.EditViewRequested = true;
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
      ++ticksRun;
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
    if (r.frameOnly) return;
    GameFrameUpdate();
    display_->Present();
  }

  TFEdMain& main_;
  TEditorMapView* view_;
  QTimer* idle_ = nullptr;
  TGameDisplayWindow* display_ = nullptr;
  ze::TGameModeClock clock_;
  zk::TMapImage snapshot_;
  std::vector<uint8_t> explored_;
  bool hasSnapshot_ = false;
  uint8_t editedFog_ = 0;
  bool inPass_ = false;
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
  rows_ = NewViewPicture(picture_, width, height);
}

TGameDisplayWindow::~TGameDisplayWindow() { FreeWinBuf(rows_); }

void TGameDisplayWindow::Present() {
  if (!CurrentMap) return;
  ViewSize = {uint16_t(picture_.width()), uint16_t(picture_.height())};
  ze::DrawEditorWorldFrame();
  ze::PasteWorldToView(rows_);
  update();
}

void TGameDisplayWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, picture_);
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

}  // namespace zk::ed
