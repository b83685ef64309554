/*
 * Collects log lines per channel in memory and passes them to files that are opened on first use.
 * LogWrite is the central path: it filters by the channel's rule, opens the file, appends the line
 * and decides whether to write out. InitLogChannels has to run first, since a channel without a
 * file name drops its lines. LogMutex guards the channel array and is not recursive, so nothing
 * may call LogWrite while holding it.
 */
#include "engine/foundation/ULog.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/dialog/Dialog.h"
#include "platform/sysinfo/SysInfo.h"

namespace zk {

bool LogEnabled = false;
int PlayerLogNumber = 0;
std::string ComputerName;
std::string LogUserName;
std::mutex LogMutex;

namespace {

enum class Written { Never, WithLog, Always };

// Rules is indexed by channel number, so entry 0 is only a placeholder and the order of the rows
// must match the Log constants.
struct ChannelRule {
  const char* Part;
  Written When;
  bool EveryLine;
};

// The channel table: file name part, when lines are written, whether every line reaches the file.
const ChannelRule Rules[LogChannelCount + 1] = {
    {"", Written::Never, false},
    {"UsedFiles", Written::WithLog, true},
    {"DX", Written::WithLog, true},
    {"TickStats", Written::Never, false},
    {"Engine", Written::WithLog, false},
    {"Multi", Written::Never, false},
    {"Multi1", Written::Never, false},
    {"Multi2", Written::WithLog, false},
    {"Micro", Written::Never, false},
    {"prmem", Written::WithLog, false},
    {"kor_mem", Written::WithLog, false},
    {"vesk", Written::Always, false},
    {"times", Written::WithLog, false},
    {"grerror", Written::WithLog, false},
    {"temb_paint", Written::WithLog, false},
    {"tamsel", Written::WithLog, false},
    {"Crash", Written::Always, true},
};

// Pending text longer than this is written out.
constexpr size_t PendingLimit = 3900;

// Failed is kept until DoneLogChannels, so a file that cannot be opened is not tried again on each
// line.
enum class FileState { None, Open, Failed };

struct LogChannel {
  std::string FileName;
  FileState State = FileState::None;
  std::FILE* File = nullptr;
  std::string Pending;
};

LogChannel Channels[LogChannelCount + 1];

// Falls back to the current directory when the link to the program file cannot be read.
std::string ProgramFolder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return ".";
  return exe.parent_path().string();
}

bool HasPlayerSuffix(int channel) { return channel == LogMulti2 || channel == LogVesk; }

// The suffix follows the complete name, giving for example "LOG_PC_Multi2.txt_3_.txt". The number
// is read at each call, so a change after the file was opened alters the reported name but not the
// file in use. The caller holds LogMutex.
std::string CurrentFileName(int channel) {
  const LogChannel& c = Channels[channel];
  if (HasPlayerSuffix(channel)) return c.FileName + "_" + std::to_string(PlayerLogNumber) + "_.txt";
  return c.FileName;
}

// Needs an open file. The pending text is cleared even when the write fails, so a full disk loses
// lines instead of letting memory grow.
void WritePending(LogChannel& c) {
  if (!c.Pending.empty()) {
    const size_t n = std::fwrite(c.Pending.data(), 1, c.Pending.size(), c.File);
    c.Pending.clear();
    if (n == 0) return;
  }
  std::fflush(c.File);
}

}  // namespace

void InitLogChannels(const std::string& folder) {
  std::lock_guard<std::mutex> hold(LogMutex);
  ComputerName = GetComputerName();
  LogUserName = GetUserName();
  const std::string base = (folder.empty() ? ProgramFolder() : folder) + "/";
  // Channel 11 lived on the root of the system drive; here it stays beside the others.
  for (int i = 1; i <= LogChannelCount; ++i)
    Channels[i].FileName = base + "LOG_" + ComputerName + "_" + Rules[i].Part + ".txt";
}

