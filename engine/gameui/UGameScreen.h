// The mission screen: the one full-screen form on which a game is played. It paces the game ticks
// beside the frames, shows the map view with the minimap and the panels laid out from the look's
// pictures, the chat lines, the status hint line and the paused label, and takes the screen's
// commands and keys. The panels that other screens fill (the command, info, face, hint and
// resource panels) are placed here as pictures; their contents come with their own controls.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/foundation/UGameState.h"
#include "engine/gameui/UGameScreenCore.h"
#include "engine/ui/UPlainControls.h"
#include "engine/ui/USkinControls.h"

namespace zk {

class TGameScreen;

// What the screen asks of the subsystems above it and of the in-game forms that come with other
// screens. Every slot may stay empty; an empty slot does what its comment says.
struct TGameScreenHooks {
  // Multiplayer pacing (the lobby's session): the orders of the next tick are there; the tick
  // packets queued; the host's tick interval (ms); the frame hook; the game is still starting.
  std::function<bool()> waitForTick;
  std::function<int32_t()> queuedTicks;
  std::function<int32_t()> hostInterval;
  std::function<void()> multiplayerFrame;
  std::function<bool()> multiplayerStarting;
  // The pacing's wait of 1 ms before a tick is due (empty: the thread sleeps; a run on a virtual
  // clock moves its clock instead).
  std::function<void()> sleep1ms;
  // The multiplayer pause: on; ask the host to pause (true) or go on.
  std::function<bool()> multiplayerPaused;
  std::function<void(bool pause)> sendPause;
  // The file menu over the screen, run modally: its modal result (empty: 0, nothing chosen).
  std::function<int32_t()> runFileMenu;
  // The program quit from the game menu: the end of a ladder game in play reported to the ladder
  // service, and its answer ("OK" when there is none or it took the report; empty hook: "OK").
  std::function<std::string()> reportLadderQuit;
  // The saved-game browser for saving (true) or loading, run modally: its modal result and the
  // name chosen (empty: 0, nothing chosen).
  std::function<int32_t(bool saving, std::string& name)> runSaveLoadForm;
  // The query dialog with a language text: the answer, 0 for the first choice (yes, or OK when
  // `yesNo` is false). Empty: 0.
  std::function<int32_t(int32_t text, bool yesNo)> askQuery;
  // The tool buttons' other screens (forces review 792, objectives 793, diplomacy 794, options
  // 795, help 796) and the log form (712): each opens its form. Empty: nothing opens.
  std::function<void(int32_t command)> openScreen;
  // Enter in a multiplayer game: the chat form. Empty: nothing opens.
  std::function<void()> openChat;
  // A game that did not start (the reason), a save that failed (the reason, given before text 623
  // is told); empty: nothing told.
  std::function<void(const std::string& why)> startFailed;
  std::function<void(const std::string& why)> saveFailed;
  // Tab and Ctrl+Tab: the next own person or selected unit (the selection's).
  std::function<void(uint8_t shift)> selectNextByTab;
  // The minimap: the map picture drawn by the map drawing (a layer whose top-left `width` x
  // `height` pixels span the map's scroll limits); nil while none is drawn, and then the screen
  // draws the map's area in one colour. Set up for a new map; the minimap video is shown.
  std::function<const TLayer*(int32_t& width, int32_t& height)> miniMapPicture;
  std::function<void()> initMiniMap;
  std::function<bool()> miniMapVideoShown;
  // The minimap film's frame (drawn over the minimap while the film is open); nil for none.
  std::function<const TLayer*()> miniMapVideoFrame;
  // The editor's game mode: it runs the game ticks on its own pacing (true: Tick does the
  // interface's work of a frame and runs no tick), and the screen's command 1020 takes it back to
  // editing. Empty: the screen paces the ticks; the command does nothing.
  std::function<bool()> ticksPacedOutside;
  std::function<void()> requestEditMode;
  // The key I in the editor's game mode (its shift byte): the editor's info layer; true when it
  // took the key. Empty: the key is the game's.
  std::function<bool(uint8_t shift)> infoKey;
};
extern TGameScreenHooks GameScreenHooks;
THookSlots GameScreenHookSlots();

// The minimap's arithmetic. Without a drawn map picture the map's area keeps the scroll limits'
// proportions inside the w x h rectangle (e x f). The view frame inside an e x f picture: left,
// top, right, bottom, clamped to the picture. A point of the picture as a map point.
void MiniMapFitSize(const TRectI& limits, int32_t w, int32_t h, int32_t& e, int32_t& f);
TRect MiniMapViewFrame(const TRectI& limits, const TRectI& view, int32_t e, int32_t f);
TPointI MiniMapPointToMap(const TRectI& limits, int32_t x, int32_t y, int32_t e, int32_t f);
// The Left of a dragged splitter: the first stays at 35 or more and 25 pixels before the second;
// the second 25 pixels after the start of the second face box and within the face panel (50
// pixels from its right edge for look 1, else 100).
int32_t ClampSplitterLeft(bool first, int32_t left, int32_t width, int32_t secondSplitterLeft, int32_t secondBoxLeft,
                          int32_t panelWidth, int32_t look);

// The map view: pastes the world picture and hands its mouse events to the game's mouse input
// (`HandleViewWheel`, which passes every event on to `GameFrameHooks.handleGameMouse` with the
// position relative to the view and the shift state with its button bits).
class TGameWindow : public TDXControl {
 public:
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TGameWindow"; }

