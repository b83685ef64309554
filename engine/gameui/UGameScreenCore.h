// The game screen's rules that do not depend on its controls: the pacing of the game ticks beside
// the frames, the look chosen from the screen width and the player's nation, the chat lines, and
// the command numbers and keys of the screen.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace zk {

// The milliseconds between two ticks of a game speed index (0 is the game's own slow motion; the
// speed bar offers 1..7); an index outside 0..7, e.g. from an old save, runs at 29 ms.
int32_t GameSpeedInterval(int32_t speedIndex);

// The pacing of the game ticks. `RunFrame` decides how many ticks this frame runs: it waits for the
// due time (1 ms sleeps), runs the first tick and then catches up at most `catchUpLimit` more; the
// rest of the backlog is dropped. The first ticks of a game (counter 3 or less) follow the clock, so
// the time spent loading is never caught up.
struct TTickPacerHooks {
  std::function<uint32_t()> now;
  std::function<void()> sleep1ms;
  std::function<void()> gameTick;
  std::function<int32_t()> tickCounter;
  std::function<bool()> missionOver;
  // Multiplayer: the orders of the next tick are there (false: no tick this frame), and the number
  // of tick packets queued.
  std::function<bool()> waitForTick;
  std::function<int32_t()> queuedTicks;
  // The view's scroll step with the milliseconds it covers.
  std::function<void(int32_t)> scrollStep;
};

struct TTickPacer {
  uint32_t nextDue = 0;
  int32_t catchUp = 0;
  int32_t interval = 0;
  bool restart = false;
  int32_t catchUpLimit = 15;

  // One frame: `paused` halts the ticks (the view still scrolls in 28 ms steps); `timeDemo` runs one
  // tick a frame at a 1 ms interval; `multiplayer` with `hostInterval` (ms) takes the host's pace
  // and asks `waitForTick` for each tick. Returns the ticks run.
  int32_t RunFrame(const TTickPacerHooks& h, int32_t speedIndex, bool paused, bool timeDemo, bool multiplayer = false,
                   int32_t hostInterval = 0);
};

// The speed bar's new position is taken as the game speed when 0 < position <= 7, the game is not
// a multiplayer game, a tick has run, and, while the game's slow motion (index 0) is on, the
// position is above 1 (the game leaves its slow motion only while the index is at most 1).
bool AcceptGameSpeed(int32_t position, int32_t current, bool multiplayer, int32_t ticks);

// The look of the game screen: from the screen width 640 → 7, 800 → 4, any other → 1 (American);
// nation 2 adds 2 (Arabian), nation 3 adds 1 (Russian).
int32_t GameScreenLook(int32_t screenWidth, int32_t nation);
// The look's picture folder under the interface folder ("" for look 0 and unknown looks).
std::string GameScreenLookFolder(int32_t look);

// The chat lines over the map view: at most 4, newest first, each shown for 15 s.
struct TChatLogData {
  std::u16string text;
  int32_t colour = 0;
  uint32_t expiry = 0;
};
struct TChatLines {
  static constexpr int kLines = 4;
  static constexpr uint32_t kShowMs = 15000;
  TChatLogData lines[kLines];
  int32_t count = 0;
  void Add(const std::u16string& text, int32_t colour, uint32_t now);
  // Clears the texts whose time is up; true when any line went.
  bool Expire(uint32_t now);
};
// The text colour of a chat line: the side colours for 21..28, else the default colour.
uint32_t ChatLineColour(int32_t colour);

// The screen's commands (the language-text numbers of the buttons that send them).
enum EGameScreenCommand : int32_t {
  kCmdSelectionUndo = 355,
  kCmdSelectionRedo = 356,
  kCmdLoadGame = 590,
  kCmdSaveGame = 591,
  kCmdLeaveGame = 592,
  kCmdQuitGame = 593,
  kCmdQuitInterruptSave = 594,
  kCmdBackToTempSave = 595,
  kCmdRestartMission = 596,
  kCmdLogButton = 712,
  kCmdGameMenu = 791,
  kCmdForcesReview = 792,
  kCmdObjectives = 793,
  kCmdDiplomacy = 794,
  kCmdOptions = 795,
  kCmdHelp = 796,
  kCmdPause = 927,
  kCmdEditMode = 1020,  // the editor's game mode: back to editing
};
// True for a number the screen acts on (any other only deletes a pending save preview).
bool IsGameScreenCommand(int32_t command);

// What a key press on the screen does by itself: a command, the pause, a speed change, or nothing
// (the key then goes on to the game's keys). Shift state: 1 Shift, 2 Alt, 4 Ctrl.
struct TGameScreenKeyAction {
  int32_t command = 0;   // a command number, 0 for none
  bool pause = false;    // the Space key: the pause toggle (multiplayer: asks the host)
  int32_t speed = -1;    // a new speed-bar position, -1 for none
  bool showLog = false;  // "L" in single play
  bool chat = false;     // Enter in multiplayer: the chat form, the key goes no further
  bool tab = false;      // Tab: the next own person (Ctrl: the next selected unit)
  bool passOn = false;   // the key goes on to the game's key handling
};
TGameScreenKeyAction GameScreenKeyDown(int32_t key, uint8_t shift, bool multiplayer, int32_t speedBar);

}  // namespace zk

namespace zk {

// What the loading screen of a saved game shows: read from the save's "description.txt" up to
// "END_OF_SAVE" ("CAMPAIGN" c s, "ANSWER" n, "MISSION" m; other words skipped). A description that
// ends before "END_OF_SAVE" raises "Save corrupted!".
struct TSaveLoadingInfo {
  std::string campaign;      // the campaign prefix, empty when none
  std::string campaignSave;  // the campaign save's name (".txt" appended), empty when none
  int32_t answer = 1;
  bool continued = false;  // the mission's name holds "_cont"
};
TSaveLoadingInfo ParseSaveLoadingInfo(const std::string& description);

// The save's files: its archive is linked while the description is read and unlinked again in
// every case, also when the description is corrupted.
struct TSaveFileAccess {
  std::function<bool(const std::string& archive)> link;  // false when the save has no archive
  std::function<void(const std::string& archive)> unlink;
  std::function<bool(const std::string& file, std::string& text)> read;
};
TSaveLoadingInfo ReadSaveLoadingInfo(const std::string& saveName, const TSaveFileAccess& files);
// The game's own: the archive "UserProfiles\<profile>\GameSaves\<name>" when its ".zkp" exists,
// else the save's folder.
TSaveFileAccess GameSaveFileAccess();

}  // namespace zk
