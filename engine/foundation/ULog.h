// The 16 numbered log channels, the warning box, the fatal exit and the object registries.
// Every channel is a text file beside the program, created on its first line and replaced on
// each run. Logging never throws and is safe from any thread.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

constexpr int LogChannelCount = 16;

constexpr int LogUsedFiles = 1;
constexpr int LogDX = 2;
constexpr int LogTickStats = 3;
constexpr int LogEngine = 4;
constexpr int LogMulti = 5;
constexpr int LogMulti1 = 6;
constexpr int LogMulti2 = 7;
constexpr int LogMicro = 8;
constexpr int LogPrMem = 9;
constexpr int LogKorMem = 10;
constexpr int LogVesk = 11;
constexpr int LogTimes = 12;
constexpr int LogGrError = 13;
constexpr int LogTembPaint = 14;
constexpr int LogTamsel = 15;
constexpr int LogCrash = 16;

// Set by the "LOG" switch of the command line; without it only channels 11 and 16 are written.
extern bool LogEnabled;
// The local player's number in a multiplayer game; part of the names of channels 7 and 11.
extern int PlayerLogNumber;
// Read by InitLogChannels.
extern std::string ComputerName;
extern std::string LogUserName;
// Serialises every LogWrite.
extern std::mutex LogMutex;

// Read the names and form the file names in `folder` (empty: the folder of the program file).
// No file is created until a channel is first written.
void InitLogChannels(const std::string& folder = "");
// Append a line to a channel; see the channel table in ULog.cpp for which channels are written
// and when they reach the file.
void LogWrite(int channel, std::string_view text, bool forceFlush = false);
// Write out the pending text of every channel, each ended by an empty line.
void FlushAllLogs();
// Module shut-down: flush every channel and close the files. InitLogChannels may run again.
void DoneLogChannels();
// The file name a channel writes to now (for channels 7 and 11 with the player suffix).
std::string LogFileName(int channel);

// Channel 2: "text OK." for 0, the text alone for -1, else the text, the code in 8 upper-case
// hexadecimal digits, a blank and the DirectDraw error number.
void LogDXResult(int32_t code, std::string_view text);
// When show is set, a box captioned "Warning" with "WARNING: " + text. Returns show.
bool ShowWarning(bool show, const std::string& text);
// Ends the program at once with the fatal exit of the platform (never exit code 0).
[[noreturn]] void FatalAppError(const std::string& text);

// The memory tracker is never switched on in the game: these do nothing.
void MemTrackStart();
void MemTrackStop();
void DumpLiveMemBlocks();

// A registry of the live objects of a class, which can list them on channel 9.
class TObjLog {
 public:
  TObjLog(std::string name, int32_t kind);
  virtual ~TObjLog();
  TObjLog(const TObjLog&) = delete;
  TObjLog& operator=(const TObjLog&) = delete;

  // An object must not be registered twice.
  void Register(const void* object);
  // The object must be registered; otherwise std::out_of_range with the list's index error.
  void Unregister(const void* object);
  // "start of " + name, one line per object, "end of " + name.
  void Dump();
  // One line about an object; the base writes name + " unknow object".
  virtual void Describe(const void* object);

  const std::string& Name() const { return name_; }
  int32_t Kind() const { return kind_; }
  const std::vector<const void*>& Objects() const { return objects_; }

 private:
  std::string name_;
  int32_t kind_;
  std::vector<const void*> objects_;
};

}  // namespace zk