  TGameScreen* Screen = nullptr;
  uint32_t HintExpiry = 0;  // the status hint line's end (ms), 0 for none
  int32_t FullPaste = 0;    // while above 0 each paint pastes the whole world picture
};

class TMiniMap : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TMiniMap"; }
  // The map picture's place in the control and its size (the whole map's scroll limits).
  bool PictureRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
  // The view frame's corners inside the picture for a view rectangle: left, top, right, bottom.
  TRect ViewFrame(int32_t pictureWidth, int32_t pictureHeight) const;

  TGameScreen* Screen = nullptr;
  TSurf* Background = nullptr;  // the look's "MiniMap.tga"
  int32_t OriginX = 0, OriginY = 0;

 private:
  void PaintMap();
  std::unique_ptr<TSurf> background_;
};

// The two halves of the minimap (the top 80 pixels and the rest), each repainted on its own.
class TSubMiniMap : public TDXControl {
 public:
  void Paint() override {}
  bool HandleEvent(const TDXEvent&) override { return false; }
  const char* ClassName() const override { return "TSubMiniMap"; }
};

// A splitter between two face boxes: dragged sideways within its bounds.
class TDXSplitter : public TDXControl {
 public:
  void Init() override;
  void Paint() override;
  bool HandleEvent(const TDXEvent& event) override;
  const char* ClassName() const override { return "TDXSplitter"; }

  TGameScreen* Screen = nullptr;
  int32_t PressX = 0, PressY = 0;
  bool Dragging = false;
};

class TGameScreen : public TDXForm {
 public:
  const char* ClassName() const override { return "TGameScreen"; }
  void FormInit() override;
  void Done() override;
  void OnShow() override;
  void OnHide() override;
  void Tick() override;
  void KeyDown(uint16_t key, uint8_t shift) override;
  void KeyUp(uint16_t key, uint8_t shift) override;
  void Command(int32_t id) override;
  // A mouse event that reaches the screen tells whether the pointer is over the screen outside
  // the map view (a panel, a face box, even where one lies on the view).
  bool HandleEvent(const TDXEvent& event) override;
  // True when the topmost visible child of the screen under the point (screen coordinates) is not
  // the map view.
  bool PointerOffMap(int32_t x, int32_t y) const;

