// The error log written on a crash and by the shutdown watchdog: a numbered text file in
// "Error_Logs" beside the program describing the program, the failure, the game and the machine.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zk {

// The texts failing threads leave for the main loop, in the order the log checks them.
enum ThreadErrorSlot { ErrWndProc, ErrMouseThread, ErrSoundThread, ErrMusicThread, ErrMasterServer, ErrMultiplayer };
extern std::string ThreadErrorTexts[6];
extern std::string ShutdownStageText;

// What the log says about the game; filled by the subsystems that own each value through
// ErrorLogGameInfoHook. Without a hook every value is its start value.
struct TErrorLogGameInfo {
  bool multiplayer = false;
  int multiGameState = 0;  // 0..7
  bool chatConnLost = false, iAmServer = false, joined = false, loaded = false;
  int mapVersion = 0;
  bool offLine = false, onLine = false, serverLost = false;
  std::string statusText;
  int missionNumber = 0, missionCampaign = 0;
  // "game_difficulty" ... "last_title", as name and value texts.
  std::vector<std::pair<std::string, std::string>> missionState;
  bool godMode = false, officialMod = false;
  int interfSide = 0;
};
extern std::function<TErrorLogGameInfo()> ErrorLogGameInfoHook;

// What the log says about the program and the machine.
struct TErrorLogSystemInfo {
  std::string product;  // operating system name and release
  int majorVersion = 0, minorVersion = 0, buildNumber = 0;
  std::string servicePack;
  int servicePackMajor = 0, servicePackMinor = 0;
  long long physicalMemoryMb = 0;
  bool cpuKnown = false;
  std::string cpuName, cpuVendor;
  int cpuClockMhz = 0;
  int measuredMhz = 0;
};
// Read from /proc and uname; the measured speed takes about a second.
TErrorLogSystemInfo ReadSystemInfo(bool measureCpu = true);

// The speed the log reports for a processor: for AMD the model number of its name when larger.
int ComputeCpuSpeed(const std::string& vendor, const std::string& name, int clockMhz);
// The parameters in upper case, with "/J" and the address after it hidden.
std::string CommandLineEcho(const std::vector<std::string>& params);
// "Error_Logs\ErrorLog" + the first free number (at least four digits) + ".txt" in the folder.
std::string NextErrorLogName(const std::string& programFolder);

struct TErrorLogContext {
  std::string programFolder;
  std::string applicationTitle = "Brenmark";
  std::vector<std::string> params;
  std::string modName, modDir, modVer;
  double modVerNumber = 0;
  bool developerMode = false, modCBMode = false;
};
extern TErrorLogContext ErrorLogContext;

// The error type and text a report names for `message`: a thread's stored error comes first.
void ErrorLogTypeAndText(const std::string& message, std::string& type, std::string& text);

// Writes the log and returns its path; shows the "Error Report" box when asked. I/O failures
// raise std::runtime_error for the caller's clean-up group.
std::string WriteErrorLog(const std::string& message, bool showBox,
                          const TErrorLogSystemInfo* system = nullptr);

// The exit code of the watchdog when the shut-down hangs: never 0.
constexpr int AutoShutdownExitCode = 4;
// The shut-down watchdog: ends the process when the shut-down takes longer than the limit.
void StartAutoShutdown(double limitSeconds = 5.0);
void StopAutoShutdown();
// What the watchdog does when it fires; by default it writes the log and ends the process.
extern std::function<void()> AutoShutdownFireHook;
void AutoShutdownFire();

}  // namespace zk