void LogWrite(int channel, std::string_view text, bool forceFlush) {
  if (channel < 1 || channel > LogChannelCount) return;
  const ChannelRule& rule = Rules[channel];
  if (rule.When == Written::Never) return;
  if (!LogEnabled && rule.When != Written::Always) return;
  std::lock_guard<std::mutex> hold(LogMutex);
  try {
    LogChannel& c = Channels[channel];
    if (c.State == FileState::Failed) return;
    if (c.State == FileState::None) {
      // The raw name is tested because CurrentFileName would add a suffix even to an empty one.
      if (c.FileName.empty()) return;  // the channels are not started yet
      c.File = std::fopen(CurrentFileName(channel).c_str(), "wb");
      c.State = c.File ? FileState::Open : FileState::Failed;
      if (!c.File) return;
    }
    c.Pending.append(text);
    c.Pending.append("\r\n");
    // The line end counts towards the limit: a first line of 3898 characters makes 3900 and waits,
    // one of 3899 makes 3901 and is written at once.
    if (rule.EveryLine || c.Pending.size() > PendingLimit || forceFlush) WritePending(c);
  } catch (...) {
    // Logging never fails its caller.
  }
}

void FlushAllLogs() {
  for (int i = 1; i <= LogChannelCount; ++i) {
    bool pending;
    {
      std::lock_guard<std::mutex> hold(LogMutex);
      // The lock covers only this look and is released before LogWrite, which takes it again and
      // would otherwise deadlock.
      pending = !Channels[i].Pending.empty();
    }
    if (pending) LogWrite(i, "", true);
  }
}

void DoneLogChannels() {
  // Has to come before the lock below, because flushing takes the same mutex.
  FlushAllLogs();
  std::lock_guard<std::mutex> hold(LogMutex);
  for (auto& c : Channels) {
    if (c.File) std::fclose(c.File);
    // Resetting the channel also clears its file name, so later lines are dropped until
    // InitLogChannels runs again.
    c = LogChannel{};
  }
}

std::string LogFileName(int channel) {
  if (channel < 1 || channel > LogChannelCount) return "";
  std::lock_guard<std::mutex> hold(LogMutex);
  return CurrentFileName(channel);
}

void LogDXResult(int32_t code, std::string_view text) {
  std::string line(text);
  if (code == 0) {
    line += " OK.";
  } else if (code != -1) {
    char buffer[40];
    const uint32_t bits = static_cast<uint32_t>(code);
    // The unsigned addition wraps and so subtracts 0x88760000: code 0x88760064 gives 100 and is
    // logged as "88760064 100", directly after the text.
    const int32_t number = static_cast<int32_t>(bits + 2005532672u);
    std::snprintf(buffer, sizeof buffer, "%08X %d", bits, number);
    line += buffer;
  }
  LogWrite(LogDX, line);
}

bool ShowWarning(bool show, const std::string& text) {
  if (show) ShowMessageBox("Warning", "WARNING: " + text, DialogButtons::Ok, DialogIcon::Warning);
  return show;
}

void FatalAppError(const std::string& text) { FatalAppExit(text); }

void MemTrackStart() {}
void MemTrackStop() {}
void DumpLiveMemBlocks() {}

TObjLog::TObjLog(std::string name, int32_t kind) : name_(std::move(name)), kind_(kind) {}

TObjLog::~TObjLog() = default;

// Keeps the bare pointer and does not own the object, so unregister an object before it is
// destroyed if a Describe override reads it.
void TObjLog::Register(const void* object) { objects_.push_back(object); }

void TObjLog::Unregister(const void* object) {
  const auto it = std::find(objects_.begin(), objects_.end(), object);
  if (it == objects_.end()) throw std::out_of_range("List index out of bounds (-1)");
  // Erasing keeps the order of the rest, so Dump lists objects in the order they were registered.
  objects_.erase(it);
}

// Each line comes from the virtual Describe, so a derived registry can print details. Every
// LogWrite locks on its own, and lines from other threads may fall between these.
void TObjLog::Dump() {
  LogWrite(LogPrMem, "start of " + name_);
  for (const void* object : objects_) Describe(object);
  LogWrite(LogPrMem, "end of " + name_);
}

void TObjLog::Describe(const void*) { LogWrite(LogPrMem, name_ + " unknow object"); }

}  // namespace zk
