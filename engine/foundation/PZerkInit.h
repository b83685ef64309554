// The run routine of the game program and the start-up flags it reads from the command line.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/foundation/EReadException.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/UNetPacket.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk {

// An IPv4 socket address as the multiplayer layer sends it: family, port (host order here) and
// the four address bytes in order.
struct TJoinAddress {
  uint16_t family = 0;
  uint16_t port = 0;
  uint8_t bytes[4] = {0, 0, 0, 0};
};

constexpr uint16_t DefaultGamePort = 27963;


extern bool SkipIntro;
extern bool WindowedMode;
extern bool TimeDemo;
extern std::string TimeDemoName;
extern bool DemoMenuRequested;
extern bool DeveloperMode;
extern bool HostGame;
extern bool HostFromCommandLine;
extern bool JoinGame;
extern TJoinAddress JoinAddress;
extern bool NoListing;
extern bool LinkJoin;
extern int LinkGameId;
extern bool AnimateCreditWater;
extern bool LadderTestMode;
extern bool DumpTexts;
extern std::string LadderUrl;
extern uint8_t ColourDepth;
extern bool FpsCounterOn;
extern bool VSyncOff;
extern bool ModCBMode;
extern bool ClientStarted;
// Product-key options of the display, the mouse and the sound ("DisableSounds",
// "DisableAsyncMouse", "DisableVidMem", "DisableHWScroll", "DisableFpsCounter").
extern bool SoundsDisabled;
extern bool AsyncMouseDisabled;
extern bool VidMemDisabled;
extern bool HWScrollDisabled;
extern bool FpsCounterDisabled;  // also false while FpsCounterOn
// While set, the three performance meters over the game view are hidden: set at the start of the
// run and cleared with the product-key options when the frame-rate counter is on, so that the
// performance display shows the counter and the meters together.
extern bool MetersHidden;
void ReadProductKeyOptions();


// The game display size chosen by "DEMO800", "DEMO640" and "CUSTOMRES" (the last one wins);
// empty when none of them is given.
struct TGameSizeSwitch {
  bool fromProfile = false;  // DEMO800 / DEMO640: profile values with these defaults
  int width = 0;
  int height = 0;
};
extern std::optional<TGameSizeSwitch> GameSizeSwitch;

// A "/J" address that does not read back as itself.
class EBadJoinAddress : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sets every start-up flag of the switch table back to its start value.
void ResetStartupFlags();
// Reads the command-line switches (params without the program name). Reads the join address
// with ParseJoinAddress; `testFileLine` answers the address "test" (the first line of
// "test.txt" in the program folder).
void ParseCommandLineSwitches(const std::vector<std::string>& params, const std::string& testFileLine = "");
// The game's version, as its menus and error reports give it.
inline constexpr const char* kGameVersion = "1.10";
// The first word of the command line that is neither a switch of the game (in any letter case)
// nor the value of one; empty when there is none.
std::string UnknownCommandLineSwitch(const std::vector<std::string>& params);
// The game's switches, one a line with what each does, for the usage texts of the programs.
std::string CommandLineSwitchesHelp();
// What the programs answer to "--help" / "-h" and to "--version".
bool IsHelpSwitch(const std::string& word);
bool IsVersionSwitch(const std::string& word);
// Fills JoinAddress from the text; throws EBadJoinAddress with the text followed by
// " is not valid IP address" when it does not read back.
void ParseJoinAddress(const std::string& text, const std::string& testFileLine = "");
std::string FormatAddress(const TJoinAddress& address, bool withPort);
std::string DigitsOnly(const std::string& text);
// Polls the millisecond clock until that many milliseconds have passed.
void BusyWait(int milliseconds);

extern const char* const NotWritableMessage;
// Creates and deletes "testlog.txt" in the folder: false when the folder cannot be written.
bool TestWritableFolder(const std::string& folder);

}  // namespace zk

namespace zk {

// The exit code when the game folder cannot be written (the "Information" box has been shown).
constexpr int NotWritableExitCode = 5;
// The exit code of a crash: the error log has been written.
constexpr int CrashExitCode = 3;
// The exit code of a game that found another game running in its folder.
constexpr int AlreadyRunningExitCode = 6;

extern int CurrentDisplayWidth;
extern int CurrentDisplayHeight;
extern int MenuOffsetX;
extern int MenuOffsetY;
extern int GameDisplayWidth;
extern int GameDisplayHeight;

// What the run routine asks of the display, the screens and the main loop. The graphics core and
// the interface fill these in at start-up; without them the run routine has no window and its
// main loop only waits until the program is told to quit.
struct TRunProgramHooks {
  std::function<void()> createDisplay;     // main window, surfaces, desktop
  std::function<void()> createScreens;     // the top-level screens and the start branch
  std::function<void()> loadGameData;      // the one-time start-up of the game data (rule tables)
  std::function<void()> runMainLoop;       // returns when the program quits
  std::function<void(bool clean)> shutdownDisplay;
  // After a crash's error log, with the failure's message: the multiplayer game's last word (the
  // end of a ladder game in play goes to the ladder service).
  std::function<void(const std::string& message)> crashed;
};
TRunProgramHooks& RunProgramHooks();
// Asks the main loop to end (the quit command, a window close, SIGINT or SIGTERM).
void RequestQuit();
bool QuitRequested();

// The whole game program: module start-up, the run routine and shut-down. Returns the exit code:
// AlreadyRunningExitCode, after the "already running" message, when another game runs in the game
// folder and "MULTIZERK" is not given.
// An error of a definition file found during the start-up ends it with a data error.
int ZerkMain(const std::vector<std::string>& params);
// A definition file is wrong: the log's data-error lines and the "Data Error" box with the message,
// followed, while a mod is active, by the mod's name and folder.
void ReportDataError(const std::string& message);
std::string DataErrorText(const std::string& message);
// The module start-up of the game (number format, instance check, logs, registry, archives, game
// state, data start-up) and its shut-down in the reverse order. alone: when another game runs in
// the folder (and "MULTIZERK" is not given) nothing more is started and the result is false; the
// tools, which may run beside a game, start regardless.
bool StartGameModules(const std::vector<std::string>& params, bool alone = false);
void FinishGameModules();
// The run routine: returns when the program is to end normally.
void RunProgram(const std::vector<std::string>& params);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots RunProgramHookSlots();
}  // namespace zk