  // Starting a game of a kind (mission, multiplayer, campaign, saved game, restart, temporary
  // save) with the steps around the session's start; false when it did not start (the reason
  // goes to GameScreenHooks.startFailed, and nothing of it stays open). Closing the running game
  // and starting again; when that start fails the screen hides and returns.
  bool StartGame(int32_t kind, const std::string& name);
  bool RestartGame(int32_t kind, const std::string& name);
  // Closes the running game, hides the screen and calls the return procedure.
  void LeaveGame();
  // The look's pictures into the panels, then every panel placed (UGameScreenLayout.cpp).
  void LoadInterface(int32_t look);
  void FollowPlayerNation();
  void LayoutToolButtons();
  void LayoutSpeedButtons();
  void LayoutHintPanel();
  void LayoutFacePanels();
  // The chat lines over the view; the status hint line (an empty text hides it, 0 ms: no end).
  void AddChatLine(const std::u16string& text, int32_t colour);
  void ShowStatusHint(const std::u16string& text, int32_t durationMs);
  // What a closing game resets of the screen.
  void ResetOnClose();
  void DeletePendingScreenshot();
  bool Running() const;
  bool Paused() const;

  // The y of a layout parameter of the current look, moved down on screens wider than 1024.
  int32_t BottomParamY(const char* name) const;

  TDXImage* TopBar = nullptr;
  TGameWindow* View = nullptr;
  TMiniMap* MiniMap = nullptr;
  TSubMiniMap* SubMiniMap[2] = {};
  class TCommPanel* CommPanel = nullptr;
  TDXImage* FacePanel = nullptr;
  std::array<class TFaceBox*, 3> FaceBoxes{};
  // The message log, inside the face panel over the faces while it shows.
  class TLogForm* Log = nullptr;
  class TInfoPanel* InfoPanel = nullptr;
  TDXControl* SubInfoPanel[2] = {};
  TDXSplitter* Splitters[2] = {};
  TDXImage* NationPanels[6] = {};  // USPanel1, RusPanel1..3, ArabPanel1..2
  TDXImage* HintPanel = nullptr;
  class THintIcons* HintIcons = nullptr;
  class TResourcePanel* ResourcePanel = nullptr;
  TDXGenericButton* ToolButtons[5] = {};
  TDXGenericButton* PauseButton = nullptr;
  TDXGenericButton* UndoButton = nullptr;
  TDXGenericButton* RedoButton = nullptr;
  TDXGenericButton* LogButton = nullptr;
  TDXImageScrollBar* SpeedBar = nullptr;
  TDXLabel* HintLabel = nullptr;
  TDXLabel* ChatLabels[TChatLines::kLines] = {};
  TDXLabel* PausedLabel = nullptr;
  TDXColorPanel* FilmBars[2] = {};
  std::unique_ptr<TSurf> SplitterSurf;

  bool Shown = false;
  bool ScreenshotPending = false;
  std::string ScreenshotFile;
  bool BlackViewOnce = false;
  bool LookFollowed = false;  // the look was checked against the player's nation after the first tick
  int32_t LoadedLook = -1;
  TChatLines Chat;
  bool ChatChanged = false;
  TTickPacer Pacer;
  uint32_t LastSoundJob = 0;
  // The panels' data follow the world once a tick, and again when the selection changed.
  int32_t PanelTick = -1;
  bool PanelRefresh = true;
  // The procedure called once a game has ended and the screen hid itself.
  std::function<void()> ReturnProc;

 private:
  void RefreshOverlayControls();
  void CreateSpeedBar(TDXControl* parent, const std::u16string& name);
  void LayoutChatLines();
  void OnSpeedChange();
  void UpdatePanels();
};

// The one mission screen (made by CreateGameScreen with the other screens, hidden).
TGameScreen* GameScreen();
TGameScreen* CreateGameScreen();
// The screen's frame for the forms that keep the game running while they are shown.
void TickGameScreen();
// The main menu's way into a game: the game screen returns to the menu when the game ends; false
// when the game did not start.
bool StartGameFromMenu(int32_t kind, const std::string& name);
void ReturnToMainMenu();

}  // namespace zk
